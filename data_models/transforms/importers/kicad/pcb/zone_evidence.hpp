#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/json_value.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/zone.hpp"
#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_error.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_json.hpp"

// What a canonical pour or keepout carries of a KiCad zone: its concrete copper layers, its pour
// policy and its evidence.
namespace kicad_import::zones {

// The zone's layer names as registered copper layer names, unique, in first-seen order: "*.Cu"
// expands to every registered copper name in byte order, "F&B.Cu" to "F.Cu" then "B.Cu".
ImportResult<std::vector<std::string>> resolve_zone_copper_layers(
    const std::vector<std::string>& names, const import_hashmap::TextKeyedMap<pcb::UuidV7>& layers);

// The pour policy: fill flag, hatch, priority, clearances and thicknesses in nanometres, then the
// island removal mode, pad connection mode and island area when the zone gives them.
ImportResult<base::JsonValue> pour_policy_object(const kicad::pcb_file::TypedZone& zone);

struct ZoneEvidence {
  base::JsonValue metadata;
  base::JsonValue native_ctx;
  std::optional<base::JsonValue> passthrough;
};

// The zone's settings the canonical model does not model, where it came from, and its lock and
// per-layer hatch positions.
ImportResult<ZoneEvidence> build_zone_evidence_object(const kicad::pcb_file::TypedZone& zone,
                                                      std::uint64_t zone_index);

// The members of an evidence object as a record's map; a later member of a name replaces an
// earlier one. Only ever given objects: anything else stops the program ("literal evidence
// object").
pcb::JsonMap evidence_map_into_object(base::JsonValue object);

// One object per layer-properties entry: "layer" and "hatch_position_nm" ([x, y] in nanometres,
// Y as written).
ImportResult<base::JsonValue> zone_layer_properties_to_json(
    const std::vector<kicad::pcb_file::TypedZoneLayerProperty>& properties);

}  // namespace kicad_import::zones
