/*
 * Opens a sealed package and serves its entries. apri maps the file read-only, while apriBytes
 * copies bytes already in memory. init then checks the header and authenticates the JSON index
 * once. Each later leggi decrypts and inflates one entry on demand. The layout is 7 magic bytes, a
 * 4-byte big-endian index length L, L bytes of sealed index, and then the body that the index
 * offsets point into. The object keeps the key, the parsed index and a span over the body for its
 * whole life; the destructor unmaps the file and zeroes the key.
 */
#include "package/pacco.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>
#include <nlohmann/json.hpp>

#include "package/sigillo.h"

namespace quibra {

PaccoSigillato::~PaccoSigillato() {
  if (map_) ::munmap(map_, mapLen_);
  // Writing through a volatile reference keeps the zeroing from being dropped as a dead store.
  for (auto& b : key_) reinterpret_cast<volatile unsigned char&>(b) = 0;
}

std::unique_ptr<PaccoSigillato> PaccoSigillato::apri(const std::filesystem::path& url,
                                                     const PackageKey& key) {
  int fd = ::open(url.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  // Only regular files are accepted; fstat on the open descriptor checks the very file that gets
  // mapped.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  // The object is created before mapping, so a later failed init still unmaps through the
  // destructor.
  std::unique_ptr<PaccoSigillato> p(new PaccoSigillato());
  p->key_ = key;
  const auto len = static_cast<std::size_t>(st.st_size);
  // mmap rejects a zero length, so an empty file keeps a null map_ and an empty span; init then
  // fails on size.
  if (len > 0) {
    void* m = ::mmap(nullptr, len, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (m == MAP_FAILED) return nullptr;
    p->map_ = m;
    p->mapLen_ = len;
  } else {
    ::close(fd);
  }
  std::span<const unsigned char> file(static_cast<const unsigned char*>(p->map_), len);
  if (!p->init(file)) return nullptr;
  return p;
}

std::unique_ptr<PaccoSigillato> PaccoSigillato::apriBytes(std::span<const unsigned char> file,
                                                          const PackageKey& key) {
  std::unique_ptr<PaccoSigillato> p(new PaccoSigillato());
  p->key_ = key;
  // The bytes are copied, so corpo_ points into owned_ and never into the caller's buffer.
  p->owned_.assign(file.begin(), file.end());
  if (!p->init(p->owned_)) return nullptr;
  return p;
}

bool PaccoSigillato::init(std::span<const unsigned char> file) {
  // 11 bytes are the 7 magic bytes plus the 4 length bytes.
  if (file.size() < 11) return false;
  if (!std::equal(kPaccoMagic.begin(), kPaccoMagic.end(), file.begin(),
                  [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; }))
    return false;
  std::uint64_t L = 0;
  // The length is big-endian: bytes 00 00 01 2C give L = 300.
  for (int i = 7; i < 11; ++i) L = (L << 8) | file[i];
  // A box must hold the nonce, the tag and at least one byte, so L must be at least 29.
  if (L < kBoxOverhead + 1) return false;
  // Subtracting first avoids overflow; size is at least 11 here.
  if (file.size() - 11 < L) return false;
  // The index opens only with kIndexLabel as associated data. A wrong key or any altered byte
  // fails here.
  auto plain = apriScatola(key_, file.subspan(11, L), kIndexLabel);
  if (!plain) return false;
  // Parsing without exceptions: malformed JSON becomes a discarded value instead of throwing.
  auto j = nlohmann::json::parse(plain->begin(), plain->end(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) return false;
  // Every value must be an array of integers; any other shape rejects the whole package.
  for (auto& [name, v] : j.items()) {
    if (!v.is_array()) return false;
    std::vector<std::int64_t> nums;
    for (auto& e : v) {
      if (e.is_number_integer()) {
        nums.push_back(e.get<std::int64_t>());
      } else if (e.is_number_float()) {
        // An integral value written with a fraction or exponent is still an
        // integer. The range comes first: converting a double that does not
        // fit a 64-bit integer is undefined.
        double d = e.get<double>();
        // The negated comparison also rejects NaN, which fails every comparison.
        if (!(d >= -9.2e18 && d <= 9.2e18)) return false;
        // For example, 2.0 or 2e0 passes, while 2.5 fails because it truncates to 2.
        if (d != static_cast<double>(static_cast<std::int64_t>(d))) return false;
        nums.push_back(static_cast<std::int64_t>(d));
      } else {
        return false;
      }
    }
    indice_.emplace(name, std::move(nums));
  }
  // Everything after the sealed index is the body; entry offsets count from its start.
  corpo_ = file.subspan(11 + L);
  return true;
}

std::optional<Bytes> PaccoSigillato::leggi(std::string_view name) const {
  auto it = indice_.find(name);
  // Only two-element [offset, length] arrays are readable; other arrays kept by init are never
  // opened.
  if (it == indice_.end() || it->second.size() != 2) return std::nullopt;
  const std::int64_t offset = it->second[0], length = it->second[1];
  if (offset < 0 || length < static_cast<std::int64_t>(kBoxOverhead + 1)) return std::nullopt;
  const auto off = static_cast<std::uint64_t>(offset), len = static_cast<std::uint64_t>(length);
  // Checking len against size minus off, after off, means a huge length cannot wrap the sum.
  if (off > corpo_.size() || len > corpo_.size() - off) return std::nullopt;
  // The entry name is the associated data, so a box listed under another name fails
  // authentication.
  auto plain = apriScatola(key_, corpo_.subspan(off, len), name);
  if (!plain) return std::nullopt;
  return gonfia(*plain);
}

std::vector<std::string> PaccoSigillato::nomi() const {
  std::vector<std::string> out;
  // The names come out sorted because indice_ is a std::map.
  for (auto& [n, _] : indice_) out.push_back(n);
  return out;
}

std::unique_ptr<PaccoSigillato> apriPacco(const std::filesystem::path& url, std::span<const unsigned char> a,
                                          std::span<const unsigned char> b) {
  if (a.size() != 32 || b.size() != 32) return nullptr;
  PackageKey key{};
  // The key is built byte by byte as a[i] XOR b[i]; for example, 0x0F ^ 0xF0 = 0xFF.
  for (std::size_t i = 0; i < 32; ++i) key[i] = a[i] ^ b[i];
  auto p = PaccoSigillato::apri(url, key);
  // The local copy is zeroed on both outcomes; the package keeps its own copy in key_.
  for (auto& b : key) reinterpret_cast<volatile unsigned char&>(b) = 0;
  return p;
}

}  // namespace quibra
