#include "base/json_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace base {
namespace {

TEST(JsonDoubleText, LaysOutShortestDigitsByDecimalExponent) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.5, "1.5"},
      {90.0, "90.0"},
      {0.5, "0.5"},
      {12.75, "12.75"},
      {1500.0, "1500.0"},
      {-250.125, "-250.125"},
      {2123.456789, "2123.456789"},
      {1e15, "1000000000000000.0"},
      {123456789012345.6, "123456789012345.6"},
      {1e16, "1e+16"},
      {1.5e20, "1.5e+20"},
      {1.8446744073709552e+22, "1.8446744073709552e+22"},
      {0.00001, "0.00001"},
      {0.000012345, "0.000012345"},
      {0.000001, "1e-6"},
      {2.5e-10, "2.5e-10"},
      {-1e-6, "-1e-6"},
      {0.1 + 0.2, "0.30000000000000004"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {std::numeric_limits<double>::denorm_min(), "5e-324"},
      {9007199254740993.0, "9007199254740992.0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json_double_text(c.value), c.text) << c.text;
  }
}

TEST(JsonDoubleText, NonFiniteIsNull) {
  EXPECT_EQ(json_double_text(std::numeric_limits<double>::quiet_NaN()), "null");
  EXPECT_EQ(json_double_text(std::numeric_limits<double>::infinity()), "null");
  EXPECT_EQ(json_double_text(-std::numeric_limits<double>::infinity()), "null");
}

TEST(JsonDoubleText, TimingDurationsInMilliseconds) {
  // A duration of s seconds and n nanoseconds is (n / 1e9 + s) * 1000 milliseconds.
  EXPECT_EQ(json_double_text((123456789 / 1e9 + 2) * 1000), "2123.456789");
  EXPECT_EQ(json_double_text((10 / 1e9 + 0) * 1000), "0.00001");
  // One nanosecond computed this way is not exactly 1e-6; the text shows the double as it is.
  EXPECT_EQ(json_double_text((1 / 1e9 + 0) * 1000), "1.0000000000000002e-6");
  EXPECT_EQ(json_double_text((0 / 1e9 + 1.5) * 1000), "1500.0");
}

TEST(JsonString, EscapesOnlyWhatJsonRequires) {
  const struct {
    std::string_view in;
    std::string_view out;
  } cases[] = {
      {"plain", "\"plain\""},
      {"", "\"\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\b\t\n\f\r", "\"\\b\\t\\n\\f\\r\""},
      {std::string_view("\x00\x01\x1f", 3), "\"\\u0000\\u0001\\u001f\""},
      {"\x0b", "\"\\u000b\""},
      {"a/b\x7f", "\"a/b\x7f\""},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
       "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
  };
  for (const auto& c : cases) {
    std::string out;
    append_json_string(out, c.in);
    EXPECT_EQ(out, c.out);
  }
}

TEST(JsonIntegers, PlainDecimal) {
  std::string out;
  append_json_int(out, std::numeric_limits<std::int64_t>::min());
  out.push_back(' ');
  append_json_uint(out, std::numeric_limits<std::uint64_t>::max());
  out.push_back(' ');
  append_json_int(out, 0);
  EXPECT_EQ(out, "-9223372036854775808 18446744073709551615 0");
}

}  // namespace
}  // namespace base

namespace base {
namespace {

TEST(EcmascriptNumber, LaysOutDigitsAsNumberToText) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {1.0, "1"},
      {-5.0, "-5"},
      {1000000.0, "1000000"},
      {12.5, "12.5"},
      {0.5, "0.5"},
      {0.000001, "0.000001"},
      {1e-7, "1e-7"},
      {1.5e-7, "1.5e-7"},
      {1e20, "100000000000000000000"},
      {123456789012345680000.0, "123456789012345680000"},
      {1e21, "1e+21"},
      {1.5e21, "1.5e+21"},
      {0.1 + 0.2, "0.30000000000000004"},
      {9007199254740993.0, "9007199254740992"},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_TRUE(append_ecmascript_number(out, c.value));
    EXPECT_EQ(out, c.text);
  }
  std::string out = "x";
  EXPECT_FALSE(append_ecmascript_number(out, std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(append_ecmascript_number(out, std::numeric_limits<double>::quiet_NaN()));
  EXPECT_EQ(out, "x");
}

}  // namespace
}  // namespace base
