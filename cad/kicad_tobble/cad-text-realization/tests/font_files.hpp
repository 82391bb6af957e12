#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/sha256.hpp"

namespace text::testing {

// Fonts from the Debian packages fonts-dejavu-core and fonts-croscore (scripts/install-deps).
inline const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char* kArimo = "/usr/share/fonts/truetype/croscore/Arimo-Regular.ttf";

inline std::vector<std::uint8_t> read_font(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline std::string digest_of(const std::vector<std::uint8_t>& bytes) {
  return base::digest_hex(base::sha256(bytes));
}

}  // namespace text::testing
