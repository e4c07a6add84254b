/*
 * Tests for the page layer. cspDa takes the policy from the bytes of a headers entry, tipoMime
 * maps a name to a content type, and FontePagine reads pages from a sealed package or from a web
 * root on disk. Which of the two a FontePagine uses is decided by how it is built. The WebRoot
 * fixture puts a root next to a secret file and a sibling folder so that path escapes can be
 * checked.
 */
#include "server/pagina.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "package/scrittore.h"

namespace quibra {
namespace {

namespace fs = std::filesystem;

Bytes b(std::string_view s) { return Bytes(s.begin(), s.end()); }

TEST(CaricaCSP, HeadersEntryLines) {
  struct Caso {
    std::optional<std::string> headers;
    std::string atteso;
  };
  // The policy is the value of the first Content-Security-Policy line. The name is matched
  // case-sensitively and must be followed directly by the colon. The value is trimmed of spaces,
  // tabs, CR and Unicode spaces such as U+00A0 and U+3000, and may be empty. A missing or empty
  // entry, no matching line, or a byte such as 0xFF in the entry gives kDefaultCSP.
  const std::vector<Caso> casi = {
      {"/*\n  Content-Security-Policy:   default-src 'none'  \n", "default-src 'none'"},
      {"/*\r\n  Content-Security-Policy: a 'b'\r\n", "a 'b'"},
      {"Content-Security-Policy: one\nContent-Security-Policy: two\n", "one"},
      {"X-Frame-Options: DENY\n\n\nContent-Security-Policy:x", "x"},
      {"\tContent-Security-Policy:\t\u00a0v\u3000\n", "v"},
      {"Content-Security-Policy:\n", ""},
      {"Content-Security-Policy:\r\n", ""},
      {"content-security-policy: lower\n", kDefaultCSP},
      {"Content-Security-Policy : spaced\n", kDefaultCSP},
      {"", kDefaultCSP},
      {std::nullopt, kDefaultCSP},
      {std::string("Content-Security-Policy: a\xff\n"), kDefaultCSP},
  };
  for (const auto& c : casi) {
    std::optional<Bytes> h;
    // nullopt stands for no headers entry at all, as opposed to an empty one.
    if (c.headers) h = b(*c.headers);
    EXPECT_EQ(cspDa(h), c.atteso) << (c.headers ? *c.headers : "<none>");
  }
  // The length is pinned, so any edit to the default policy must update this test.
  EXPECT_EQ(kDefaultCSP.size(), 254u);
}

TEST(TipoMime, ByLastExtension) {
  const auto tabella = tabellaMime();
  // Only the text after the last dot counts, compared without case, so "app.js.gz" is judged by
  // "gz" and not by "js". An unknown or empty extension, or no dot at all, gives
  // application/octet-stream.
  const std::vector<std::pair<std::string, std::string>> casi = {
      {"index.html", "text/html; charset=utf-8"},
      {"INDEX.HTML", "text/html; charset=utf-8"},
      {"a.MJS", "text/javascript; charset=utf-8"},
      {"app.js", "text/javascript; charset=utf-8"},
      {"x.json", "application/json"},
      {"s.css", "text/css"},
      {"i.svg", "image/svg+xml"},
      {"i.png", "image/png"},
      {"f.woff2", "font/woff2"},
      {"f.ttf", "font/ttf"},
      {"m.wasm", "application/wasm"},
      {"r.txt", "text/plain; charset=utf-8"},
      {"_headers", "application/octet-stream"},
      {"README", "application/octet-stream"},
      {"app.js.gz", "application/octet-stream"},
      {"trailing.", "application/octet-stream"},
      {"", "application/octet-stream"},
  };
  for (const auto& [c, t] : casi) EXPECT_EQ(tipoMime(c, tabella), t) << c;
}

class WebRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder is named by process id so that parallel test processes don't share it; remove_all
    // clears anything an earlier run with the same id left behind.
    base_ = fs::temp_directory_path() / ("quibra-webroot-" + std::to_string(::getpid()));
    fs::remove_all(base_);
    // Appending an empty part gives the root a trailing separator.
    root_ = base_ / "app" / "";
    fs::create_directories(base_ / "app/assets");
    scrivi(base_ / "app/index.html", "INDEX");
    scrivi(base_ / "app/assets/app.js", "JS");
    // secret.txt sits above the root and app2 shares the prefix "app", so a check that only
    // compares string prefixes would be caught by these cases.
    scrivi(base_ / "secret.txt", "SECRET");
    scrivi(base_ / "app2/x.txt", "SIBLING");
  }
  void TearDown() override { fs::remove_all(base_); }
  static void scrivi(const fs::path& p, const std::string& s) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << s;
  }
  fs::path base_, root_;
};

TEST_F(WebRoot, ReadsInsideOnly) {
  // Doubled, leading and trailing slashes and a ".." that stays inside are resolved. Anything that
  // leaves the root, the root itself, a directory or a missing file gives nullopt.
  const std::vector<std::pair<std::string, std::optional<std::string>>> casi = {
      {"index.html", "INDEX"},
      {"assets/app.js", "JS"},
      {"assets//app.js", "JS"},
      {"/assets/app.js/", "JS"},
      {"assets/../index.html", "INDEX"},
      {"../secret.txt", std::nullopt},
      {"assets/../../secret.txt", std::nullopt},
      {"../app2/x.txt", std::nullopt},
      {"", std::nullopt},
      {".", std::nullopt},
      {"assets", std::nullopt},
      {"missing.html", std::nullopt},
  };
  for (const auto& [name, atteso] : casi) {
    // With no package and the second field false, reads come from root_.
    auto got = FontePagine{nullptr, false, root_}.leggi(name);
    if (atteso)
      EXPECT_EQ(got, b(*atteso)) << name;
    else
      EXPECT_EQ(got, std::nullopt) << name;
  }
}

TEST_F(WebRoot, SourceDecidedByStartUpState) {
  PackageKey key{};
  key[0] = 9;
  std::shared_ptr<const PaccoSigillato> p =
      PaccoSigillato::apriBytes(sigillaPacco({{"index.html", b("PACKED")}}, key), key);
  ASSERT_TRUE(p);
  // With both a package and the key flag set, the package wins over the disk file of the same
  // name.
  EXPECT_EQ((FontePagine{p, true, root_}.leggi("index.html")), b("PACKED"));
  // A key without a package serves nothing, even with a web root on disk.
  EXPECT_EQ((FontePagine{nullptr, true, root_}.leggi("index.html")), std::nullopt);
  EXPECT_EQ((FontePagine{nullptr, false, root_}.leggi("index.html")), b("INDEX"));
  // The policy follows the same source.
  EXPECT_EQ(caricaCSP(FontePagine{nullptr, true, root_}), kDefaultCSP);
}

}  // namespace
}  // namespace quibra
