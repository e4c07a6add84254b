#include "shell/file_aperti.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <optional>

#include "bridge/base64.h"
#include "bridge/json_ordinato.h"

namespace quibra {

namespace {
// A pipe opened without a writer would wait forever, and a device may never
// end: only regular files are read, and opening never blocks.
std::optional<std::string> leggiRegolare(const std::string& percorso) {
  const int fd = ::open(percorso.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> out;
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    try {
      std::string dati;
      dati.reserve(static_cast<std::size_t>(st.st_size));
      char buf[65536];
      for (;;) {
        const ssize_t r = ::read(fd, buf, sizeof buf);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) break;
        if (r == 0) {
          out = std::move(dati);
          break;
        }
        dati.append(buf, static_cast<std::size_t>(r));
      }
    } catch (const std::bad_alloc&) {
      out.reset();
    }
  }
  ::close(fd);
  return out;
}
}  // namespace

std::vector<FileDaAprire> fileLocali(const std::vector<std::string>& uris) {
  std::vector<FileDaAprire> out;
  for (const auto& uri : uris) {
    GFile* f = g_file_new_for_uri(uri.c_str());
    gchar* percorso = g_file_is_native(f) ? g_file_get_path(f) : nullptr;
    if (percorso) {
      gchar* base = g_file_get_basename(f);
      out.push_back({percorso, base ? base : ""});
      g_free(base);
      g_free(percorso);
    }
    g_object_unref(f);
  }
  return out;
}

std::string leggiFileAperti(const std::vector<FileDaAprire>& file) {
  std::string json;
  for (const auto& f : file) {
    // A file too large for the memory left is skipped like an unreadable one.
    try {
      auto dati = leggiRegolare(f.percorso);
      if (!dati) continue;
      // The name as the file system has it; bytes that are not UTF-8 become U+FFFD.
      std::string voce = "{\"name\":" + stringaJson(f.nome, false) + ",\"b64\":\"" +
                         base64Encode(reinterpret_cast<const unsigned char*>(dati->data()), dati->size()) +
                         "\"}";
      dati.reset();
      json.reserve(json.size() + voce.size() + 2);  // the closing "]" fits too
      json += json.empty() ? "[" : ",";
      json += voce;
    } catch (const std::bad_alloc&) {
    }
  }
  if (!json.empty()) json += "]";
  return json;
}

}  // namespace quibra
