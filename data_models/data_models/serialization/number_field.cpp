#include "data_models/data_models/serialization/number_field.hpp"

#include <string>

#include "data_models/data_models/serialization/number_text.hpp"
#include "data_models/data_models/serialization/read_errors.hpp"

namespace serialization {

namespace {

// The JSON number grammar: an optional minus, an integer part without leading zeros, an optional
// fraction and an optional exponent. A text outside it is not a number here, whatever a looser
// conversion would make of it.
bool decimal_grammar(std::string_view text) {
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i - start;
  };
  if (i < text.size() && text[i] == '-') ++i;
  const std::size_t integer_start = i;
  const std::size_t integer_digits = digits();
  if (integer_digits == 0 || (integer_digits > 1 && text[integer_start] == '0')) return false;
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (digits() == 0) return false;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == text.size();
}

}  // namespace

base::Result<double> read_finite_f64_field(const base::JsonValue& value) {
  std::string_view text;
  if (value.is_number()) {
    text = value.number_text();
  } else if (value.is_string()) {
    text = value.as_string();
  } else {
    return base::fail(invalid_type(value, "a finite f64 number"));
  }
  if (!decimal_grammar(text)) return base::fail(std::string(kNotFiniteNumber));
  auto number = finite_double_from_text(text);
  if (!number) return base::fail(std::string(kNotFiniteNumber));
  return *number;
}

}  // namespace serialization
