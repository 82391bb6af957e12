#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "base/json_value.hpp"

// The words of the strict reader's messages. Every refusal of a contract reader is one of these
// forms, built only when a read fails; none carries a member path, an index or a position.
namespace serialization {

inline constexpr std::string_view kInvalidNumber = "invalid number";
inline constexpr std::string_view kNotFiniteNumber = "expected a finite f64 number";
inline constexpr std::string_view kSingleKeyMap =
    "invalid value: map, expected map with a single key";
inline constexpr std::string_view kFewerElements = "fewer elements in array";
// A number given as an object: the document value's own number encoding is never used here, so
// every non-empty object is refused with the text that encoding's reader gives.
inline constexpr std::string_view kCustomNameField = "expected field with custom name";

// A string as a found value is named: string "text", with quotes, backslashes and characters that
// do not print escaped.
std::string describe_string(std::string_view text);

// How a value of the document is named in a message: "null", "boolean `true`", "number",
// string "text", "sequence", "map".
std::string describe_value(const base::JsonValue& value);

// "invalid type: FOUND, expected EXPECTED"; a value is named as the current road names it
// (buffered_content.hpp).
std::string invalid_type(std::string_view found, std::string_view expected);
std::string invalid_type(const base::JsonValue& value, std::string_view expected);

// "invalid value: FOUND, expected EXPECTED".
std::string invalid_value(std::string_view found, std::string_view expected);

// "invalid length N, expected EXPECTED".
std::string invalid_length(std::size_t length, std::string_view expected);

// "invalid length TOTAL, expected N elements in sequence" ("1 element in sequence" for one): a
// sequence of buffered content longer than its record.
std::string surplus_elements(std::size_t total, std::size_t count);

// "struct NAME with N elements" ("with 1 element" for one).
std::string struct_with_elements(std::string_view name, std::size_t count);

// A list of names, each between backquotes: "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string name_list(std::span<const std::string_view> names);

// "unknown field `NAME`, expected LIST", or ", there are no fields" for a record without members.
std::string unknown_field(std::string_view name, std::span<const std::string_view> names);

// "unknown variant `NAME`, expected LIST", or ", there are no variants" for an empty table.
std::string unknown_variant(std::string_view name, std::span<const std::string_view> names);

std::string missing_field(std::string_view name);
std::string duplicate_field(std::string_view name);

// "data did not match any variant of untagged enum NAME".
std::string no_variant_matched(std::string_view union_name);

}  // namespace serialization
