#pragma once
// The window's remembered size, position and maximised state, kept in a small
// key file (the XDG state folder "quibra").
#include <filesystem>
#include <optional>

namespace quibra {

struct StatoFinestra {
  int x = 0, y = 0, larghezza = 1240, altezza = 840;
  bool posizione = false;  // x and y are known
  bool massimizzata = false;
  bool operator==(const StatoFinestra&) const = default;
};

std::filesystem::path fileStatoFinestra();
std::optional<StatoFinestra> leggiStatoFinestra(const std::filesystem::path& file);
bool scriviStatoFinestra(const std::filesystem::path& file, const StatoFinestra& s);

}  // namespace quibra
