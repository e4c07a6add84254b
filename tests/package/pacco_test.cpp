/*
 * Tests for reading sealed packages. A package comes either from sigillaPacco or from a hand
 * builder that lays out the magic, a four-byte big-endian index length, the sealed index and then
 * a body of sealed entry boxes. It is opened with PaccoSigillato::apriBytes or apri and read back
 * through leggi. A bad header, a bad index or an index of the wrong shape must refuse the whole
 * package. A bad or misplaced entry only makes leggi return nullopt for that name.
 */
#include "package/pacco.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "package/scrittore.h"
#include "package/sigillo.h"

namespace quibra {
namespace {

// A deterministic key per seed: byte i is seed + 7·i truncated to a byte, so seed 1 gives 1, 8,
// 15, … and different seeds give different keys.
PackageKey chiave(unsigned char seed) {
  PackageKey k{};
  for (std::size_t i = 0; i < k.size(); ++i) k[i] = static_cast<unsigned char>(seed + i * 7);
  return k;
}

Bytes b(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Builds a package by hand so that tests control the index and the body.
Bytes pacchettoManuale(const PackageKey& key, const std::string& indexJson, const Bytes& body,
                       std::string_view label = kIndexLabel) {
  // The index JSON is sealed under a label, kIndexLabel unless a test passes another to show that
  // the index is bound to it.
  Bytes idx = sigillaScatola(key, b(indexJson), label);
  Bytes out(kPaccoMagic.begin(), kPaccoMagic.end());
  const auto L = static_cast<std::uint32_t>(idx.size());
  // Writes the length big-endian, most significant byte first: L = 300 gives the bytes 0, 0, 1,
  // 44.
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<unsigned char>(L >> s));
  out.insert(out.end(), idx.begin(), idx.end());
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// Builds an entry box as the reader expects it: the content is compressed, then sealed with the
// entry name as its label, so the box only opens under that name.
Bytes entrata(const PackageKey& key, std::string_view name, std::string_view content) {
  return sigillaScatola(key, comprimi(b(content)), name);
}

TEST(Pacco, RoundTripThroughTheWriter) {
  auto key = chiave(1);
  std::map<std::string, Bytes> entries = {
      {"index.html", b("<h1>hi</h1>")}, {"assets/app.js", b(std::string(100000, 'x'))}, {"_headers", b("a")}};
  auto p = PaccoSigillato::apriBytes(sigillaPacco(entries, key), key);
  ASSERT_TRUE(p);
  for (const auto& [n, c] : entries) EXPECT_EQ(p->leggi(n), c) << n;
  // Names are matched exactly: no leading slash is stripped and no case is folded.
  EXPECT_EQ(p->leggi("/index.html"), std::nullopt);
  EXPECT_EQ(p->leggi("INDEX.HTML"), std::nullopt);
  EXPECT_EQ(p->leggi("missing"), std::nullopt);
  EXPECT_FALSE(PaccoSigillato::apriBytes(sigillaPacco(entries, key), chiave(2))) << "another key";
}

TEST(Pacco, HeaderAndIndexChecks) {
  auto key = chiave(3);
  Bytes good = pacchettoManuale(key, "{}", {});
  ASSERT_TRUE(PaccoSigillato::apriBytes(good, key)) << "ends right after the index";
  EXPECT_EQ(PaccoSigillato::apriBytes(good, key)->leggi("x"), std::nullopt);

  // Builds a header that declares an index length L, zero-padded up to total bytes, so that the
  // declared length and the real file size can disagree.
  auto conL = [&](std::uint32_t L, std::size_t total) {
    Bytes f(kPaccoMagic.begin(), kPaccoMagic.end());
    for (int s = 24; s >= 0; s -= 8) f.push_back(static_cast<unsigned char>(L >> s));
    f.resize(total, 0);
    return f;
  };
  // An empty-plaintext box is 28 bytes: refused. Too long for the file: refused.
  Bytes vuota = sigillaScatola(key, {}, kIndexLabel);
  // Pins the smallest box size, so that a declared length of 28 describes a box that authenticates
  // but carries no index.
  ASSERT_EQ(vuota.size(), 28u);
  Bytes f28(kPaccoMagic.begin(), kPaccoMagic.end());
  for (unsigned char c : {0, 0, 0, 28}) f28.push_back(c);
  f28.insert(f28.end(), vuota.begin(), vuota.end());
  EXPECT_FALSE(PaccoSigillato::apriBytes(f28, key));
  // Declares a length equal to the whole file, which is more than the bytes left after the header.
  EXPECT_FALSE(PaccoSigillato::apriBytes(conL(good.size(), good.size()), key));
  // The largest 32-bit length against a 100-byte file must be refused, not wrapped into range.
  EXPECT_FALSE(PaccoSigillato::apriBytes(conL(0xFFFFFFFFu, 100), key));
  // The file is cut short inside the header.
  EXPECT_FALSE(PaccoSigillato::apriBytes(Bytes(good.begin(), good.begin() + 10), key));
  Bytes magia = good;
  // Changes one byte of the magic.
  magia[5] = '2';
  EXPECT_FALSE(PaccoSigillato::apriBytes(magia, key));
  // Every single flipped byte of the sealed index makes opening fail.
  for (std::size_t i = 11; i < good.size(); ++i) {
    // Each iteration flips one bit on a fresh copy; with an empty body the file ends where the
    // sealed index ends.
    Bytes g = good;
    g[i] ^= 0x01;
    EXPECT_FALSE(PaccoSigillato::apriBytes(g, key)) << "byte " << i;
  }
  // The index is bound to its label.
  EXPECT_FALSE(PaccoSigillato::apriBytes(pacchettoManuale(key, "{}", {}, "index.html"), key));
}

TEST(Pacco, IndexValueKinds) {
  auto key = chiave(4);
  Bytes body = entrata(key, "a", "alpha");
  const std::string n = std::to_string(body.size());
  // apre says whether opening must succeed; aLegge says whether entry "a" must then read back as
  // "alpha".
  struct Caso {
    std::string index;
    bool apre;
    bool aLegge;
  };
  // An entry is a [offset, length] pair into the body. The whole package is refused for a
  // non-object index, a non-array value, a non-number element, a fraction, or a number outside
  // 64-bit range. A wrong array size, a negative offset, a span that misses or overruns the box,
  // or a sum that overflows only makes "a" absent. Integral floats such as 0.0 are accepted.
  const std::vector<Caso> casi = {
      {R"({"a":[0,)" + n + "]}", true, true},
      {R"({"a":[0,)" + n + ",1]}", true, false},
      {R"({"a":[0]})", true, false},
      {R"({"a":[]})", true, false},
      {R"({"a":"0,)" + n + "\"}", false, false},
      {R"({"a":[0.5,)" + n + "]}", false, false},
      {R"({"a":[0.0,)" + n + ".0]}", true, true},
      // Past every 64-bit integer (read as floating point): refused, not converted.
      {R"({"a":[19223372036854775808,)" + n + "]}", false, false},
      {R"({"a":[0,-1e300]})", false, false},
      {R"({"a":[0,)" + n + R"(],"b":{"x":1}})", false, false},
      {R"({"a":[0,"1"]})", false, false},
      {R"([[0,1]])", false, false},
      {R"("a")", false, false},
      {R"({"a":[-1,)" + n + "]}", true, false},
      {R"({"a":[0,28]})", true, false},
      {R"({"a":[1,)" + n + "]}", true, false},
      {R"({"a":[0,)" + std::to_string(body.size() + 1) + "]}", true, false},
      {R"({"a":[9223372036854775807,9223372036854775807]})", true, false},
      {R"({"a":[0,18446744073709551615]})", true, false},
      {"{not json", false, false},
  };
  for (const auto& c : casi) {
    // Every case shares one body, so only the index differs.
    auto p = PaccoSigillato::apriBytes(pacchettoManuale(key, c.index, body), key);
    ASSERT_EQ(bool(p), c.apre) << c.index;
    if (p) {
      EXPECT_EQ(p->leggi("a").has_value(), c.aLegge) << c.index;
    }
    if (p && c.aLegge) {
      EXPECT_EQ(p->leggi("a"), b("alpha"));
    }
  }
}

TEST(Pacco, EntriesAreBoundToTheirNamesAndIndependent) {
  auto key = chiave(5);
  Bytes a = entrata(key, "a.js", "AAAA"), bb = entrata(key, "b.js", "BBBB");
  Bytes body = a;
  body.insert(body.end(), bb.begin(), bb.end());
  // la and lb are box sizes, so b.js starts at offset la, where a.js ends.
  const std::string la = std::to_string(a.size()), lb = std::to_string(bb.size());
  // "c.js" points at the box sealed for "a.js": absent.
  std::string idx = R"({"a.js":[0,)" + la + R"(],"b.js":[)" + la + "," + lb + R"(],"c.js":[0,)" + la + "]}";
  auto p = PaccoSigillato::apriBytes(pacchettoManuale(key, idx, body), key);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->leggi("a.js"), b("AAAA"));
  EXPECT_EQ(p->leggi("b.js"), b("BBBB"));
  EXPECT_EQ(p->leggi("c.js"), std::nullopt);
  // A flipped byte inside one entry makes only that entry absent.
  Bytes broken = body;
  // Flips the high bit of the byte 14 bytes into the b.js box and leaves a.js untouched.
  broken[a.size() + 14] ^= 0x80;
  auto q = PaccoSigillato::apriBytes(pacchettoManuale(key, idx, broken), key);
  ASSERT_TRUE(q);
  EXPECT_EQ(q->leggi("a.js"), b("AAAA"));
  EXPECT_EQ(q->leggi("b.js"), std::nullopt);
}

TEST(Pacco, EntrySpanningTheWholeBodyAndNonDeflatePlaintext) {
  auto key = chiave(6);
  // The only box fills the whole body: offset 0, length body.size().
  Bytes body = entrata(key, "all", "everything");
  auto p = PaccoSigillato::apriBytes(
      pacchettoManuale(key, R"({"all":[0,)" + std::to_string(body.size()) + "]}", body), key);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->leggi("all"), b("everything"));
  // Authentic, but the plaintext is not a raw DEFLATE stream.
  Bytes raw = sigillaScatola(key, b("\xff\xff\xff not deflate"), "raw");
  // leggi must report a failed decompression as an absent entry, the same way as a box that fails
  // to open.
  auto q = PaccoSigillato::apriBytes(
      pacchettoManuale(key, R"({"raw":[0,)" + std::to_string(raw.size()) + "]}", raw), key);
  ASSERT_TRUE(q);
  EXPECT_EQ(q->leggi("raw"), std::nullopt);
}

TEST(Pacco, OpensFromDiskThroughAMapping) {
  auto key = chiave(7);
  // Uses a fixed name in the temporary directory; each run overwrites it.
  auto path = std::filesystem::temp_directory_path() / "quibra-pacco-test.pak";
  Bytes file = sigillaPacco({{"index.html", b("ok")}}, key);
  {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
  }
  auto p = PaccoSigillato::apri(path, key);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->leggi("index.html"), b("ok"));
  // The path is removed while p is still alive. Later reads must keep working from the mapping,
  // while a new apri on the same path fails.
  std::filesystem::remove(path);
  EXPECT_EQ(p->leggi("index.html"), b("ok")) << "the mapping outlives the name";
  EXPECT_FALSE(PaccoSigillato::apri(path, key));
  // A directory path is refused rather than opened.
  EXPECT_FALSE(PaccoSigillato::apri(std::filesystem::temp_directory_path(), key)) << "a folder";
}

}  // namespace
}  // namespace quibra
