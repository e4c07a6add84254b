#pragma once
// The process environment as start-up read it. Every QUIBRA_ variable is read
// through it, so a distribution build, whose map is empty, ignores them all.
#include <map>
#include <string>

namespace quibra {

class Ambiente {
 public:
  Ambiente() = default;
  explicit Ambiente(std::map<std::string, std::string> variabili) : v_(std::move(variabili)) {}
  // The process environment in a development build; empty in a distribution build.
  static Ambiente daProcesso(char** environ);

  // True when the name is set, whatever its value (even empty).
  bool ha(const std::string& nome) const { return v_.find(nome) != v_.end(); }
  // The value, or the empty text when absent.
  std::string leggi(const std::string& nome) const {
    auto it = v_.find(nome);
    return it == v_.end() ? std::string() : it->second;
  }

 private:
  std::map<std::string, std::string> v_;
};

}  // namespace quibra
