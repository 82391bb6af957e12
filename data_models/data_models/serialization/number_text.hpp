#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Numbers as the reader takes them from their decimal text (a JSON number token, already known to
// follow the JSON grammar). Both roads of the reader convert through these, so a board read from
// its parsed value and one read straight from its text hold the same numbers.
namespace serialization {

// An optional minus sign and decimal digits only, within the signed 64-bit range; "-0" is 0. A
// fraction or an exponent ("1.0", "1e3") gives nothing.
std::optional<std::int64_t> int64_from_text(std::string_view text);

// Decimal digits only, within the unsigned 64-bit range.
std::optional<std::uint64_t> uint64_from_text(std::string_view text);

// The double nearest to the text (correctly rounded); a text too small for a double gives zero
// of its sign. Nothing when the magnitude is beyond the double range.
std::optional<double> finite_double_from_text(std::string_view text);

}  // namespace serialization
