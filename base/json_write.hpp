#pragma once

#include <string>

#include "base/json_value.hpp"

namespace base {

// Compact JSON text of a value (no whitespace), appended to `out`. Numbers are written as their
// stored text, object members in insertion order.
void write_json_compact(std::string& out, const JsonValue& value);
std::string json_compact_text(const JsonValue& value);

// Indented JSON text: two spaces per level, one member or element per line, `"name": value`, and
// empty objects and arrays as {} and []. No final line feed.
void write_json_indented(std::string& out, const JsonValue& value);
std::string json_indented_text(const JsonValue& value);

}  // namespace base
