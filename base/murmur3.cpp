#include "base/murmur3.hpp"

#include <cstring>

namespace base {

namespace {

constexpr std::uint64_t kC1 = 0x87c37b91114253d5ULL;
constexpr std::uint64_t kC2 = 0x4cf5ad432745937fULL;

constexpr std::uint64_t rotl(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

constexpr std::uint64_t fmix(std::uint64_t k) {
  k ^= k >> 33;
  k *= 0xff51afd7ed558ccdULL;
  k ^= k >> 33;
  k *= 0xc4ceb9fe1a85ec53ULL;
  k ^= k >> 33;
  return k;
}

std::uint64_t load_le64(const std::uint8_t* p) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// Hashes the whole 16-byte blocks of `data`, then `tail_length` bytes of `tail` (zero-padded to
// 16), finalizing with `final_length`.
Murmur3Hash128 hash(std::span<const std::uint8_t> data, std::uint32_t seed,
                    const std::array<std::uint8_t, 16>& tail, std::size_t tail_length,
                    std::uint64_t final_length) {
  std::uint64_t h1 = seed;
  std::uint64_t h2 = seed;
  const std::size_t blocks = data.size() / 16;
  for (std::size_t i = 0; i < blocks; ++i) {
    std::uint64_t k1 = load_le64(data.data() + 16 * i);
    std::uint64_t k2 = load_le64(data.data() + 16 * i + 8);
    k1 *= kC1;
    k1 = rotl(k1, 31);
    k1 *= kC2;
    h1 ^= k1;
    h1 = rotl(h1, 27);
    h1 += h2;
    h1 = h1 * 5 + 0x52dce729;
    k2 *= kC2;
    k2 = rotl(k2, 33);
    k2 *= kC1;
    h2 ^= k2;
    h2 = rotl(h2, 31);
    h2 += h1;
    h2 = h2 * 5 + 0x38495ab5;
  }
  if (tail_length > 8) {
    std::uint64_t k2 = 0;
    for (std::size_t i = tail_length; i > 8; --i) k2 ^= std::uint64_t{tail[i - 1]} << (8 * (i - 9));
    k2 *= kC2;
    k2 = rotl(k2, 33);
    k2 *= kC1;
    h2 ^= k2;
  }
  if (tail_length > 0) {
    std::uint64_t k1 = 0;
    for (std::size_t i = std::min<std::size_t>(tail_length, 8); i > 0; --i) {
      k1 ^= std::uint64_t{tail[i - 1]} << (8 * (i - 1));
    }
    k1 *= kC1;
    k1 = rotl(k1, 31);
    k1 *= kC2;
    h1 ^= k1;
  }
  h1 ^= final_length;
  h2 ^= final_length;
  h1 += h2;
  h2 += h1;
  h1 = fmix(h1);
  h2 = fmix(h2);
  h1 += h2;
  h2 += h1;
  return {h1, h2};
}

std::array<std::uint8_t, 16> tail_of(std::span<const std::uint8_t> data) {
  std::array<std::uint8_t, 16> tail{};
  const std::size_t t = data.size() % 16;
  if (t) std::memcpy(tail.data(), data.data() + (data.size() - t), t);
  return tail;
}

std::span<const std::uint8_t> as_bytes(std::string_view data) {
  return {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()};
}

}  // namespace

std::array<std::uint8_t, 16> Murmur3Hash128::bytes() const {
  std::array<std::uint8_t, 16> out{};
  for (int i = 0; i < 8; ++i) {
    out[i] = static_cast<std::uint8_t>(h1 >> (8 * i));
    out[8 + i] = static_cast<std::uint8_t>(h2 >> (8 * i));
  }
  return out;
}

std::string Murmur3Hash128::upper_hex() const {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out(32, '0');
  for (int i = 0; i < 16; ++i) {
    out[15 - i] = kDigits[(h1 >> (4 * i)) & 0xF];
    out[31 - i] = kDigits[(h2 >> (4 * i)) & 0xF];
  }
  return out;
}

Murmur3Hash128 murmur3_x64_128(std::span<const std::uint8_t> data, std::uint32_t seed) {
  return hash(data, seed, tail_of(data), data.size() % 16, data.size());
}

Murmur3Hash128 murmur3_x64_128(std::string_view data, std::uint32_t seed) {
  return murmur3_x64_128(as_bytes(data), seed);
}

Murmur3Hash128 murmur3_x64_128_widened(std::span<const std::uint8_t> data, std::uint32_t seed) {
  const std::size_t t = data.size() % 16;
  const std::uint64_t length = (data.size() - t) + ((t + 4) & ~std::size_t{3});
  if (t == 0) return murmur3_x64_128(data, seed);
  return hash(data, seed, tail_of(data), (t + 4) & 12, length);
}

Murmur3Hash128 murmur3_x64_128_widened(std::string_view data, std::uint32_t seed) {
  return murmur3_x64_128_widened(as_bytes(data), seed);
}

}  // namespace base
