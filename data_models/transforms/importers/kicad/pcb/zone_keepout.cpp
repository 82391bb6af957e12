#include "data_models/transforms/importers/kicad/pcb/zone_keepout.hpp"

#include <string>
#include <utility>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/source_error.hpp"
#include "data_models/model_ops/pcb/authoring/keepouts.hpp"
#include "data_models/transforms/importers/kicad/pcb/zone_evidence.hpp"
#include "data_models/transforms/importers/kicad/pcb/zone_outline.hpp"

namespace kicad_import::zone_keepout {

ImportStatus import_keepouts(pcb::authoring::PcbBoardBuilder& board,
                             const kicad::pcb_file::TypedZone& zone, std::uint64_t zone_index,
                             const import_hashmap::TextKeyedMap<pcb::UuidV7>& layers) {
  const std::string prefix = "keepout zone " + std::to_string(zone_index) + ": ";
  if (zone.placement && !(zone.placement->has_enabled && !zone.placement->enabled)) {
    return std::unexpected(KicadImportError::unsupported_mapping(
        prefix + "active or ambiguous placement stanza is not ordinary obstruction"));
  }
  if (!zone.filled_polygons.empty()) {
    return std::unexpected(KicadImportError::unsupported_mapping(
        prefix + "keepout has unexpected cached copper fills"));
  }
  const kicad::pcb_file::TypedZoneKeepout& keepout = *zone.keepout;
  using T = pcb::PcbKeepoutTarget;
  const struct {
    const char* name;
    const std::string* value;
    std::vector<T> targets;
  } rows[] = {{"tracks", &keepout.tracks, {T::path, T::arc}},
              {"vias", &keepout.vias, {T::via}},
              {"pads", &keepout.pads, {T::pad}},
              {"copperpour", &keepout.copperpour, {T::pour}},
              {"footprints", &keepout.footprints, {T::component}}};
  std::vector<T> targets;
  for (const auto& row : rows) {
    if (*row.value == "allowed") continue;
    if (*row.value != "not_allowed") {
      return std::unexpected(KicadImportError::unsupported_mapping(
          prefix + "unknown " + row.name + " restriction " + kicad::quote_snippet(*row.value)));
    }
    targets.insert(targets.end(), row.targets.begin(), row.targets.end());
  }
  auto scope = zones::resolve_zone_copper_layers(zone.layers, layers);
  if (!scope) return std::unexpected(std::move(scope).error());
  auto outline = zone_outline::checked_zone_outline(zone);
  if (!outline) {
    return std::unexpected(KicadImportError::located(
        "keepout zone " + std::to_string(zone_index) + " (" + debug_optional(zone.uuid) + ")",
        std::move(outline).error()));
  }
  std::vector<pcb::UuidV7> layer_refs;
  layer_refs.reserve(scope->size());
  for (const std::string& name : *scope) {
    layer_refs.push_back(*import_hashmap::get_by_string(layers, name));
  }
  auto evidence = zones::build_zone_evidence_object(zone, zone_index);
  if (!evidence) return std::unexpected(std::move(evidence).error());
  pcb::authoring::BoardKeepoutRequest request;
  request.geom = geom::GeomArea2D(std::move(*outline));
  request.restricted_targets = std::move(targets);
  request.layer_refs = std::move(layer_refs);
  request.metadata = zones::evidence_map_into_object(std::move(evidence->metadata));
  request.native_ctx = zones::evidence_map_into_object(std::move(evidence->native_ctx));
  if (evidence->passthrough) {
    request.passthrough = zones::evidence_map_into_object(std::move(*evidence->passthrough));
  }
  auto added = pcb::authoring::add_board_keepout(board, std::move(request));
  if (!added) return std::unexpected(KicadImportError::authoring(std::move(added).error()));
  return {};
}

}  // namespace kicad_import::zone_keepout
