/*
 * Checks the fast Base64 codec against the reference encoder b64 and against strict decoding.
 * decodifica sizes its buffer from base64DecodedMax plus one spare byte. It turns a failed decode
 * into nullopt, so each check compares plain strings.
 */
#include "base/base64.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "b64_riferimento.h"

namespace quibra::test {
namespace {

std::optional<std::string> decodifica(std::string_view t) {
  std::vector<unsigned char> out(base64DecodedMax(t.size()) + 1);
  auto n = base64Decode(t, out.data());
  if (!n) return std::nullopt;
  return std::string(out.begin(), out.begin() + static_cast<long>(*n));
}

TEST(Base64, RoundTripsEveryLengthAndByte) {
  // A fixed seed makes the random inputs the same on every run.
  std::mt19937 g(7);
  // Lengths around the 16-quad block and its tail.
  for (std::size_t len : {0, 1, 2, 3, 4, 5, 47, 48, 49, 50, 51, 63, 64, 65, 191, 192, 193, 1000, 4099}) {
    std::string s(len, '\0');
    for (auto& c : s) c = static_cast<char>(g());
    std::string e = base64Encode(reinterpret_cast<const unsigned char*>(s.data()), s.size());
    EXPECT_EQ(e, b64(s)) << len;
    EXPECT_EQ(decodifica(e), s) << len;
  }
  // Every byte value from 0 to 255 must decode back unchanged.
  std::string tutti;
  for (int i = 0; i < 256; ++i) tutti.push_back(static_cast<char>(i));
  EXPECT_EQ(decodifica(b64(tutti)), tutti);
}

TEST(Base64, StrictDecodingRefuses) {
  std::string lungo = b64(std::string(300, 'x'));
  std::string conSpazioInBlocco = lungo;
  conSpazioInBlocco[20] = ' ';
  std::string conStranoInCoda = lungo;
  conStranoInCoda[lungo.size() - 6] = '-';
  // Refused: lengths that are not a multiple of four; padding anywhere but the last one or two
  // places of the final quad; whitespace and newlines; URL-safe letters; NUL and non-ASCII bytes.
  // A single bad byte inside a long block or in its tail is refused as well.
  const std::string casi[] = {
      "A",
      "AA",
      "AAA",
      "AAAAA",
      "AA==AAAA",
      "A===",
      "====",
      "AAA=A",
      "AB=C",
      "QUJD\n",
      "QUJD RA==",
      " QUJD",
      "QUJD!",
      "QUJD-_==",
      "QUJDRA",
      "QUJDRA=",
      "QUJDRA===",
      std::string("QU\0D", 4),
      "QUJD\xC3\xA9",
      conSpazioInBlocco,
      conStranoInCoda,
  };
  for (const auto& c : casi) EXPECT_FALSE(decodifica(c)) << c;
}

TEST(Base64, AcceptsPaddingOnlyAtTheEnd) {
  EXPECT_EQ(decodifica(""), "");
  EXPECT_EQ(decodifica("QQ=="), "A");
  EXPECT_EQ(decodifica("QUI="), "AB");
  EXPECT_EQ(decodifica("QUJD"), "ABC");
  EXPECT_EQ(decodifica("+/+/"), "\xfb\xff\xbf");
}

}  // namespace
}  // namespace quibra::test
