#pragma once

#include <cstdint>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/cursor.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/document.hpp"

namespace kicad {

// The two general settings the plotter uses: the file version (20260206 without a version
// form) and the board's pad-to-mask clearance (0 when absent).
struct PlotGeneralSettings {
  std::int64_t version = 20260206;
  double pad_to_mask_clearance = 0;
};

pcb::Read<PlotGeneralSettings> read_plot_general_settings(const TypedPcbDocument& document);

}  // namespace kicad
