#pragma once

#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/document.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/board_plotter_ir.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/copper_connectivity.hpp"

// The copper layers that pads and vias keep, for the import to drop copper on unused layers.
namespace kicad {

PlotResult<std::vector<PadLayerSet>> plot_pad_layer_sets(const TypedPcbDocument& document,
                                                         const CopperConnectivityIndex& index,
                                                         const BoardPlotterLimits& limits,
                                                         BoardPlotterBudget& budget);

PlotResult<std::vector<ViaLayerSet>> plot_via_layer_sets(const TypedPcbDocument& document,
                                                         const CopperConnectivityIndex& index,
                                                         BoardPlotterBudget& budget);

}  // namespace kicad
