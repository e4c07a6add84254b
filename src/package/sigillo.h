#pragma once
// AES-256-GCM combined boxes (nonce | ciphertext | tag) and raw DEFLATE.
#include <optional>
#include <span>
#include <string_view>

#include "package/pacco.h"

namespace quibra {

// Opens a combined box; nullopt when shorter than 29 bytes or not authentic.
std::optional<Bytes> apriScatola(const PackageKey& key, std::span<const unsigned char> box,
                                 std::string_view aad);
// Seals with a fresh random nonce.
Bytes sigillaScatola(const PackageKey& key, std::span<const unsigned char> plain, std::string_view aad);

// Raw DEFLATE (RFC 1951, no header or checksum).
std::optional<Bytes> gonfia(std::span<const unsigned char> deflated);
Bytes comprimi(std::span<const unsigned char> data, int level = 12);

}  // namespace quibra
