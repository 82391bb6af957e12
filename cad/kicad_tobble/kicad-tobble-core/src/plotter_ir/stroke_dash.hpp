#pragma once

#include <cstdint>
#include <vector>
#include "data_models/model_ops/geom/geom_types.hpp"

#include "cad/kicad_tobble/kicad-tobble-core/src/plotter_ir/plot_units.hpp"

// Dashed and dotted strokes drawn as their visible pieces.
namespace kicad {

enum class PlotStrokeType : std::uint8_t { Default, Solid, Dash, Dot, DashDot, DashDotDot };

// One drawn piece of a patterned stroke, in walking order, integer nanometres.
struct StrokePiece {
  std::int64_t x0 = 0;
  std::int64_t y0 = 0;
  std::int64_t x1 = 0;
  std::int64_t y1 = 0;

  friend bool operator==(const StrokePiece&, const StrokePiece&) = default;
};

// Element lengths along the centre line, drawn and gap alternating, starting drawn.
PlotResult<std::vector<double>> stroke_dash_pattern(PlotStrokeType type, std::int64_t width_nm);

// At most `budget` pieces are ever returned; one more fails.
PlotResult<std::vector<StrokePiece>> decompose_patterned_segment(std::int64_t x0, std::int64_t y0,
                                                                 std::int64_t x1, std::int64_t y1,
                                                                 std::int64_t width_nm,
                                                                 PlotStrokeType type,
                                                                 std::uint64_t budget);

// The arc runs from `start` through `mid` to `end`.
PlotResult<std::vector<StrokePiece>> decompose_patterned_arc(
    geom::KernelPoint start, geom::KernelPoint mid, geom::KernelPoint end, std::int64_t width_nm,
    PlotStrokeType type, std::uint64_t budget);

// Appends the chord of the circle between two angles (radians).
PlotResult<void> push_arc_chord(std::vector<StrokePiece>& pieces, double cx, double cy,
                                double radius, double from, double to, std::uint64_t budget);

}  // namespace kicad
