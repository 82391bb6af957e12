#include "data_models/transforms/importers/kicad/pcb/source_arcs.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

#include <cmath>

#include "base/result.hpp"

#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/pcb_arc.hpp"

namespace kicad_import {

namespace {

using geom::KernelPoint;

bool collinear(const geom::KernelPoint& start, const geom::KernelPoint& mid,
               const geom::KernelPoint& end) {
  if (start == end) return false;
  const __int128 lhs =
      (static_cast<__int128>(mid.y) - end.y) * (static_cast<__int128>(start.x) - mid.x);
  const __int128 rhs =
      (static_cast<__int128>(mid.x) - end.x) * (static_cast<__int128>(start.y) - mid.y);
  return lhs == rhs;
}

ImportStatus require_not_collinear(const geom::KernelPoint& start, const geom::KernelPoint& mid,
                                   const geom::KernelPoint& end) {
  if (!collinear(start, mid, end)) return {};
  return std::unexpected(
      KicadImportError::invalid_input("source arc points are collinear at PCB-IU precision"));
}

// Centre, start angle and sweep of the source frame into the canonical one.
geom::GeomArc2D canonical_arc(const geom::KernelPoint& centre, double start_angle, double sweep,
                              std::int64_t radius, bool mirror) {
  double t = mirror ? std::fmod(start_angle + 180, 360) : std::fmod(-start_angle, 360);
  if (t < 0) t += 360;
  return geom::GeomArc2D{.center = {mirror ? -centre.x : centre.x, -centre.y},
                         .rx = radius,
                         .ry = radius,
                         .start_angle = t,
                         .sweep_angle = mirror ? sweep : -sweep,
                         .x_rot = 0};
}

}  // namespace

ImportResult<geom::GeomArc2D> three_point_arc_from_source(const geom::FloatPoint2D& start,
                                                          const geom::FloatPoint2D& mid,
                                                          const geom::FloatPoint2D& end,
                                                          bool mirror) {
  auto effective = kicad::effective_pcb_arc_orientation(start, mid, end);
  if (!effective) return std::unexpected(KicadImportError::from_source_error(effective.error()));
  TARN_TRY_STATUS(require_not_collinear(effective->start, effective->mid, effective->end));
  const double rounded = std::isnan(effective->radius) ? 0 : std::round(effective->radius);
  const double sweep = effective->sweep;
  if (!(rounded > 0) || sweep == 0 || std::fabs(sweep) > 360) {
    return std::unexpected(
        KicadImportError::invalid_input("source three-point arc has a collapsed angular span"));
  }
  return canonical_arc(effective->centre, effective->start_angle, sweep,
                       static_cast<std::int64_t>(rounded), mirror);
}

ImportResult<geom::GeomArc2D> pcb_owner_arc_from_source(const geom::FloatPoint2D& start,
                                                        const geom::FloatPoint2D& mid,
                                                        const geom::FloatPoint2D& end,
                                                        bool mirror) {
  auto points = kicad::source_integer_arc_points(start, mid, end);
  if (!points) return std::unexpected(KicadImportError::from_source_error(points.error()));
  TARN_TRY_STATUS(require_not_collinear((*points)[0], (*points)[1], (*points)[2]));
  auto shape = kicad::compute_pcb_shape_arc(start, mid, end);
  if (!shape) return std::unexpected(KicadImportError::from_source_error(shape.error()));
  if (!(shape->sweep > 0 && shape->sweep <= 360) || shape->radius <= 0) {
    return std::unexpected(
        KicadImportError::invalid_input("source PCB-owner arc has a collapsed angular span"));
  }
  return canonical_arc(shape->centre, shape->start_angle, shape->sweep, shape->radius, mirror);
}

}  // namespace kicad_import
