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

namespace text::testing {

inline const char* kCantarell = "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf";

// A copy of an sfnt font whose table `from` is renamed `to`, with its contents replaced by
// `contents` (written from the table's start, which must be large enough) and its length set to
// `length`. Builds malformed or synthetic tables out of a real font.
inline std::vector<std::uint8_t> patch_table(std::vector<std::uint8_t> font, const char* from,
                                             const char* to,
                                             const std::vector<std::uint8_t>& contents,
                                             std::uint32_t length) {
  const auto u16 = [&](std::size_t at) {
    return static_cast<std::size_t>((font[at] << 8) | font[at + 1]);
  };
  const auto u32 = [&](std::size_t at) {
    return (static_cast<std::size_t>(font[at]) << 24) |
           (static_cast<std::size_t>(font[at + 1]) << 16) |
           (static_cast<std::size_t>(font[at + 2]) << 8) | font[at + 3];
  };
  const std::size_t tables = u16(4);
  for (std::size_t i = 0; i < tables; ++i) {
    const std::size_t record = 12 + 16 * i;
    if (std::string(font.begin() + record, font.begin() + record + 4) != from) continue;
    std::copy(to, to + 4, font.begin() + record);
    const std::size_t offset = u32(record + 8);
    std::copy(contents.begin(), contents.end(), font.begin() + offset);
    for (int b = 0; b < 4; ++b)
      font[record + 12 + b] = static_cast<std::uint8_t>(length >> (24 - 8 * b));
  }
  return font;
}

// An fvar table with one axis record of 20 bytes.
inline std::vector<std::uint8_t> fvar_one_axis(const char* tag) {
  std::vector<std::uint8_t> t;
  for (int b : {0, 1, 0, 0, 0, 16, 0, 2, 0, 1, 0, 20, 0, 0, 0, 4})
    t.push_back(static_cast<std::uint8_t>(b));
  for (int i = 0; i < 4; ++i) t.push_back(static_cast<std::uint8_t>(tag[i]));
  // Minimum 100, default 400, maximum 900, flags 0, name 256.
  for (int b : {0, 100, 0, 0, 1, 0x90, 0, 0, 3, 0x84, 0, 0, 0, 0, 1, 0}) {
    t.push_back(static_cast<std::uint8_t>(b));
  }
  return t;
}

}  // namespace text::testing
