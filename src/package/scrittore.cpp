/*
 * Builds sealed packages and their inputs. raccogliWebRoot gathers files into a name-to-bytes map,
 * and leggiChiave turns hex key text into a key. sigillaPacco compresses and seals each entry into
 * a body and records [offset, sealed length] for it in a JSON index. It then seals that index and
 * writes the magic, a 4-byte big-endian index length, the sealed index and the body, which is the
 * layout PaccoSigillato reads.
 */
#include "package/scrittore.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "base/descrittori.h"
#include "package/sigillo.h"

namespace quibra {

namespace fs = std::filesystem;

Bytes sigillaPacco(const std::map<std::string, Bytes>& entries, const PackageKey& key) {
  Bytes body;
  nlohmann::json index = nlohmann::json::object();
  for (const auto& [name, content] : entries) {
    // Each entry is compressed first and then sealed under its own name; the reader opens the box
    // and then inflates it.
    Bytes box = sigillaScatola(key, comprimi(content), name);
    // The offset is taken before appending, so the first entry is recorded as [0, its box size].
    index[name] = {body.size(), box.size()};
    body.insert(body.end(), box.begin(), box.end());
  }
  std::string text = index.dump();
  Bytes sealed = sigillaScatola(
      key, std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()), kIndexLabel);
  // The header has only four bytes for the length, so a larger sealed index cannot be recorded.
  if (sealed.size() > 0xFFFFFFFFu) throw std::runtime_error("package index too large");
  Bytes out(kPaccoMagic.begin(), kPaccoMagic.end());
  const auto L = static_cast<std::uint32_t>(sealed.size());
  // Big-endian: L = 300 is written as 00 00 01 2C.
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<unsigned char>(L >> s));
  out.insert(out.end(), sealed.begin(), sealed.end());
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

namespace {
// A leading dot marks a hidden name; an empty component is not hidden.
bool nascosto(const std::string& component) { return !component.empty() && component[0] == '.'; }
}  // namespace

Errore raccogliWebRoot(const fs::path& root, std::map<std::string, Bytes>& out) {
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return "web root is not a folder: " + root.string();
  fs::recursive_directory_iterator it(root, fs::directory_options::none, ec), end;
  if (ec) return "cannot read the web root " + root.string() + ": " + ec.message();
  // increment(ec) reports errors through ec instead of throwing; the check at the top of the loop
  // catches them.
  for (; it != end; it.increment(ec)) {
    if (ec) return "cannot read the web root " + root.string() + ": " + ec.message();
    const fs::path rel = it->path().lexically_relative(root);
    const std::string last = it->path().filename().string();
    // Hidden names stay out, except ".well-known" and what lies below it.
    if (nascosto(last) && !(last == ".well-known" && it->is_directory(ec))) {
      if (it->is_directory(ec)) it.disable_recursion_pending();
      continue;
    }
    // Directories and other non-regular entries are not stored; is_regular_file follows symbolic
    // links.
    if (!it->is_regular_file(ec)) continue;
    // generic_string always uses "/", so names have the same form on every platform.
    std::string name = rel.generic_string();
    auto bytes = leggiRegolare(it->path());
    if (!bytes) return "cannot read " + it->path().string();
    out[name] = std::move(*bytes);
  }
  return std::nullopt;
}

std::optional<PackageKey> leggiChiave(const std::string& text) {
  std::string t = text;
  // At most one trailing \n and then one \r are stripped, so both LF and CRLF endings are
  // accepted.
  if (!t.empty() && t.back() == '\n') t.pop_back();
  if (!t.empty() && t.back() == '\r') t.pop_back();
  if (t.size() != 64) return std::nullopt;
  PackageKey key{};
  auto val = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < 32; ++i) {
    int h = val(t[2 * i]), l = val(t[2 * i + 1]);
    if (h < 0 || l < 0) return std::nullopt;
    // For example, "3f" gives 3*16+15 = 63.
    key[i] = static_cast<unsigned char>(h * 16 + l);
  }
  return key;
}

}  // namespace quibra
