#pragma once

#include <string_view>

namespace kicad {

// Trims characters of the Unicode White_Space set from both ends.
std::string_view trim_unicode_whitespace(std::string_view text);

}  // namespace kicad
