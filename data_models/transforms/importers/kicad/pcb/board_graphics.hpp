#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/board_plotter_ir.hpp"
#include "data_models/model_ops/pcb/authoring/context.hpp"
#include "data_models/transforms/importers/kicad/pcb/item_nets.hpp"
#include "data_models/transforms/importers/pcb_support/import_diagnostics.hpp"

namespace kicad_import::pad_import {

// The board's own graphics (lines, rectangles, arcs, circles, polygons): cosmetic ones become
// board graphics with their evidence, copper ones copper paths and regions with their nets. A
// degenerate or self-touching filled cosmetic polygon is left out with a diagnostic. Returns the
// number of records made; the diagnostics are appended after the last graphic.
ImportResult<std::uint64_t> import_board_graphics(
    pcb::authoring::PcbBoardBuilder& board, const kicad::TypedPcbDocument& document,
    std::span<const kicad::BoardGraphicPlot> plotted,
    const import_hashmap::TextKeyedMap<pcb::UuidV7>& layers, const NetMaps& nets,
    std::vector<pcb::PcbImportDiagnostic>& diagnostics);

}  // namespace kicad_import::pad_import
