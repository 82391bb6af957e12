#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace base {

// MurmurHash3 x64 128-bit (the public-domain algorithm by Austin Appleby).
struct Murmur3Hash128 {
  std::uint64_t h1 = 0;
  std::uint64_t h2 = 0;

  // The 16 bytes as the reference implementation stores them: h1 then h2, each little-endian.
  std::array<std::uint8_t, 16> bytes() const;
  // h1 then h2, each as 16 upper-case hexadecimal digits with leading zeros (the checksum text
  // KiCad writes for embedded files).
  std::string upper_hex() const;

  friend bool operator==(const Murmur3Hash128&, const Murmur3Hash128&) = default;
};

Murmur3Hash128 murmur3_x64_128(std::span<const std::uint8_t> data, std::uint32_t seed);
Murmur3Hash128 murmur3_x64_128(std::string_view data, std::uint32_t seed);

// A variant seen in checksums written by some producers: when the length n is not a multiple of
// 16, its t = n mod 16 tail bytes are zero-extended and mixed in as a tail of ((t + 4) & 12) bytes
// (none for t >= 12), and the length mixed into the finalization is
// (n - t) + ((t + 4) rounded down to a multiple of 4). Equal to murmur3_x64_128 when t is 0.
Murmur3Hash128 murmur3_x64_128_widened(std::span<const std::uint8_t> data, std::uint32_t seed);
Murmur3Hash128 murmur3_x64_128_widened(std::string_view data, std::uint32_t seed);

}  // namespace base
