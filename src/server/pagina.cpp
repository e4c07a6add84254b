#include "server/pagina.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "app/utf8.h"
#include "app/valori.h"
#include "package/chiavi.h"

namespace quibra {

namespace fs = std::filesystem;

const std::string kDefaultCSP =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob:; font-src 'self' data:; connect-src 'self' data: blob:; "
    "worker-src 'self' blob:; object-src 'none'; base-uri 'none'; form-action 'none'";

bool webRootForzata = false;

namespace {
std::optional<Bytes> leggiRegolare(const fs::path& p) {
  int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  Bytes out(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  while (got < out.size()) {
    ssize_t r = ::read(fd, out.data() + got, out.size() - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<std::size_t>(r);
  }
  ::close(fd);
  out.resize(got);
  return out;
}

std::string senzaBarraFinale(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}
}  // namespace

std::optional<Bytes> leggiDaWebRoot(std::string_view name, const fs::path& root) {
  fs::path cand = root;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t slash = name.find('/', start);
    if (slash == std::string_view::npos) slash = name.size();
    if (slash > start) cand /= std::string(name.substr(start, slash - start));
    start = slash + 1;
  }
  std::string candText = senzaBarraFinale(cand.lexically_normal().string());
  std::string rootText = senzaBarraFinale(root.lexically_normal().string()) + "/";
  if (candText.compare(0, rootText.size(), rootText) != 0 || candText.size() == rootText.size())
    return std::nullopt;
  return leggiRegolare(candText);
}

std::optional<Bytes> paginaLeggiDa(std::string_view name, const PaccoSigillato* p, bool haveKey,
                                   const fs::path& root) {
  if (p) return p->leggi(name);
  if (!haveKey) return leggiDaWebRoot(name, root);
  return std::nullopt;  // a key but no package: serve nothing
}

std::optional<Bytes> paginaLeggi(std::string_view name) {
  return paginaLeggiDa(name, pacco.get(), PACCO_A.size() == 32 && !webRootForzata, appRoot);
}

std::string cspDa(const std::optional<Bytes>& headers) {
  std::string text;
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
    if (line.substr(0, prefix.size()) == prefix) {
      std::string_view v = tagliaSpazi(line.substr(prefix.size()));
      std::string out(v);
      std::erase(out, '\r');
      return out;
    }
  }
  return kDefaultCSP;
}

std::string caricaCSP() { return cspDa(paginaLeggi("_headers")); }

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

std::string tipoMime(std::string_view component) {
  auto dot = component.rfind('.');
  std::string ext = dot == std::string_view::npos ? std::string() : std::string(component.substr(dot + 1));
  for (auto& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  auto it = mimeTypes.find(ext);
  return it == mimeTypes.end() ? "application/octet-stream" : it->second;
}

}  // namespace quibra
