#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/cursor.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/graphic.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/scalars.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/board_plotter_ir.hpp"

// Board-level graphics: which typed "gr_" records the plotter keeps, and the pass that draws
// patterned lines and arcs as their pieces.
namespace kicad {

// The board reader's typed graphic record.
using BoardGraphicRecord = pcb_file::KicadPcbGraphic;

// True for a text, and for a line or arc whose stroke type word is present and neither
// "default" nor "solid".
bool board_graphic_is_plotted(const BoardGraphicRecord& record);

PlotResult<std::pair<std::int64_t, PlotStrokeType>> read_board_graphic_stroke(
    std::string_view source, std::uint64_t start, std::uint64_t end,
    const BoardPlotterLimits& limits);

PlotResult<std::vector<PlottedItem>> plot_board_graphics(std::string_view source,
                                                         std::vector<BoardGraphicRecord> records,
                                                         BoardPlotterBudget& budget,
                                                         const BoardPlotterLimits& limits);

}  // namespace kicad
