#pragma once
// The result of an operation that either succeeds or fails with a text the
// user can read. It must be looked at: dropping one would hide a lost file.
#include <optional>
#include <string>
#include <utility>

namespace quibra {

class [[nodiscard]] Errore {
 public:
  Errore() = default;  // success
  Errore(std::nullopt_t) {}
  Errore(std::string testo) : testo_(std::move(testo)) {}
  Errore(const char* testo) : testo_(std::string(testo)) {}

  // True when the operation failed.
  explicit operator bool() const { return testo_.has_value(); }
  const std::string& operator*() const { return *testo_; }
  const std::string* operator->() const { return &*testo_; }
  // The text, or nullopt on success.
  const std::optional<std::string>& testo() const { return testo_; }

 private:
  std::optional<std::string> testo_;
};

}  // namespace quibra
