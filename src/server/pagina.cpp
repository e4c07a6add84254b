/*
 * Resolves page names to bytes from a package or a web root, derives the Content-Security-Policy
 * from a "_headers" entry, and maps file extensions to MIME types. leggiDaWebRoot joins the name's
 * pieces under the root, normalises lexically, and reads only paths strictly below the root. cspDa
 * falls back to kDefaultCSP when it finds no policy line.
 */
#include "server/pagina.h"

#include "base/descrittori.h"
#include "base/utf8.h"

namespace quibra {

namespace fs = std::filesystem;

const std::string kDefaultCSP =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob:; font-src 'self' data:; connect-src 'self' data: blob:; "
    "worker-src 'self' blob:; object-src 'none'; base-uri 'none'; form-action 'none'";

namespace {
// Drops trailing slashes but keeps a lone one: "a/b//" becomes "a/b".
std::string senzaBarraFinale(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}
}  // namespace

std::optional<Bytes> leggiDaWebRoot(std::string_view name, const fs::path& root) {
  fs::path cand = root;
  std::size_t start = 0;
  // Empty pieces from leading, doubled or trailing slashes are skipped, so a leading slash never
  // replaces the root: "/x//y" under root R gives R/x/y.
  while (start <= name.size()) {
    std::size_t slash = name.find('/', start);
    if (slash == std::string_view::npos) slash = name.size();
    if (slash > start) cand /= std::string(name.substr(start, slash - start));
    start = slash + 1;
  }
  std::string candText = senzaBarraFinale(cand.lexically_normal().string());
  // The added slash makes the prefix test whole-component: root "/srv/web" rejects "/srv/webx".
  std::string rootText = senzaBarraFinale(root.lexically_normal().string()) + "/";
  // Names such as "" or "a/.." normalise to the root itself and fail here, as does any ".." that
  // climbs out.
  if (candText.compare(0, rootText.size(), rootText) != 0 || candText.size() == rootText.size())
    return std::nullopt;
  return leggiRegolare(candText);
}

std::optional<Bytes> FontePagine::leggi(std::string_view name) const {
  if (pacco) return pacco->leggi(name);
  if (!conChiave) return leggiDaWebRoot(name, webRoot);
  return std::nullopt;  // a key but no package: serve nothing
}

std::string cspDa(const std::optional<Bytes>& headers) {
  std::string text;
  // Headers that are not valid UTF-8 are ignored whole, which yields the default policy.
  if (headers &&
      utf8Valido(std::string_view(reinterpret_cast<const char*>(headers->data()), headers->size())))
    text.assign(headers->begin(), headers->end());
  static const std::string prefix = "Content-Security-Policy:";
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    std::string_view line(text.data() + start, nl - start);
    start = nl + 1;
    // A carriage return before the line feed never reaches the value.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    line = tagliaSpazi(line);
    // The match is case-sensitive and the first matching line wins; a value that is empty after
    // trimming is returned empty.
    if (line.substr(0, prefix.size()) == prefix) {
      std::string_view v = tagliaSpazi(line.substr(prefix.size()));
      std::string out(v);
      // A carriage return inside the value is removed too, since the value is written into a
      // response header line.
      std::erase(out, '\r');
      return out;
    }
  }
  return kDefaultCSP;
}

std::string caricaCSP(const FontePagine& pagine) { return cspDa(pagine.leggi("_headers")); }

std::map<std::string, std::string> tabellaMime() {
  return {
      {"html", "text/html; charset=utf-8"},
      {"js", "text/javascript; charset=utf-8"},
      {"mjs", "text/javascript; charset=utf-8"},
      {"json", "application/json"},
      {"css", "text/css"},
      {"svg", "image/svg+xml"},
      {"png", "image/png"},
      {"woff2", "font/woff2"},
      {"ttf", "font/ttf"},
      {"wasm", "application/wasm"},
      {"txt", "text/plain; charset=utf-8"},
  };
}

std::string tipoMime(std::string_view component, const std::map<std::string, std::string>& tabella) {
  auto dot = component.rfind('.');
  // The extension follows the last dot; "file" or "file." gives an empty key, and "app.JS" matches
  // "js" after ASCII lower-casing.
  std::string ext = dot == std::string_view::npos ? std::string() : std::string(component.substr(dot + 1));
  for (auto& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  auto it = tabella.find(ext);
  return it == tabella.end() ? "application/octet-stream" : it->second;
}

}  // namespace quibra
