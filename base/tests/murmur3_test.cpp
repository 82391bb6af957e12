#include "base/murmur3.hpp"

#include <gtest/gtest.h>

#include <string>

namespace base {
namespace {

constexpr std::uint32_t kKicadSeed = 0xABBA2345;

std::string counting_bytes(std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out.push_back(static_cast<char>(i));
  return out;
}

// Reference values: the published results for "hello" and the fox sentence, the others from an
// independent transcription of the algorithm.
TEST(Murmur3, KnownVectors) {
  const struct {
    std::string data;
    std::uint32_t seed;
    const char* standard;
    const char* widened;
  } cases[] = {
      {"", 0, "00000000000000000000000000000000", "00000000000000000000000000000000"},
      {"hello", 0, "CBD8A7B341BD9B025B1E906A48AE1D19", "638BA739ECBA1484CEB87FBB289679D4"},
      {"The quick brown fox jumps over the lazy dog", 0, "E34BBC7BBC071B6C7A433CA9C49A9347",
       "1EB232B0087543F5FC4C1383C3ACE40F"},
      {"", kKicadSeed, "0A8AD5D826E19AE9B0771881583631B3", "0A8AD5D826E19AE9B0771881583631B3"},
      {"a", kKicadSeed, "ABA01F162597DFB368CF6ACDE76F1DB9", "56013E1CA8229C43BD91A8DAEC8496D9"},
      {counting_bytes(15), kKicadSeed, "1ECD41CAA9D465B41ABD4B82DC91C94C",
       "0FC02384A29118F69FFB8F37551022E3"},
      {counting_bytes(20), kKicadSeed, "1F3CAE573D796B05D218B5C27480ED67",
       "D1F687124B4B8DB8355948A9F1C478B3"},
      {counting_bytes(28), kKicadSeed, "B8272992EAC4C28E3F613DDFD533FCE7",
       "0135EB51A8669012E5791EDD9F812277"},
      {counting_bytes(32), kKicadSeed, "AEA970FB8BA5135C00409EF2929F2D87",
       "AEA970FB8BA5135C00409EF2929F2D87"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(murmur3_x64_128(c.data, c.seed).upper_hex(), c.standard) << c.data.size();
    EXPECT_EQ(murmur3_x64_128_widened(c.data, c.seed).upper_hex(), c.widened) << c.data.size();
  }
}

TEST(Murmur3, WidenedEqualsStandardOfZeroExtendedDataBelowTwelveTailBytes) {
  for (std::size_t n = 17; n < 17 + 16; ++n) {
    const std::size_t t = n % 16;
    if (t == 0 || t >= 12) continue;
    std::string padded = counting_bytes(n);
    padded.resize(n - t + ((t + 4) & ~std::size_t{3}), '\0');
    EXPECT_EQ(murmur3_x64_128_widened(counting_bytes(n), kKicadSeed),
              murmur3_x64_128(padded, kKicadSeed))
        << n;
  }
}

TEST(Murmur3, BytesAreBothHalvesLittleEndian) {
  const Murmur3Hash128 hash{0x0102030405060708ULL, 0x1112131415161718ULL};
  const std::array<std::uint8_t, 16> expected = {8,    7,    6,    5,    4,    3,    2,    1,
                                                 0x18, 0x17, 0x16, 0x15, 0x14, 0x13, 0x12, 0x11};
  EXPECT_EQ(hash.bytes(), expected);
  EXPECT_EQ(hash.upper_hex(), "01020304050607081112131415161718");
}

}  // namespace
}  // namespace base
