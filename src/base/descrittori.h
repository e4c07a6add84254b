#pragma once
// Whole reads and writes on file descriptors, retried when a signal
// interrupts them.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "base/byte.h"

namespace quibra {

// Writes all n bytes; false with errno set when the system refuses.
bool scriviTutto(int fd, const void* data, std::size_t n);
// Appends everything up to the end of the file; false with errno set.
bool leggiTutto(int fd, std::string& out);
// A regular file's bytes; nullopt for anything else (a pipe, a device, a
// folder) or when it cannot be read. Opening never waits.
std::optional<Bytes> leggiRegolare(const std::filesystem::path& file);

}  // namespace quibra
