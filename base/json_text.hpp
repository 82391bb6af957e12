#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace base {

// The JSON text pieces every writer of the program shares, so that all documents agree byte for
// byte.

// Appends `utf8` as a JSON string: quotes around; `"` and `\` escaped; U+0008, U+0009, U+000A,
// U+000C, U+000D as \b \t \n \f \r; other characters below U+0020 as \u00XX (lower-case hex);
// everything else ("/", U+007F, non-ASCII) as its bytes unchanged.
void append_json_string(std::string& out, std::string_view utf8);

// Appends a double: null when not finite; otherwise the shortest digits that read back to the same
// value, in plain notation with at least one digit after the point when the decimal exponent of
// the first significant digit lies in [-5, 15] (1500.0, 0.0, -0.0, 0.00001), else as mantissa,
// "e", sign and exponent without leading zeros (1e-6, 1e+16, 1.8446744073709552e+22).
void append_json_double(std::string& out, double value);

// Appends a double as ECMAScript's number-to-text conversion writes it (the number form of
// RFC 8785 canonical JSON): zero of either sign as "0"; shortest round-trip digits; plain digits
// for integral values below 1e21; a point inside the digits down to 1; "0." and zeros down to
// 1e-6; otherwise d[.ddd]e±n (1e+21, 1.5e-7). Returns false, appending nothing, when the value is
// not finite.
bool append_ecmascript_number(std::string& out, double value);

// The text append_json_double would write.
std::string json_double_text(double value);

// Plain decimal integers with a leading "-" when negative.
void append_json_int(std::string& out, std::int64_t value);
void append_json_uint(std::string& out, std::uint64_t value);

}  // namespace base
