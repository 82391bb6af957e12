#pragma once

#include <string_view>

// The Unicode White_Space characters (U+0009 to U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000 to
// U+200A, U+2028, U+2029, U+202F, U+205F, U+3000) at the ends of a UTF-8 text.
namespace base {

bool is_unicode_white_space(char32_t ch);

// Trims White_Space characters from both ends; an ill-formed sequence is not white space.
std::string_view trim_unicode_whitespace(std::string_view text);

// Trims from the start only; looks no further than the first other character.
std::string_view trim_unicode_whitespace_start(std::string_view text);

// Whether nothing but White_Space is left after trimming (an empty text included).
inline bool is_blank(std::string_view text) { return trim_unicode_whitespace(text).empty(); }

}  // namespace base
