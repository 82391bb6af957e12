#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace base {

// Length in bytes of the longest prefix of `bytes` that is well-formed UTF-8 (no overlong forms,
// no surrogates, nothing above U+10FFFF); equals bytes.size() when all of it is.
std::size_t utf8_valid_prefix_length(std::string_view bytes);

bool is_valid_utf8(std::string_view bytes);

// Appends the UTF-8 encoding of a Unicode scalar value.
void append_utf8(std::string& out, char32_t code_point);

}  // namespace base
