#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_error.hpp"

namespace kicad_import::authoring {

// The id of the first layer definition, in registry order, whose key is `layer_key` (byte for
// byte) and whose family is copper; an absent registry or no such definition is the authoring
// error "board authoring requires registered top and bottom copper".
std::expected<pcb::UuidV7, BoardAuthoringError> registered_copper_layer_ref(
    const std::optional<std::vector<pcb::PcbLayerDefinition>>& registry,
    std::string_view layer_key);

}  // namespace kicad_import::authoring

namespace kicad_import::land_presence {

// Gives up this holder's share of a board that a query snapshot still shares with another owner,
// and gives the text the final stage fails with.
std::string snapshot_owner_error(std::shared_ptr<pcb::PcbBoard> snapshot);

}  // namespace kicad_import::land_presence
