#pragma once

#include <string>
#include <string_view>

// Full Unicode case mapping of UTF-8 text in the root locale (no language-specific rules):
// one character may map to several ("ß" upper-cases to "SS", "ﬁ" to "FI"), and the
// context-dependent rules of the root locale apply (a capital sigma at the end of a word
// lower-cases to final sigma "ς").
//
// Ill-formed UTF-8 is not an error: each ill-formed sequence is copied to the result unchanged
// and the mapping continues after it. Text longer than 1 GiB is mapped in consecutive pieces cut
// at character boundaries, so only the word-context rules can see a piece edge.
namespace base {

std::string utf8_to_upper_full(std::string_view text);
std::string utf8_to_lower_full(std::string_view text);

}  // namespace base
