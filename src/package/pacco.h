#pragma once
// The sealed package app.pak: an authenticated index followed by entries,
// each sealed with AES-256-GCM under its own name and holding raw DEFLATE.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quibra {

// Byte buffers whose resize leaves new bytes uninitialised: an entry is
// inflated straight into its buffer, and zero-filling megabytes first only
// to overwrite them costs a large response several percent.
template <class T>
struct SenzaZeri : std::allocator<T> {
  using std::allocator<T>::allocator;
  template <class U>
  struct rebind {
    using other = SenzaZeri<U>;
  };
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... A>
  void construct(U* p, A&&... a) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
};
using Bytes = std::vector<unsigned char, SenzaZeri<unsigned char>>;
using PackageKey = std::array<unsigned char, 32>;

inline constexpr std::string_view kPaccoMagic{"QBPAK1\n", 7};
// Associated data of the sealed index, so that no entry can stand in for it.
inline constexpr std::string_view kIndexLabel{"QBINDX", 6};
inline constexpr std::size_t kBoxOverhead = 28;  // nonce 12 + tag 16

class PaccoSigillato {
 public:
  // Reads and authenticates the whole file; nullptr on any failure.
  static std::unique_ptr<PaccoSigillato> apri(const std::filesystem::path& url, const PackageKey& key);
  // Same over bytes already in memory (the fuzz target and tests use it).
  static std::unique_ptr<PaccoSigillato> apriBytes(std::span<const unsigned char> file,
                                                   const PackageKey& key);

  ~PaccoSigillato();
  PaccoSigillato(const PaccoSigillato&) = delete;
  PaccoSigillato& operator=(const PaccoSigillato&) = delete;

  // Decrypts and inflates one entry anew; safe from many threads at once.
  std::optional<Bytes> leggi(std::string_view name) const;

  // Entry names in the index (sorted); for the package writer's --extract.
  std::vector<std::string> nomi() const;

 private:
  PaccoSigillato() = default;
  PackageKey key_{};
  std::map<std::string, std::vector<std::int64_t>, std::less<>> indice_;
  // The body is either a view into a read-only mapping that this object owns,
  // or into owned bytes.
  void* map_ = nullptr;
  std::size_t mapLen_ = 0;
  Bytes owned_;
  std::span<const unsigned char> corpo_;

  bool init(std::span<const unsigned char> file);
};

// Builds the key from PACCO_A and PACCO_B and opens paccoURL; nullptr when a
// piece is not 32 bytes or the package does not open.
std::unique_ptr<PaccoSigillato> apriPacco();

}  // namespace quibra
