#pragma once

#include "cad/kicad_tobble/kicad-tobble-core/pcb/limits.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/plotter_budget.hpp"

namespace kicad {

// The board read limits under which the plotter re-reads forms, from its own limits.
PcbReadLimits derive_plotter_read_limits(const BoardPlotterLimits& limits);

}  // namespace kicad
