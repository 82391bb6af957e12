#include "base/hex.hpp"

#include <gtest/gtest.h>

TEST(LowerHex, WritesTwoLowerCaseDigitsPerByte) {
  EXPECT_EQ(base::lower_hex(std::string_view("\x00\x0f\xab\xff", 4)), "000fabff");
  EXPECT_EQ(base::lower_hex(std::string_view()), "");
}

TEST(LowerHex, RecognisesExactLengthLowerCaseOnly) {
  EXPECT_TRUE(base::is_lower_hex("00ff", 4));
  EXPECT_FALSE(base::is_lower_hex("00FF", 4));
  EXPECT_FALSE(base::is_lower_hex("00f", 4));
  EXPECT_FALSE(base::is_lower_hex("00fg", 4));
}

TEST(HexDigitValue, ReadsBothCasesAndRejectsNeighbours) {
  EXPECT_EQ(base::hex_digit_value('0'), 0);
  EXPECT_EQ(base::hex_digit_value('9'), 9);
  EXPECT_EQ(base::hex_digit_value('a'), 10);
  EXPECT_EQ(base::hex_digit_value('F'), 15);
  for (const char c : {'/', ':', '@', 'G', '`', 'g', ' '})
    EXPECT_EQ(base::hex_digit_value(c), -1) << c;
}
