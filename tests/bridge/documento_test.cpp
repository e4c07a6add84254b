/*
 * Checks that Documento keeps its committed bytes when room is reserved ahead: text is written
 * into spazio(n) and committed with aggiungi(n), and prepara runs before every append and after a
 * move.
 */
#include "bridge/documento.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace quibra {
namespace {

// The memcpy must come before aggiungi, since aggiungi commits the bytes already written into the
// room.
void aggiungi(Documento& d, const std::string& s) {
  std::memcpy(d.spazio(s.size()), s.data(), s.size());
  d.aggiungi(s.size());
}

std::string contenuto(const Documento& d) {
  auto b = d.bytes();
  return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

TEST(Documento, PreparingAheadNeverTouchesCommittedBytes) {
  Documento d;
  std::string atteso;
  // Sizes that leave the end mid-page and cross growth steps and page boundaries.
  for (std::size_t n : {3u, 4093u, 1u, 70000u, 5u, 300000u, 4096u}) {
    std::string pezzo(n, static_cast<char>('a' + n % 26));
    pezzo.front() = 'X';
    pezzo.back() = 'Y';
    // Asks for more than the next piece needs, e.g. 9 bytes for a 4-byte piece.
    d.prepara(n * 2 + 1);
    EXPECT_EQ(contenuto(d), atteso);
    aggiungi(d, pezzo);
    atteso += pezzo;
    EXPECT_EQ(contenuto(d), atteso);
  }
  Documento mosso(std::move(d));
  mosso.prepara(1 << 20);
  EXPECT_EQ(contenuto(mosso), atteso);
  EXPECT_EQ(d.size(), 0u);
}

}  // namespace
}  // namespace quibra
