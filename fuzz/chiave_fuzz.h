#pragma once
// The fixed key of the package fuzz targets and their seeds (the seed package
// of fuzz_package is sealed with it: quibra-pack --key-file with this key as
// hex, 010e1b2835424f5c697683909daab7c4d1deebf805121f2c394653606d7a8794).
#include <cstddef>

#include "package/pacco.h"

namespace quibra::fuzz {

inline const PackageKey kChiave = [] {
  PackageKey k{};
  for (std::size_t i = 0; i < k.size(); ++i) k[i] = static_cast<unsigned char>(i * 13 + 1);
  return k;
}();

}  // namespace quibra::fuzz
