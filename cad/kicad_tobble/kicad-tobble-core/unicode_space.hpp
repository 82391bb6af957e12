#pragma once

#include <string_view>

namespace kicad {

// Trims characters of the Unicode White_Space set from both ends.
std::string_view trim_unicode_whitespace(std::string_view text);

// Trims characters of the Unicode White_Space set from the start only; looks no further than
// the first other character.
std::string_view trim_unicode_whitespace_start(std::string_view text);

}  // namespace kicad
