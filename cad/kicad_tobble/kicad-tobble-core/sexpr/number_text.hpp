#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kicad::sexpr {

// Signed 64-bit decimal value of an Integer atom ("+" and leading zeros accepted); no value
// when the text is not an integer or lies outside the 64-bit range.
std::optional<std::int64_t> parse_integer_text(std::string_view text);

// Nearest double to a Float or Integer atom's decimal text, correctly rounded. A magnitude
// beyond the double range gives an infinity of the text's sign and a magnitude below it a
// zero of that sign. No value when the text is not a decimal number.
std::optional<double> parse_float_text(std::string_view text);

}  // namespace kicad::sexpr
