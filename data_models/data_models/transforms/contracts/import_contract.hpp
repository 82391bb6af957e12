#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"

// Field checks of the import contract bundle: the texts an import report may carry. Each check
// gives an owned copy of an accepted text, or the rule's message without a member name (callers
// add their own context).
namespace transforms::import_contract {

// The pattern every public name follows: lower-case letters and digits in groups joined by ".",
// "_" or "-", starting with a letter.
inline constexpr std::string_view kPublicNamePattern = "^[a-z][a-z0-9]*(?:[._-][a-z0-9]+)*$";

// True when `text` matches kPublicNamePattern as a whole.
bool matches_public_name(std::string_view text);

// At most 128 characters (Unicode scalar values), then the pattern: "longer than 128 characters",
// "doesn't match pattern \"^[a-z][a-z0-9]*(?:[._-][a-z0-9]+)*$\"".
base::Result<std::string> check_public_code(std::string_view text);
base::Result<std::string> check_feature_family(std::string_view text);
base::Result<std::string> check_source_kind(std::string_view text);

// From 1 to 1024 characters; white space counts: "longer than 1024 characters",
// "shorter than 1 characters".
base::Result<std::string> check_subject_text(std::string_view text);

}  // namespace transforms::import_contract
