// Chunked save: save_begin / archive_begin, save_chunk, save_finish, save_abort.
#include <new>
#include <utility>

#include "base/base64.h"
#include "base/file_atomico.h"
#include "base/identificatore.h"
#include "base/unicode.h"
#include "bridge/bridge.h"
#include "bridge/nomi_file.h"
#include "bridge/sistema.h"

namespace quibra {

namespace fs = std::filesystem;

namespace {

Risposta scrivi(const fs::path& dest, const Documento& data) {
  if (auto err = scriviAtomico(dest, data.bytes())) return Risposta::conErrore(*err);
  // The page reads an empty path as a cancelled save: a path that is not
  // UTF-8 goes as readable text instead.
  return Risposta::diTesto(percorsoMostrato(dest));
}

// The user may type a name without the document's extension, or with
// another one; the extension is then added, and an existing file the panel
// never asked about is not replaced.
fs::path conEstensione(fs::path dest, const std::string& name) {
  NomeDiviso proposto = dividiNome(name);
  if (!proposto.haEstensione || proposto.ext.empty()) return dest;
  std::string scelto = dest.filename().string();
  if (scelto.empty()) return dest;
  NomeDiviso d = dividiNome(scelto);
  if (d.haEstensione && minuscolo(d.ext) == minuscolo(proposto.ext)) return dest;
  std::string nuovo = scelto + "." + std::string(proposto.ext);
  fs::path cartella = dest.parent_path();
  fs::path c = cartella / nuovo;
  std::error_code ec;
  if (fs::exists(fs::symlink_status(c, ec))) c = uniqueURL(cartella, nuovo);
  return c;
}

}  // namespace

void Bridge::saveBegin(const Argomenti& a, Rispondi& r) {
  std::string id;
  do id = nuovoIdentificatore();
  while (parts.contains(id));
  parts.emplace(id, PendingSave{safeName(a.testo(0)), Documento()});
  r(Risposta::diTesto(std::move(id)));
}

void Bridge::saveChunk(const Argomenti& a, Rispondi& r) {
  auto it = parts.find(a.testo(0));
  if (it == parts.end()) return r(Risposta::conErrore("chunk"));
  const std::string& testo = a.testo(1);
  Documento& data = it->second.data;
  // Decoded straight after the end; only committed when the whole chunk is
  // valid. A chunk there is no memory for is refused like a bad one: the
  // save keeps what it had, and the page learns that this chunk failed.
  unsigned char* dove = nullptr;
  try {
    dove = data.spazio(base64DecodedMax(testo.size()));
  } catch (const std::bad_alloc&) {
    return r(Risposta::conErrore("chunk"));
  }
  auto n = base64Decode(testo, dove);
  if (!n) return r(Risposta::conErrore("chunk"));
  data.aggiungi(*n);
  r(Risposta::vero());
  // While the page prepares and sends the next chunk, fault in the pages it
  // will land on, so the kernel's zeroing is off the next reply's path.
  desktop_.later([this, id = it->first, n = *n] {
    if (auto j = parts.find(id); j != parts.end()) j->second.data.prepara(n);
  });
}

void Bridge::saveFinish(const Argomenti& a, Rispondi& r) {
  auto nodo = parts.extract(a.testo(0));
  if (nodo.empty()) return r(Risposta::conErrore("missing"));
  PendingSave save = std::move(nodo.mapped());

  if (const auto& home = luoghi().selftestHome) {
    fs::path cartella = *home / "salvati";
    if (auto err = creaCartella(cartella)) return r(Risposta::conErrore(*err));
    return r(scrivi(uniqueURL(cartella, save.name), save.data));
  }

  std::optional<std::string> tipo;
  if (NomeDiviso d = dividiNome(save.name); d.haEstensione && !d.ext.empty()) tipo = tipoContenuto(save.name);
  std::string proposto = save.name;
  // The callback owns the document and the reply; it needs nothing of the
  // bridge, so it is safe whenever the panel answers.
  desktop_.savePanel(
      proposto, cartellaDownload(), tipo,
      [save = std::make_shared<PendingSave>(std::move(save)), r](std::optional<fs::path> scelto) {
        if (!scelto || scelto->empty()) return r(Risposta::vuota());
        r(scrivi(conEstensione(*scelto, save->name), save->data));
      });
}

// A save or archive the page gave up before its end (cancelled, failed, or
// produced again another way): its bytes go now, not when the app quits.
// An unknown id is no error: the page may give up after a failed finish.
void Bridge::saveAbort(const Argomenti& a, Rispondi& r) {
  parts.erase(a.testo(0));
  r(Risposta::vero());
}

}  // namespace quibra
