// The finite-number field: numbers and texts alike become a finite double, or one refusal.
#include "data_models/data_models/serialization/number_field.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/json_parse.hpp"

namespace serialization {
namespace {

struct Case {
  std::string json;
  double value;         // when accepted
  std::string refusal;  // empty: accepted
};

TEST(NumberField, NumbersAndTextsReadAsFiniteDoubles) {
  const std::string kNotFinite = "expected a finite f64 number";
  const Case cases[] = {
      {"3", 3.0, ""},
      {"-0", -0.0, ""},
      {"2.50", 2.5, ""},
      {"1e308", 1e308, ""},
      {"\"1e308\"", 1e308, ""},
      {"\"-12.25\"", -12.25, ""},
      {"1e309", 0, kNotFinite},
      {"\"1e309\"", 0, kNotFinite},
      {"\"NaN\"", 0, kNotFinite},
      {"\"inf\"", 0, kNotFinite},
      {"\"infinity\"", 0, kNotFinite},
      {"\" 1.5\"", 0, kNotFinite},
      {"\"1.5 \"", 0, kNotFinite},
      {"\"\"", 0, kNotFinite},
      {"\"0x10\"", 0, kNotFinite},
      {"true", 0, "invalid type: boolean `true`, expected a finite f64 number"},
      {"null", 0, "invalid type: null, expected a finite f64 number"},
      {"[1]", 0, "invalid type: sequence, expected a finite f64 number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    auto value = base::parse_json(c.json, base::JsonParseLimits{});
    ASSERT_TRUE(value.has_value());
    auto read = read_finite_f64_field(*value);
    if (c.refusal.empty()) {
      ASSERT_TRUE(read.has_value()) << read.error();
      EXPECT_EQ(*read, c.value);
      EXPECT_EQ(std::signbit(*read), std::signbit(c.value));
    } else {
      ASSERT_FALSE(read.has_value());
      EXPECT_EQ(read.error(), c.refusal);
    }
  }
}

}  // namespace
}  // namespace serialization
