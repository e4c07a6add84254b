/*
 * Reads and writes the window's size, position and maximised flag in a GLib key file under the
 * user's state folder, all in one group. Reading rejects a file whose size is missing or out of
 * bounds and treats the position as optional; writing creates the folder first and then writes the
 * file through scriviAtomico.
 */
#include "shell/stato_finestra.h"

#include <glib.h>

#include "base/file_atomico.h"

namespace quibra {

namespace {
constexpr const char* kGruppo = "Quibra";
// A saved width under 760, a height under 560, or either at 100000 or more makes the read return
// nullopt.
constexpr int kMinL = 760, kMinA = 560, kMax = 100000;
}  // namespace

std::filesystem::path fileStatoFinestra() {
  return std::filesystem::path(g_get_user_state_dir()) / "quibra" / "finestra.ini";
}

std::optional<StatoFinestra> leggiStatoFinestra(const std::filesystem::path& file) {
  GKeyFile* kf = g_key_file_new();
  std::optional<StatoFinestra> out;
  if (g_key_file_load_from_file(kf, file.c_str(), G_KEY_FILE_NONE, nullptr)) {
    GError* e = nullptr;
    StatoFinestra s;
    s.larghezza = g_key_file_get_integer(kf, kGruppo, "larghezza", &e);
    if (!e) s.altezza = g_key_file_get_integer(kf, kGruppo, "altezza", &e);
    // A missing or non-integer width or height sets e and discards the whole state; a width of 700
    // fails kMinL, so nothing is returned either.
    if (!e && s.larghezza >= kMinL && s.altezza >= kMinA && s.larghezza < kMax && s.altezza < kMax) {
      GError* ep = nullptr;
      int x = g_key_file_get_integer(kf, kGruppo, "x", &ep);
      // Position errors go to the separate ep, so a file with a size but no x or y still yields a
      // state, with posizione false.
      int y = ep ? 0 : g_key_file_get_integer(kf, kGruppo, "y", &ep);
      if (!ep) {
        s.x = x, s.y = y, s.posizione = true;
      }
      g_clear_error(&ep);
      // No error is asked for, so a missing or malformed key reads as false.
      s.massimizzata = g_key_file_get_boolean(kf, kGruppo, "massimizzata", nullptr);
      out = s;
    }
    g_clear_error(&e);
  }
  g_key_file_free(kf);
  return out;
}

bool scriviStatoFinestra(const std::filesystem::path& file, const StatoFinestra& s) {
  GKeyFile* kf = g_key_file_new();
  g_key_file_set_integer(kf, kGruppo, "larghezza", s.larghezza);
  g_key_file_set_integer(kf, kGruppo, "altezza", s.altezza);
  if (s.posizione) {
    g_key_file_set_integer(kf, kGruppo, "x", s.x);
    g_key_file_set_integer(kf, kGruppo, "y", s.y);
  }
  g_key_file_set_boolean(kf, kGruppo, "massimizzata", s.massimizzata);
  gsize len = 0;
  gchar* data = g_key_file_to_data(kf, &len, nullptr);
  g_key_file_free(kf);
  // ok is true only when creaCartella and scriviAtomico both return a false value.
  bool ok = !creaCartella(file.parent_path()) && !scriviAtomico(file, std::string_view(data, len));
  g_free(data);
  return ok;
}

}  // namespace quibra
