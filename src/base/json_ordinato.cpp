/*
 * Turns JSON text into a NodoJson tree and writes such a tree back out. leggiJson drives the event
 * reader with a Costruttore, which keeps a stack of open containers and a stack of keys still
 * waiting for their values. It hangs each finished value on the container on top, or makes it the
 * root. scriviJson walks the tree recursively with no white space, writing object members in the
 * map's sorted key order. stringaJson writes every string and key, and replaces bytes that are not
 * valid UTF-8 with U+FFFD.
 */
#include "base/json_ordinato.h"

#include <cstdio>

#include "base/json_lettore.h"
#include "base/unicode.h"

namespace quibra {

namespace {

// Builds NodoJson from the reader's events; numbers keep their text.
class Costruttore final : public EventiJson {
 public:
  bool nullo() override { return valore(NodoJson{}); }
  bool booleano(bool b) override {
    NodoJson n;
    n.tipo = b ? NodoJson::Tipo::Vero : NodoJson::Tipo::Falso;
    return valore(std::move(n));
  }
  bool numero(std::string_view testo) override {
    NodoJson n;
    n.tipo = NodoJson::Tipo::Numero;
    n.testo = std::string(testo);
    return valore(std::move(n));
  }
  bool testo(std::string s) override {
    NodoJson n;
    n.tipo = NodoJson::Tipo::Testo;
    n.testo = std::move(s);
    return valore(std::move(n));
  }
  bool apriOggetto() override { return apri(NodoJson::Tipo::Oggetto); }
  bool chiave(std::string k) override {
    chiavi_.push_back(std::move(k));
    return true;
  }
  bool chiudiOggetto() override { return chiudi(); }
  bool apriLista() override { return apri(NodoJson::Tipo::Lista); }
  bool chiudiLista() override { return chiudi(); }

  std::optional<NodoJson> risultato() { return std::move(radice_); }

 private:
  // A value is appended to a list on top of the stack, or stored under the most recently pushed
  // key, which is then popped. insert_or_assign lets a repeated key keep its last value. With no
  // container open, the value is the whole document.
  bool valore(NodoJson n) {
    if (pila_.empty()) {
      radice_ = std::move(n);
      return true;
    }
    NodoJson& c = pila_.back();
    if (c.tipo == NodoJson::Tipo::Lista) {
      c.lista.push_back(std::move(n));
    } else {
      c.oggetto.insert_or_assign(std::move(chiavi_.back()), std::move(n));
      chiavi_.pop_back();
    }
    return true;
  }
  bool apri(NodoJson::Tipo t) {
    // Returning false makes the reader stop, so the text does not parse: with a limit of 512, the
    // 513th nested opening bracket fails.
    if (static_cast<int>(pila_.size()) >= kProfonditaMassima) return false;
    NodoJson n;
    n.tipo = t;
    pila_.push_back(std::move(n));
    return true;
  }
  // Relies on each close matching an earlier open. The finished container then reaches its parent
  // through valore like any scalar.
  bool chiudi() {
    NodoJson n = std::move(pila_.back());
    pila_.pop_back();
    return valore(std::move(n));
  }

  std::vector<NodoJson> pila_;
  std::vector<std::string> chiavi_;
  std::optional<NodoJson> radice_;
};

void scrivi(const NodoJson& n, std::string& out) {
  switch (n.tipo) {
    case NodoJson::Tipo::Nullo:
      out += "null";
      break;
    case NodoJson::Tipo::Vero:
      out += "true";
      break;
    case NodoJson::Tipo::Falso:
      out += "false";
      break;
    case NodoJson::Tipo::Numero:
      out += n.testo;
      break;
    case NodoJson::Tipo::Testo:
      // Strings are written with "/" escaped as "\/", the form the preferences file keeps.
      out += stringaJson(n.testo, true);
      break;
    case NodoJson::Tipo::Lista: {
      out.push_back('[');
      bool primo = true;
      for (const auto& e : n.lista) {
        if (!primo) out.push_back(',');
        primo = false;
        scrivi(e, out);
      }
      out.push_back(']');
      break;
    }
    case NodoJson::Tipo::Oggetto: {
      out.push_back('{');
      bool primo = true;
      for (const auto& [k, v] : n.oggetto) {
        if (!primo) out.push_back(',');
        primo = false;
        out += stringaJson(k, true);
        out.push_back(':');
        scrivi(v, out);
      }
      out.push_back('}');
      break;
    }
  }
}

}  // namespace

std::optional<NodoJson> leggiJson(std::string_view text) {
  // A byte order mark before the text is allowed, as standard JSON readers
  // allow it in a file.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  Costruttore c;
  // A file's text is refused, as before, when it escapes half a surrogate pair.
  if (!leggiEventiJson(text, c, SurrogatoSolo::Rifiuta)) return std::nullopt;
  return c.risultato();
}

std::string scriviJson(const NodoJson& n) {
  std::string out;
  scrivi(n, out);
  return out;
}

std::string stringaJson(std::string_view s, bool barraEscapata) {
  std::string out;
  out.reserve(s.size() + 2);
  out.push_back('"');
  for (std::size_t i = 0; i < s.size(); ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    switch (c) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '/':
        out += barraEscapata ? "\\/" : "/";
        continue;
      case '\b':
        out += "\\b";
        continue;
      case '\f':
        out += "\\f";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\t':
        out += "\\t";
        continue;
      default:
        break;
    }
    if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      // Copy one valid UTF-8 sequence, or write U+FFFD for a stray byte.
      std::size_t len = 1;
      while (len < 4 && i + len < s.size() && (static_cast<unsigned char>(s[i + len]) & 0xC0) == 0x80) ++len;
      std::string_view seq = s.substr(i, len);
      std::size_t valido = len;
      while (valido > 0 && !utf8Valido(seq.substr(0, valido))) --valido;
      if (valido == 0) {
        out += "\xEF\xBF\xBD";
      } else {
        out.append(seq.substr(0, valido));
        // Minus one because the loop's ++i then steps past the last copied byte.
        i += valido - 1;
      }
    }
  }
  out.push_back('"');
  return out;
}

std::string erroreScriptJson(std::string_view descrizione) {
  // Unlike scriviJson, the description keeps "/" unescaped, so bad/x gives {"error": "bad/x"}.
  return "{\"error\": " + stringaJson(descrizione, false) + "}";
}

}  // namespace quibra
