#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_value.hpp"
#include "data_models/model_ops/pcb/authoring/board_items.hpp"
#include "data_models/transforms/importers/pcb_support/import_diagnostics.hpp"

// How program values become JSON document values in the importer, the equality of JSON objects,
// lower-case hexadecimal text of bytes, the stroke-font realization request and two comparison
// helpers. None keeps state.
namespace kicad_import::import_json {

base::JsonValue string_value_from_str(std::string_view text);
base::JsonValue string_value_from_string(const std::string& text);
base::JsonValue string_value_from_string_ref(const std::string* const& text);
// Null when absent.
base::JsonValue optional_string_value(const std::optional<std::string>& text);
base::JsonValue number_value_from_i64(std::int64_t value);
base::JsonValue number_value_from_u64(std::uint64_t value);
base::JsonValue pair_array_value(const std::array<std::int64_t, 2>& pair);
base::JsonValue triple_array_value(const std::array<std::int64_t, 3>& triple);
// Non-finite elements are null.
base::JsonValue float_triple_array_value(const std::array<double, 3>& triple);
// [x, y] of two doubles, a non-finite value as null.
base::JsonValue point_pair_value(const std::array<double, 2>& point);
// The same members in the same order, each a deep copy.
base::JsonValue object_value_from_map(const base::JsonObject& members);

// Adds the member at the end, or replaces the value of a member of that name in place and returns
// the earlier value.
std::optional<base::JsonValue> map_insert(base::JsonObject& object, std::string name,
                                          base::JsonValue value);

// Same member count and every member of `a` equal (value_eq) under its name in `b`; order aside.
bool map_eq(const base::JsonObject& a, const base::JsonObject& b);

}  // namespace kicad_import::import_json

namespace kicad_import {

// Two lower-case hexadecimal digits per byte, in order.
std::string hex_encode_lower(std::span<const std::uint8_t> bytes);

// Equal length and every pair equal in every field, position by position.
bool import_diagnostics_equal(std::span<const pcb::PcbImportDiagnostic> a,
                              std::span<const pcb::PcbImportDiagnostic> b);

}  // namespace kicad_import

namespace kicad_import::model_resources {

// The text when it begins with "sha256:" (case-sensitive), else nothing.
std::optional<std::string> keep_sha256_text(const std::optional<std::string>& text);

}  // namespace kicad_import::model_resources
