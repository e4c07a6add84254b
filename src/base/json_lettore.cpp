/*
 * Parses JSON text in one pass and reports each token to an EventiJson receiver as it meets it,
 * without building a tree. Any receiver call that returns false stops the parse with failure.
 * Lettore keeps a cursor and a stack of open containers instead of recursing, so deep nesting
 * costs memory rather than call stack. leggi alternates between reading a value and either closing
 * containers or moving to the next element. Strings are checked as UTF-8, escapes are decoded, and
 * lone surrogates are rejected or replaced according to SurrogatoSolo.
 */
#include "base/json_lettore.h"

#include <cstdint>
#include <vector>

#include "base/utf8.h"

namespace quibra {

namespace {

// Gives -1 for anything but a hex digit in either case.
int cifraHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool alto(long u) { return u >= 0xD800 && u <= 0xDBFF; }
bool basso(long u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Callers pass at most 0x10FFFF, the largest value a surrogate pair can form. For example, 0xE9
// becomes C3 A9.
void aggiungiUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Strings are copied in runs, so a chunk's Base64 text costs little more
// than a copy.
class Lettore {
 public:
  Lettore(std::string_view t, EventiJson& c, SurrogatoSolo solo) : t_(t), c_(c), solo_(solo) {}

  bool leggi() {
    for (;;) {
      const Letto r = valore();
      if (r == Letto::Errore) return false;
      // Aperto means a container was opened and still has content; for an object its first key and
      // colon are already read.
      if (r == Letto::Aperto) continue;  // its first element comes next
      // After a value: close containers, or go on to the next element.
      for (;;) {
        spazi();
        // With nothing left open, only trailing blanks may remain, so "1 2" fails.
        if (contesti_.empty()) return i_ == t_.size();
        if (i_ >= t_.size()) return false;
        const char ch = t_[i_];
        const bool oggetto = contesti_.back();
        if (ch == ',') {
          ++i_;
          // In an object, the next key must follow the comma. "{\"a\":1,}" fails in chiave, and
          // "[1,]" fails when valore meets "]".
          if (oggetto && !chiave()) return false;
          break;
        }
        // A mismatched closer such as "[1}" fails.
        if (ch != (oggetto ? '}' : ']')) return false;
        ++i_;
        contesti_.pop_back();
        // After one close the inner loop runs again, so "[[1]]" closes both lists before leggi
        // returns.
        if (!(oggetto ? c_.chiudiOggetto() : c_.chiudiLista())) return false;
      }
    }
  }

 private:
  void spazi() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\n' || t_[i_] == '\r')) ++i_;
  }
  bool parola(std::string_view p) {
    if (t_.substr(i_, p.size()) != p) return false;
    i_ += p.size();
    return true;
  }

  enum class Letto { Errore, Valore, Aperto };
  static Letto esito(bool ok) { return ok ? Letto::Valore : Letto::Errore; }

  // One value, or the opening of a container that is not empty (with its
  // first key); the loop in leggi() then reads its elements.
  Letto valore() {
    spazi();
    if (i_ >= t_.size()) return Letto::Errore;
    switch (t_[i_]) {
      case '{':
        ++i_;
        if (!c_.apriOggetto()) return Letto::Errore;
        spazi();
        // An empty container counts as a plain value and pushes no context.
        if (i_ < t_.size() && t_[i_] == '}') {
          ++i_;
          return esito(c_.chiudiOggetto());
        }
        contesti_.push_back(true);
        // The context is pushed before the key is read, so a following comma or closer is matched
        // against this object.
        return chiave() ? Letto::Aperto : Letto::Errore;
      case '[':
        ++i_;
        if (!c_.apriLista()) return Letto::Errore;
        spazi();
        if (i_ < t_.size() && t_[i_] == ']') {
          ++i_;
          return esito(c_.chiudiLista());
        }
        contesti_.push_back(false);
        return Letto::Aperto;
      case '"': {
        std::string s;
        return esito(stringa(s) && c_.testo(std::move(s)));
      }
      case 't':
        return esito(parola("true") && c_.booleano(true));
      case 'f':
        return esito(parola("false") && c_.booleano(false));
      case 'n':
        return esito(parola("null") && c_.nullo());
      default:
        // Any other first character goes to numero, which fails unless it sees a minus sign or a
        // digit.
        return esito(numero());
    }
  }

  // A member's key and its colon.
  bool chiave() {
    spazi();
    std::string k;
    if (i_ >= t_.size() || t_[i_] != '"' || !stringa(k)) return false;
    // The receiver gets the key before the colon is checked, so it can see keys from text that
    // later fails.
    if (!c_.chiave(std::move(k))) return false;
    spazi();
    if (i_ >= t_.size() || t_[i_] != ':') return false;
    ++i_;
    return true;
  }

  bool cifra() const { return i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '9'; }
  // Follows JSON's number grammar. "01" reads only "0" and then fails in leggi; "-", "1." and "1e"
  // fail here. The receiver gets the raw text slice and does its own conversion.
  bool numero() {
    const std::size_t inizio = i_;
    if (i_ < t_.size() && t_[i_] == '-') ++i_;
    if (!cifra()) return false;
    if (t_[i_] == '0') {
      ++i_;
    } else {
      while (cifra()) ++i_;
    }
    if (i_ < t_.size() && t_[i_] == '.') {
      ++i_;
      if (!cifra()) return false;
      while (cifra()) ++i_;
    }
    if (i_ < t_.size() && (t_[i_] == 'e' || t_[i_] == 'E')) {
      ++i_;
      if (i_ < t_.size() && (t_[i_] == '+' || t_[i_] == '-')) ++i_;
      if (!cifra()) return false;
      while (cifra()) ++i_;
    }
    return c_.numero(t_.substr(inizio, i_ - inizio));
  }

  // The UTF-16 unit of "\uXXXX" with its 'u' at t_[k], or -1.
  long unita(std::size_t k) const {
    // Requires the 'u' and four more characters, t_[k+1] to t_[k+4], inside the text.
    if (k + 4 >= t_.size() || t_[k] != 'u') return -1;
    long u = 0;
    for (std::size_t j = k + 1; j <= k + 4; ++j) {
      const int c = cifraHex(t_[j]);
      if (c < 0) return -1;
      u = u * 16 + c;
    }
    return u;
  }

  bool stringa(std::string& out) {
    ++i_;  // the opening quote
    for (;;) {
      std::size_t j = i_;
      while (j < t_.size()) {
        const auto ch = static_cast<unsigned char>(t_[j]);
        // Each run stops at a quote, a backslash or a control byte; all three are ASCII, so a
        // valid multi-byte sequence is never split across runs.
        if (ch == '"' || ch == '\\' || ch < 0x20) break;
        ++j;
      }
      const std::string_view pezzo = t_.substr(i_, j - i_);
      if (!utf8Valido(pezzo)) return false;
      out.append(pezzo);
      i_ = j;
      // A raw control character or the end of the text inside a string is an error.
      if (i_ >= t_.size() || static_cast<unsigned char>(t_[i_]) < 0x20) return false;
      if (t_[i_] == '"') {
        ++i_;
        return true;
      }
      // A backslash at the very end fails.
      if (i_ + 1 >= t_.size()) return false;
      const char e = t_[i_ + 1];
      // This steps past the backslash and the escape letter, which is why unita is then called at
      // i_ - 1.
      i_ += 2;
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out.push_back(e);
          continue;
        case 'b':
          out.push_back('\b');
          continue;
        case 'f':
          out.push_back('\f');
          continue;
        case 'n':
          out.push_back('\n');
          continue;
        case 'r':
          out.push_back('\r');
          continue;
        case 't':
          out.push_back('\t');
          continue;
        case 'u':
          break;
        default:
          return false;
      }
      const long u = unita(i_ - 1);
      if (u < 0) return false;
      i_ += 4;
      if (alto(u) && i_ + 1 < t_.size() && t_[i_] == '\\' && basso(unita(i_ + 1))) {
        const long v = unita(i_ + 1);
        i_ += 6;
        aggiungiUtf8(out, 0x10000 + ((static_cast<std::uint32_t>(u) - 0xD800) << 10) +
                              (static_cast<std::uint32_t>(v) - 0xDC00));
      } else if (alto(u) || basso(u)) {
        // A lone high or low surrogate either fails or becomes U+FFFD (EF BF BD).
        if (solo_ == SurrogatoSolo::Rifiuta) return false;
        aggiungiUtf8(out, 0xFFFD);
      } else {
        aggiungiUtf8(out, static_cast<std::uint32_t>(u));
      }
    }
  }

  std::string_view t_;
  EventiJson& c_;
  SurrogatoSolo solo_;
  std::size_t i_ = 0;
  std::vector<bool> contesti_;  // open containers: true for an object
};

}  // namespace

// Events already delivered before a failure stay with the receiver.
bool leggiEventiJson(std::string_view testo, EventiJson& eventi, SurrogatoSolo solo) {
  return Lettore(testo, eventi, solo).leggi();
}

}  // namespace quibra
