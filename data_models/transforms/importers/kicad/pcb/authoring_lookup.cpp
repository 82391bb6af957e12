#include "data_models/transforms/importers/kicad/pcb/authoring_lookup.hpp"

#include <utility>

#include "data_models/model_ops/pcb/authoring/context.hpp"

namespace kicad_import::authoring {

std::expected<pcb::UuidV7, BoardAuthoringError> registered_copper_layer_ref(
    const std::optional<std::vector<pcb::PcbLayerDefinition>>& registry,
    std::string_view layer_key) {
  if (registry) {
    for (const pcb::PcbLayerDefinition& layer : *registry) {
      if (layer.layer_key.text() == layer_key && pcb::authoring::layer_counts_as_copper(layer)) {
        return layer.id;
      }
    }
  }
  return std::unexpected(
      BoardAuthoringError::refused("board authoring requires registered top and bottom copper"));
}

}  // namespace kicad_import::authoring

namespace kicad_import::land_presence {

std::string snapshot_owner_error(std::shared_ptr<pcb::PcbBoard> snapshot) {
  snapshot.reset();
  return "land-presence snapshot retained an unexpected board owner";
}

}  // namespace kicad_import::land_presence
