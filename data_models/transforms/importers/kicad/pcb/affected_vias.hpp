#pragma once

#include <map>
#include <span>
#include <string>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/via.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/board_plotter_ir.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_error.hpp"

// The vias whose copper lands depend on a source decision (unused-layer removal, end layers only,
// per-layer zone connections): the copper layers on which the board plotter flashes each one's
// land.
namespace kicad_import::pad_import {

// Source UUID, exactly as written, to the flash copper layer names of the via's fact, in the
// fact's order; ordered by the UUID's bytes.
using AffectedLayers = std::map<std::string, std::vector<std::string>>;

// Every name a concrete copper layer ("Source flash facts require exact copper layers", an
// unsupported mapping) and none repeated ("Source flash facts repeat a copper layer").
ImportStatus check_flash_layers(std::span<const std::string> names);

// The affected vias of the board (in source order) mapped through the plotter's via facts. Each
// needs a nonblank UUID and exactly one fact whose range is its form's.
ImportResult<AffectedLayers> map_affected_source_vias(std::span<const kicad::ViaLayerSet> facts,
                                                      std::span<const kicad::pcb::TypedVia> vias);

}  // namespace kicad_import::pad_import
