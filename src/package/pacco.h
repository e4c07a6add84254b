#pragma once
// The sealed package app.pak: an authenticated index followed by entries,
// each sealed with AES-256-GCM under its own name and holding raw DEFLATE.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/byte.h"

namespace quibra {

using PackageKey = std::array<unsigned char, 32>;

inline constexpr std::string_view kPaccoMagic{"QBPAK1\n", 7};
// Associated data of the sealed index, so that no entry can stand in for it.
inline constexpr std::string_view kIndexLabel{"QBINDX", 6};
inline constexpr std::size_t kBoxOverhead = 28;  // nonce 12 + tag 16

class PaccoSigillato {
 public:
  // Reads and authenticates the whole file; nullptr on any failure.
  static std::unique_ptr<PaccoSigillato> apri(const std::filesystem::path& url, const PackageKey& key);
  // Same over bytes already in memory (the fuzz target and tests use it).
  static std::unique_ptr<PaccoSigillato> apriBytes(std::span<const unsigned char> file,
                                                   const PackageKey& key);

  ~PaccoSigillato();
  PaccoSigillato(const PaccoSigillato&) = delete;
  PaccoSigillato& operator=(const PaccoSigillato&) = delete;

  // Decrypts and inflates one entry anew; safe from many threads at once.
  std::optional<Bytes> leggi(std::string_view name) const;

  // Entry names in the index (sorted); for the package writer's --extract.
  std::vector<std::string> nomi() const;

 private:
  PaccoSigillato() = default;
  PackageKey key_{};
  std::map<std::string, std::vector<std::int64_t>, std::less<>> indice_;
  // The body is either a view into a read-only mapping that this object owns,
  // or into owned bytes.
  void* map_ = nullptr;
  std::size_t mapLen_ = 0;
  Bytes owned_;
  std::span<const unsigned char> corpo_;

  bool init(std::span<const unsigned char> file);
};

// Builds the key from its two pieces (key = a XOR b) and opens the package at
// `url`; nullptr when a piece is not 32 bytes or the package does not open.
std::unique_ptr<PaccoSigillato> apriPacco(const std::filesystem::path& url, std::span<const unsigned char> a,
                                          std::span<const unsigned char> b);

}  // namespace quibra
