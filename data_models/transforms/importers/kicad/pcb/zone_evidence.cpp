#include "data_models/transforms/importers/kicad/pcb/zone_evidence.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "cad/kicad_tobble/kicad-tobble-core/source_error.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_order.hpp"
#include "data_models/transforms/importers/kicad/pcb/shared_helpers.hpp"
#include "data_models/transforms/importers/kicad/pcb/units.hpp"

namespace kicad_import::zones {

namespace {

using base::JsonValue;

bool is_copper_name(std::string_view name) { return name.size() >= 3 && name.ends_with(".Cu"); }

ImportResult<JsonValue> nm(double millimetres) {
  auto value = mm_to_nm(millimetres);
  if (!value) return std::unexpected(std::move(value).error());
  return JsonValue::integer(*value);
}

ImportResult<JsonValue> island_area_nm2(double mm2) {
  const double value = mm2 * 1e12;
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  if (!std::isfinite(value) || value < 0 || value >= kLimit) {
    return std::unexpected(
        KicadImportError::invalid_input("zone island area exceeds the supported nm2 range."));
  }
  return JsonValue::integer(static_cast<std::int64_t>(std::round(value)));
}

}  // namespace

ImportResult<std::vector<std::string>> resolve_zone_copper_layers(
    const std::vector<std::string>& names,
    const import_hashmap::TextKeyedMap<pcb::UuidV7>& layers) {
  std::vector<std::string> result;
  const auto add = [&](const std::string& name) -> ImportStatus {
    if (!import_hashmap::get_by_string(layers, name)) {
      return std::unexpected(KicadImportError::invalid_input(
          "zone layer " + kicad::quote_snippet(name) + " is not registered"));
    }
    if (std::find(result.begin(), result.end(), name) == result.end()) result.push_back(name);
    return {};
  };
  for (const std::string& name : names) {
    if (name == "*.Cu") {
      std::vector<std::string> copper = copper_layer_names(layers);
      std::sort(copper.begin(), copper.end(), import_order::text_less);
      for (const std::string& expanded : copper) TARN_TRY_STATUS(add(expanded));
    } else if (name == "F&B.Cu") {
      TARN_TRY_STATUS(add("F.Cu"));
      TARN_TRY_STATUS(add("B.Cu"));
    } else if (!is_copper_name(name)) {
      return std::unexpected(KicadImportError::unsupported_mapping("non-copper zone layer " +
                                                                   kicad::quote_snippet(name)));
    } else {
      TARN_TRY_STATUS(add(name));
    }
  }
  if (result.empty()) {
    return std::unexpected(KicadImportError::invalid_input("zone has no concrete copper layer"));
  }
  return result;
}

ImportResult<JsonValue> pour_policy_object(const kicad::pcb_file::TypedZone& zone) {
  base::JsonObject policy;
  policy.emplace_back("fill_enabled", JsonValue::boolean(zone.fill_enabled));
  policy.emplace_back("hatch_style", JsonValue::string(zone.hatch_style));
  const auto length = [&](const char* name, double millimetres) -> ImportStatus {
    auto value = nm(millimetres);
    if (!value) return std::unexpected(std::move(value).error());
    policy.emplace_back(name, std::move(*value));
    return {};
  };
  TARN_TRY_STATUS(length("hatch_pitch_nm", zone.hatch_pitch));
  policy.emplace_back("priority", JsonValue::integer(zone.priority));
  TARN_TRY_STATUS(length("connect_pads_clearance_nm", zone.connect_pads_clearance));
  TARN_TRY_STATUS(length("min_thickness_nm", zone.min_thickness));
  TARN_TRY_STATUS(length("thermal_gap_nm", zone.thermal_gap));
  TARN_TRY_STATUS(length("thermal_bridge_width_nm", zone.thermal_bridge_width));
  policy.emplace_back("filled_areas_thickness", JsonValue::boolean(zone.filled_areas_thickness));
  if (zone.island_removal_mode) {
    policy.emplace_back("island_removal_mode", JsonValue::integer(*zone.island_removal_mode));
  }
  if (zone.connect_pads_mode) {
    policy.emplace_back("connect_pads_mode", JsonValue::string(*zone.connect_pads_mode));
  }
  if (zone.island_area_min) {
    auto area = island_area_nm2(*zone.island_area_min);
    if (!area) return std::unexpected(std::move(area).error());
    policy.emplace_back("island_area_min_nm2", std::move(*area));
  }
  return JsonValue::object(std::move(policy));
}

ImportResult<JsonValue> zone_layer_properties_to_json(
    const std::vector<kicad::pcb_file::TypedZoneLayerProperty>& properties) {
  base::JsonArray entries;
  entries.reserve(properties.size());
  for (const kicad::pcb_file::TypedZoneLayerProperty& property : properties) {
    auto x = mm_to_nm(property.hatch_position.x);
    if (!x) return std::unexpected(std::move(x).error());
    auto y = mm_to_nm(property.hatch_position.y);
    if (!y) return std::unexpected(std::move(y).error());
    entries.push_back(
        JsonValue::object({{"layer", JsonValue::string(property.layer)},
                           {"hatch_position_nm",
                            JsonValue::array({JsonValue::integer(*x), JsonValue::integer(*y)})}}));
  }
  return JsonValue::array(std::move(entries));
}

ImportResult<ZoneEvidence> build_zone_evidence_object(const kicad::pcb_file::TypedZone& zone,
                                                      std::uint64_t zone_index) {
  base::JsonArray layer_names;
  for (const std::string& name : zone.layers) layer_names.push_back(JsonValue::string(name));
  base::JsonObject metadata;
  metadata.emplace_back("kicad_zone_layers", JsonValue::array(std::move(layer_names)));
  metadata.emplace_back("kicad_zone_layers_plural", JsonValue::boolean(zone.layers_plural));
  metadata.emplace_back("kicad_zone_hatch_style", JsonValue::string(zone.hatch_style));
  auto pitch = nm(zone.hatch_pitch);
  if (!pitch) return std::unexpected(std::move(pitch).error());
  metadata.emplace_back("kicad_zone_hatch_pitch_nm", std::move(*pitch));
  if (zone.uuid) metadata.emplace_back("kicad_zone_uuid", JsonValue::string(*zone.uuid));
  if (zone.name) metadata.emplace_back("kicad_zone_name", JsonValue::string(*zone.name));
  if (!zone.unmodeled_fill_settings.empty()) {
    base::JsonArray settings;
    for (const std::string& s : zone.unmodeled_fill_settings)
      settings.push_back(JsonValue::string(s));
    metadata.emplace_back("kicad_zone_unmodeled_fill_settings",
                          JsonValue::array(std::move(settings)));
  }
  if (zone.placement) {
    static constexpr const char* kSourceTypes[] = {"sheetname", "component_class", "group"};
    metadata.emplace_back(
        "kicad_zone_placement",
        JsonValue::object(
            {{"enabled", JsonValue::boolean(zone.placement->enabled)},
             {"has_enabled", JsonValue::boolean(zone.placement->has_enabled)},
             {"source_type",
              JsonValue::string(kSourceTypes[static_cast<int>(zone.placement->source_type)])},
             {"source", JsonValue::string(zone.placement->source)}}));
  }
  std::optional<JsonValue> properties;
  if (!zone.layer_properties.empty()) {
    auto entries = zone_layer_properties_to_json(zone.layer_properties);
    if (!entries) return std::unexpected(std::move(entries).error());
    properties = std::move(*entries);
  }
  ZoneEvidence evidence;
  evidence.metadata = JsonValue::object(std::move(metadata));
  evidence.native_ctx =
      JsonValue::object({{"source_cad", JsonValue::string("kicad")},
                         {"kind", JsonValue::string("zone")},
                         {"zone_index", JsonValue::unsigned_integer(zone_index)}});
  base::JsonObject kicad;
  if (zone.locked) kicad.emplace_back("locked", JsonValue::boolean(true));
  if (properties) kicad.emplace_back("zone_layer_properties", std::move(*properties));
  if (!kicad.empty()) {
    evidence.passthrough = JsonValue::object({{"kicad", JsonValue::object(std::move(kicad))}});
  }
  return evidence;
}

pcb::JsonMap evidence_map_into_object(JsonValue object) {
  if (!object.is_object()) {
    std::fputs("literal evidence object\n", stderr);
    std::abort();
  }
  pcb::JsonMap map;
  for (auto& [name, value] : object.as_object()) map.insert_or_assign(name, std::move(value));
  return map;
}

}  // namespace kicad_import::zones
