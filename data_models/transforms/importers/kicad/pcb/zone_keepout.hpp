#pragma once

#include <cstdint>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/zone.hpp"
#include "data_models/model_ops/pcb/authoring/context.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_error.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_json.hpp"

namespace kicad_import::zone_keepout {

// One board keepout from a zone with a keepout stanza: its "not_allowed" restrictions as
// restricted targets, its concrete copper layers as scope, its outline as area and its evidence.
// An active or undecided placement rule and cached fills are refused.
ImportStatus import_keepouts(pcb::authoring::PcbBoardBuilder& board,
                             const kicad::pcb_file::TypedZone& zone, std::uint64_t zone_index,
                             const import_hashmap::TextKeyedMap<pcb::UuidV7>& layers);

}  // namespace kicad_import::zone_keepout
