#pragma once
// One strict JSON reader for the host: it reads the text once, without
// recursion, and hands each value to a tree builder as an event. The
// bridge's message values and the ordered preferences tree are both built
// from it.
#include <string>
#include <string_view>

namespace quibra {

// What the reader finds, in text order. Each returns false to stop reading
// (the text then does not read). Strings arrive whole and as valid UTF-8,
// U+0000 included. A number arrives as written, already checked against
// JSON's grammar.
class EventiJson {
 public:
  virtual ~EventiJson() = default;
  virtual bool nullo() = 0;
  virtual bool booleano(bool b) = 0;
  virtual bool numero(std::string_view testo) = 0;
  virtual bool testo(std::string s) = 0;
  virtual bool apriOggetto() = 0;
  virtual bool chiave(std::string k) = 0;
  virtual bool chiudiOggetto() = 0;
  virtual bool apriLista() = 0;
  virtual bool chiudiLista() = 0;
};

// An escaped unpaired surrogate: U+FFFD, as the page's UTF-8 encoder writes
// it (what the page sends), or text that does not read (files).
enum class SurrogatoSolo { Sostituisci, Rifiuta };

// Reads exactly one JSON value, with nothing but white space around it, in
// time linear in the text's length and with memory for the open containers
// only. False when the text is not that, or when an event said stop.
[[nodiscard]] bool leggiEventiJson(std::string_view testo, EventiJson& eventi,
                                   SurrogatoSolo solo = SurrogatoSolo::Sostituisci);

}  // namespace quibra
