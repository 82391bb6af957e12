#pragma once

#include <cstdint>
#include <vector>
#include "data_models/model_ops/geom/geom_types.hpp"

#include "cad/kicad_tobble/kicad-tobble-core/src/plotter_ir/plot_units.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/plotter_ir/stroke_dash.hpp"

// Floating-point point lists turned into integer nanometres of the plotter.
namespace kicad {

using ContourF = std::vector<geom::FloatPoint2D>;
using Contour = std::vector<geom::KernelPoint>;

// Position and orientation of a footprint (nanometres, degrees).
struct PlotPlacement {
  std::int64_t x = 0;
  std::int64_t y = 0;
  double angle = 0;
};

// Millimetre contours of one polygon; contours of fewer than 3 points are dropped.
PlotResult<std::vector<Contour>> polygons_mm_to_nm(std::vector<ContourF> contours);
// As above, each point first taken into the placement's frame and rotated by its angle.
PlotResult<std::vector<Contour>> polygons_mm_to_placed_nm(std::vector<ContourF> contours,
                                                          const PlotPlacement& placement);
// Nanometre points held as doubles; none is dropped.
PlotResult<Contour> points_nm_to_integer(std::vector<geom::FloatPoint2D> points);

}  // namespace kicad
