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
