#include "data_models/transforms/importers/kicad/pcb/json_value_helpers.hpp"

#include <cmath>
#include <utility>

#include "base/hex.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_json.hpp"

namespace kicad_import::import_json {

base::JsonValue string_value_from_str(std::string_view text) {
  return base::JsonValue::string(std::string(text));
}
base::JsonValue string_value_from_string(const std::string& text) {
  return base::JsonValue::string(text);
}
base::JsonValue string_value_from_string_ref(const std::string* const& text) {
  return base::JsonValue::string(*text);
}
base::JsonValue optional_string_value(const std::optional<std::string>& text) {
  return text ? base::JsonValue::string(*text) : base::JsonValue();
}
base::JsonValue number_value_from_i64(std::int64_t value) {
  return base::JsonValue::integer(value);
}
base::JsonValue number_value_from_u64(std::uint64_t value) {
  return base::JsonValue::unsigned_integer(value);
}
base::JsonValue pair_array_value(const std::array<std::int64_t, 2>& pair) {
  return base::JsonValue::array(
      {base::JsonValue::integer(pair[0]), base::JsonValue::integer(pair[1])});
}
base::JsonValue triple_array_value(const std::array<std::int64_t, 3>& triple) {
  return base::JsonValue::array({base::JsonValue::integer(triple[0]),
                                 base::JsonValue::integer(triple[1]),
                                 base::JsonValue::integer(triple[2])});
}
base::JsonValue float_triple_array_value(const std::array<double, 3>& triple) {
  return base::JsonValue::array({base::JsonValue::floating(triple[0]),
                                 base::JsonValue::floating(triple[1]),
                                 base::JsonValue::floating(triple[2])});
}
base::JsonValue point_pair_value(const std::array<double, 2>& point) {
  return base::JsonValue::array(
      {base::JsonValue::floating(point[0]), base::JsonValue::floating(point[1])});
}
base::JsonValue object_value_from_map(const base::JsonObject& members) {
  return base::JsonValue::object(members);
}

std::optional<base::JsonValue> map_insert(base::JsonObject& object, std::string name,
                                          base::JsonValue value) {
  for (base::JsonMember& member : object) {
    if (member.first == name) return std::exchange(member.second, std::move(value));
  }
  object.emplace_back(std::move(name), std::move(value));
  return std::nullopt;
}

bool map_eq(const base::JsonObject& a, const base::JsonObject& b) {
  return value_eq(base::JsonValue::object(a), base::JsonValue::object(b));
}

}  // namespace kicad_import::import_json

namespace kicad_import {

std::string hex_encode_lower(std::span<const std::uint8_t> bytes) { return base::lower_hex(bytes); }

bool import_diagnostics_equal(std::span<const pcb::PcbImportDiagnostic> a,
                              std::span<const pcb::PcbImportDiagnostic> b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!(a[i] == b[i])) return false;
  }
  return true;
}

}  // namespace kicad_import

namespace kicad_import::model_resources {

std::optional<std::string> keep_sha256_text(const std::optional<std::string>& text) {
  if (!text || !text->starts_with("sha256:")) return std::nullopt;
  return text;
}

}  // namespace kicad_import::model_resources
