#pragma once

#include <string_view>

namespace pcb::authoring {

// True when the text is empty or consists only of characters of the Unicode White_Space set: a
// generator identity that trims to nothing names no generator. Invalid UTF-8 is not blank.
bool is_blank_text(std::string_view text);

}  // namespace pcb::authoring
