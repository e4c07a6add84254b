/*
 * AES-256-GCM sealing and opening of boxes laid out as a 12-byte nonce, the ciphertext and a
 * 16-byte tag, plus raw DEFLATE with libdeflate. The associated data binds each box to a label, so
 * a box opens only under the label it was sealed with. OpenSSL's update calls take int lengths, so
 * both directions feed the associated data and the payload in chunks of at most kStep bytes.
 * Failures while opening or inflating return nullopt; failures while sealing or compressing throw.
 */
#include "package/sigillo.h"

#include <libdeflate.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>

namespace quibra {

namespace {
constexpr int kNonce = 12;
constexpr int kTag = 16;

// The deleter frees the cipher context on every return path.
struct CtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

// EVP lengths are int; feed large inputs in pieces.
constexpr std::size_t kStep = 1u << 30;
}  // namespace

std::optional<Bytes> apriScatola(const PackageKey& key, std::span<const unsigned char> box,
                                 std::string_view aad) {
  // At least one ciphertext byte is required; 28 bytes would be only nonce and tag.
  if (box.size() < kBoxOverhead + 1) return std::nullopt;
  const std::size_t n = box.size() - kBoxOverhead;
  Ctx ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return std::nullopt;
  // The cipher is set first with no key, then the IV length, then key and nonce, because GCM needs
  // the IV length before the IV.
  if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1) return std::nullopt;
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonce, nullptr) != 1) return std::nullopt;
  // The nonce is read from the first 12 bytes of the box.
  if (EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), box.data()) != 1) return std::nullopt;
  int len = 0;
  // Associated data is passed with a null output buffer, so it is only authenticated. Empty
  // associated data skips the loop.
  for (std::size_t off = 0; off < aad.size(); off += kStep) {
    std::size_t m = std::min(kStep, aad.size() - off);
    if (EVP_DecryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(aad.data()) + off,
                          static_cast<int>(m)) != 1)
      return std::nullopt;
  }
  // In GCM the plaintext is as long as the ciphertext; for example, a 100-byte box gives 72 bytes.
  Bytes out(n);
  const unsigned char* ct = box.data() + kNonce;
  for (std::size_t off = 0; off < n; off += kStep) {
    std::size_t m = std::min(kStep, n - off);
    if (EVP_DecryptUpdate(ctx.get(), out.data() + off, &len, ct + off, static_cast<int>(m)) != 1)
      return std::nullopt;
  }
  // The expected tag is the last 16 bytes and must be set before the final call checks it. The
  // ctrl API takes a non-const pointer.
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTag,
                          const_cast<unsigned char*>(box.data() + kNonce + n)) != 1)
    return std::nullopt;
  // A tag mismatch fails here, and the decrypted bytes in out are discarded with it.
  if (EVP_DecryptFinal_ex(ctx.get(), out.data() + n, &len) != 1) return std::nullopt;
  return out;
}

Bytes sigillaScatola(const PackageKey& key, std::span<const unsigned char> plain, std::string_view aad) {
  // The box is sized up front as 12 + plaintext + 16 bytes.
  Bytes box(plain.size() + kBoxOverhead);
  // Each box gets a fresh random nonce; when no random bytes are available, the call throws.
  if (RAND_bytes(box.data(), kNonce) != 1) throw std::runtime_error("no secure random bytes for a nonce");
  Ctx ctx(EVP_CIPHER_CTX_new());
  int len = 0;
  bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonce, nullptr) == 1 &&
            EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), box.data()) == 1;
  // Because ok is part of each loop condition, the work stops at the first failed call.
  for (std::size_t off = 0; ok && off < aad.size(); off += kStep)
    ok = EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(aad.data()) + off,
                           static_cast<int>(std::min(kStep, aad.size() - off))) == 1;
  for (std::size_t off = 0; ok && off < plain.size(); off += kStep)
    ok = EVP_EncryptUpdate(ctx.get(), box.data() + kNonce + off, &len, plain.data() + off,
                           static_cast<int>(std::min(kStep, plain.size() - off))) == 1;
  // The tag is written right after the ciphertext, at offset 12 + plain size.
  ok = ok && EVP_EncryptFinal_ex(ctx.get(), box.data() + kNonce + plain.size(), &len) == 1 &&
       EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTag, box.data() + kNonce + plain.size()) == 1;
  if (!ok) throw std::runtime_error("AES-256-GCM sealing failed");
  return box;
}

std::optional<Bytes> gonfia(std::span<const unsigned char> deflated) {
  struct Free {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
  };
  // thread_local gives each thread one decompressor, created on first use and reused, so
  // concurrent calls never share one.
  thread_local std::unique_ptr<libdeflate_decompressor, Free> d(libdeflate_alloc_decompressor());
  if (!d) return std::nullopt;
  // The size is not stored; start from a generous guess and grow. Entries are
  // authenticated, so only our own writer's streams get here.
  constexpr std::size_t kMax = std::size_t{1} << 32;
  // The start is six times the input, at least 4096: 1000 deflated bytes start at 6000, and 100
  // bytes start at 4096.
  std::size_t cap = std::max<std::size_t>(deflated.size() * 6, 4096);
  Bytes out;
  for (;;) {
    out.resize(cap);
    std::size_t actual = 0;
    auto r =
        libdeflate_deflate_decompress(d.get(), deflated.data(), deflated.size(), out.data(), cap, &actual);
    if (r == LIBDEFLATE_SUCCESS) {
      out.resize(actual);
      return out;
    }
    // Only a lack of space retries. A corrupt stream, or a capacity that has reached 2^32, gives
    // nullopt.
    if (r != LIBDEFLATE_INSUFFICIENT_SPACE || cap >= kMax) return std::nullopt;
    cap *= 2;
  }
}

Bytes comprimi(std::span<const unsigned char> data, int level) {
  struct Free {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
  };
  std::unique_ptr<libdeflate_compressor, Free> c(libdeflate_alloc_compressor(level));
  if (!c) throw std::runtime_error("cannot allocate a DEFLATE compressor");
  // The buffer is sized to libdeflate's worst-case bound, so a result of 0 signals failure rather
  // than lack of room.
  Bytes out(libdeflate_deflate_compress_bound(c.get(), data.size()));
  std::size_t n = libdeflate_deflate_compress(c.get(), data.data(), data.size(), out.data(), out.size());
  if (n == 0) throw std::runtime_error("DEFLATE compression failed");
  out.resize(n);
  return out;
}

}  // namespace quibra
