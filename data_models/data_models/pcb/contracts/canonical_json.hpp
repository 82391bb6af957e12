#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

// Canonical JSON (the JSON Canonicalization Scheme of RFC 8785) of generic document values and
// the two small list writers whose text is only ever digested.
namespace pcb {

// The canonical text: no whitespace, object members sorted by the UTF-16 code units of their
// names, numbers as ECMAScript writes the nearest double. Fails with "invalid float value" when a
// number's text reads as a value beyond the range of a double.
base::Result<std::string> canonical_json_text(const base::JsonValue& value);

// 64 lower-case hexadecimal digits of the SHA-256 of the canonical text.
base::Result<std::string> canonical_json_digest(const base::JsonValue& value);

// The ECMAScript text of a finite double (0 for both zeros).
std::string ecmascript_number_text(double value);

namespace json_compact_writer {

// "[" the areas' geometry objects separated by "," "]".
void write_area_list(std::string& out, std::span<const geom::GeomArea2D* const> areas);

// "[" each byte as a decimal number "]".
void write_byte_list(std::string& out, std::string_view bytes);

}  // namespace json_compact_writer

}  // namespace pcb
