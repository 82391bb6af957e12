#include "data_models/transforms/importers/kicad/pcb/affected_vias.hpp"

#include <set>

#include "cad/kicad_tobble/kicad-tobble-core/unicode_space.hpp"

namespace kicad_import::pad_import {

namespace {

bool is_affected(const kicad::pcb::TypedVia& via) {
  return via.remove_unused_layers == true || via.start_end_only == true ||
         via.keep_end_layers.has_value() || via.zone_layer_connections.has_value();
}

}  // namespace

ImportStatus check_flash_layers(std::span<const std::string> names) {
  for (const std::string& name : names) {
    if (name.size() <= 2 || !name.ends_with(".Cu") || name == "F&B.Cu" || name == "*.Cu") {
      return std::unexpected(
          KicadImportError::unsupported_mapping("Source flash facts require exact copper layers"));
    }
  }
  std::set<std::string_view> seen;
  for (const std::string& name : names) {
    if (!seen.insert(name).second) {
      return std::unexpected(
          KicadImportError::invalid_input("Source flash facts repeat a copper layer"));
    }
  }
  return {};
}

ImportResult<AffectedLayers> map_affected_source_vias(std::span<const kicad::ViaLayerSet> facts,
                                                      std::span<const kicad::pcb::TypedVia> vias) {
  std::map<std::string, const kicad::pcb::TypedVia*> affected;
  for (const kicad::pcb::TypedVia& via : vias) {
    if (!is_affected(via)) continue;
    if (!via.uuid || kicad::trim_unicode_whitespace(*via.uuid).empty()) {
      return std::unexpected(KicadImportError::unsupported_mapping(
          "source-resolved via land presence requires the affected via's UUID"));
    }
    if (!affected.emplace(*via.uuid, &via).second) {
      return std::unexpected(KicadImportError::invalid_input("duplicate affected source via UUID"));
    }
  }
  AffectedLayers result;
  if (affected.empty()) return result;
  for (const kicad::ViaLayerSet& fact : facts) {
    if (!fact.via_uuid) continue;
    const auto found = affected.find(*fact.via_uuid);
    if (found == affected.end()) continue;
    const kicad::pcb::TypedVia& via = *found->second;
    if (fact.source_span_start != via.span.start || fact.source_span_end != via.span.end) {
      return std::unexpected(
          KicadImportError::invalid_input("source via fact differs from its actual range"));
    }
    TARN_TRY_STATUS(check_flash_layers(fact.layers));
    if (!result.emplace(*fact.via_uuid, fact.layers).second) {
      return std::unexpected(
          KicadImportError::invalid_input("source facts repeat an affected via"));
    }
  }
  for (const auto& [uuid, via] : affected) {
    if (!result.contains(uuid)) {
      return std::unexpected(KicadImportError::unsupported_mapping(
          "source facts supplied no resolved via record for affected via " + uuid));
    }
  }
  return result;
}

}  // namespace kicad_import::pad_import
