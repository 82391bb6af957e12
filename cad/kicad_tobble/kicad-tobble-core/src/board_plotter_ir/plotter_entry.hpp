#pragma once

#include "cad/kicad_tobble/kicad-tobble-core/pcb/document.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/board_plotter_ir.hpp"

namespace kicad {

// The source families the plotter needs the document to have been read with.
inline constexpr PcbSourceFamilies kPlotterRequiredFamilies = 0xdabd;

// The board plotter IR of a typed board document, or the first error. The IR borrows the
// document's source text.
PlotResult<BoardPlotterIr> build_board_plotter_ir(const TypedPcbDocument& document,
                                                  const BoardPlotterLimits& limits);

}  // namespace kicad
