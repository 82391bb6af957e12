#pragma once

#include "data_models/model_ops/pcb/authoring/context.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_error.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_json.hpp"
#include "data_models/transforms/importers/kicad/pcb/source_facts.hpp"

namespace kicad_import::pad_import {

// Every dimension object of the board (aligned, orthogonal, center, leader) as a board dimension
// on its layer: witness points, measured and displayed values, text placement and style values in
// nanometres with Y up. Nothing happens unless dimensions were read.
ImportStatus import_dimensions(pcb::authoring::PcbBoardBuilder& board,
                               const kicad::TypedPcbDocument& document,
                               const import_hashmap::TextKeyedMap<pcb::UuidV7>& layers);

}  // namespace kicad_import::pad_import
