#pragma once

#include "cad/kicad_tobble/kicad-tobble-core/pcb/scalars.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_error.hpp"

// KiCad arcs given by start, mid and end (millimetres, Y down) as exact canonical arcs in integer
// nanometres (Y up). Rounding the centre and radius moves the arc; an arc is kept only when the
// move stays within 10 nm, else it is refused.
namespace kicad_import {

inline constexpr double kArcToleranceNm = 10.0;

struct ThreePointCircle {
  geom::KernelPoint start;
  geom::KernelPoint end;
  geom::KernelPoint center;
  double exact_center_x = 0;  // nanometres, Y up, before rounding
  double exact_center_y = 0;
  geom::FloatPoint2D start_vector;  // point minus exact centre, millimetres, Y up
  geom::FloatPoint2D mid_vector;
  geom::FloatPoint2D end_vector;
  std::int64_t radius = 0;
  double exact_radius = 0;  // nanometres
  bool counter_clockwise = false;
  bool major = false;
};

// The circle through the three points; "source arc points are collinear or nonfinite" or the range
// error.
ImportResult<ThreePointCircle> three_point_circle(const geom::FloatPoint2D& start,
                                                  const geom::FloatPoint2D& mid,
                                                  const geom::FloatPoint2D& end);

// A routed copper arc as a centre-parametric arc.
ImportResult<geom::GeomArc2D> routed_arc_from_three_points(const geom::FloatPoint2D& start,
                                                           const geom::FloatPoint2D& mid,
                                                           const geom::FloatPoint2D& end);

// A graphic or outline arc as a path: one centre-authored arc, else one radius-authored arc, else
// two radius-authored halves split at the mid point.
ImportResult<geom::GeomPath2D> graphic_arc_path_from_three_points(const geom::FloatPoint2D& start,
                                                                  const geom::FloatPoint2D& mid,
                                                                  const geom::FloatPoint2D& end);

}  // namespace kicad_import
