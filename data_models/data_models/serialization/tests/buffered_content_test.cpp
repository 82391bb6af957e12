// Numbers as a union's buffered content classes them, names them in messages and gives them back
// in free-form members.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/json_parse.hpp"
#include "base/json_write.hpp"
#include "data_models/data_models/serialization/buffered_content.hpp"

namespace serialization {
namespace {

struct NumberCase {
  std::string_view text;
  std::string_view found;    // how a message names it
  std::string_view rebuilt;  // its text in a rebuilt free-form value ("" when refused)
};

TEST(BufferedContent, NumbersAreClassedByTheirText) {
  const NumberCase cases[] = {
      {"5", "integer `5`", "5"},
      {"-0", "integer `0`", "0"},
      {"18446744073709551615", "integer `18446744073709551615`", "18446744073709551615"},
      {"-9223372036854775808", "integer `-9223372036854775808`", "-9223372036854775808"},
      {"18446744073709551616", "integer `18446744073709551616` as u128", ""},
      {"340282366920938463463374607431768211455",
       "integer `340282366920938463463374607431768211455` as u128", ""},
      {"-9223372036854775809", "integer `-9223372036854775809` as i128", ""},
      {"-170141183460469231731687303715884105728",
       "integer `-170141183460469231731687303715884105728` as i128", ""},
      // Doubles: written in their shortest text, or the same digits in full.
      {"1.5", "floating point `1.5`", "1.5"},
      {"0.1", "floating point `0.1`", "0.1"},
      {"100.0", "floating point `100.0`", "100.0"},
      {"1.0", "floating point `1.0`", "1.0"},
      {"0.0", "floating point `0.0`", "0.0"},
      {"-0.0", "floating point `-0.0`", "-0.0"},
      {"1e+16", "floating point `1e+16`", "1e+16"},
      {"1e-6", "floating point `1e-6`", "1e-6"},
      {"0.000001", "floating point `1e-6`", "1e-6"},
      {"0.00001", "floating point `0.00001`", "0.00001"},
      {"-1.5e-7", "floating point `-1.5e-7`", "-1.5e-7"},
      {"5e-324", "floating point `5e-324`", "5e-324"},
      {"1.7976931348623157e+308", "floating point `1.7976931348623157e+308`",
       "1.7976931348623157e+308"},
      {"10000000000000000000000000000000000000000", "floating point `1e+40`", "1e+40"},
      // Anything else is kept as its text.
      {"1.50", "map", "1.50"},
      {"1e5", "map", "1e5"},
      {"1e3", "map", "1e3"},
      {"1e16", "map", "1e16"},
      {"1E+16", "map", "1E+16"},
      {"2.5e+3", "map", "2.5e+3"},
      {"1e400", "map", "1e400"},
      {"1e-400", "map", "1e-400"},
      {"340282366920938463463374607431768211456", "map", "340282366920938463463374607431768211456"},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(describe_number(c.text), c.found);
    const base::JsonValue number = base::JsonValue::number_text(std::string(c.text));
    auto rebuilt = rebuild_json_value(number);
    auto wide = wide_integer_in(number);
    if (c.rebuilt.empty()) {
      ASSERT_FALSE(rebuilt.has_value());
      EXPECT_EQ(rebuilt.error(), "invalid type: " + std::string(c.found) + ", expected any value");
      ASSERT_TRUE(wide.has_value());
      EXPECT_EQ(*wide, rebuilt.error());
    } else {
      ASSERT_TRUE(rebuilt.has_value()) << rebuilt.error();
      EXPECT_EQ(rebuilt->number_text(), c.rebuilt);
      EXPECT_FALSE(wide.has_value());
    }
  }
}

TEST(BufferedContent, MessagesNameNumbersByTheirClassOnlyInsideAVariant) {
  const base::JsonValue number = base::JsonValue::number_text("1.5");
  EXPECT_EQ(describe_found(number), "number");
  {
    RoadScope variant(Road::buffered);
    EXPECT_EQ(describe_found(number), "floating point `1.5`");
    {
      RoadScope trial(Road::trial);
      EXPECT_EQ(describe_found(number), "floating point `1.5`");
    }
    EXPECT_EQ(current_road(), Road::buffered);
  }
  EXPECT_EQ(current_road(), Road::document);
  EXPECT_EQ(describe_found(base::JsonValue::string("a\"b")), "string \"a\\\"b\"");
}

TEST(BufferedContent, FreeFormValuesKeepTheirOrderAndWideIntegersFailAtAnyDepth) {
  auto value = base::parse_json(
      R"({"b":1.50,"a":[1,"x",null,true,0.000001],"c":{"z":1,"y":{},"w":-0}})", {});
  ASSERT_TRUE(value.has_value());
  auto rebuilt = rebuild_json_value(*value);
  ASSERT_TRUE(rebuilt.has_value());
  EXPECT_EQ(base::json_compact_text(*rebuilt),
            R"({"b":1.50,"a":[1,"x",null,true,1e-6],"c":{"z":1,"y":{},"w":0}})");

  auto deep = base::parse_json(R"({"k":[{"m":[1,2,[18446744073709551616]]}]})", {});
  ASSERT_TRUE(deep.has_value());
  const std::string refusal =
      "invalid type: integer `18446744073709551616` as u128, expected any value";
  EXPECT_EQ(wide_integer_in(*deep).value_or(""), refusal);
  auto refused = rebuild_json_value(*deep);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), refusal);
}

}  // namespace
}  // namespace serialization
