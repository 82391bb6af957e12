#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <utility>
#include "data_models/model_ops/geom/geom_types.hpp"

#include "cad/kicad_tobble/kicad-tobble-core/source_error.hpp"

// Arc arithmetic of KiCad board arcs, reproducing how the source program holds an arc given
// by three points: its integer centre, winding, end points, radius and angles (degrees).
namespace kicad {

struct PcbShapeArc {
  geom::KernelPoint start;
  geom::KernelPoint mid;
  geom::KernelPoint end;
  geom::KernelPoint centre;
  std::int64_t radius = 1;
  double start_angle = 0;
  double end_angle = 0;
  double sweep = 0;
  bool ends_swapped = false;
};

struct EffectivePcbArc {
  geom::KernelPoint start;
  geom::KernelPoint mid;
  geom::KernelPoint end;
  geom::KernelPoint centre;
  double radius = 0;
  double start_angle = 0;
  double sweep = 0;
};

template <class T>
using ArcResult = std::expected<T, KicadSourceError>;

std::array<ArcResult<geom::KernelPoint>, 3> to_source_integer_points(geom::FloatPoint2D start,
                                                                     geom::FloatPoint2D mid,
                                                                     geom::FloatPoint2D end);
ArcResult<std::array<geom::KernelPoint, 3>> source_integer_arc_points(geom::FloatPoint2D start,
                                                                      geom::FloatPoint2D mid,
                                                                      geom::FloatPoint2D end);
ArcResult<geom::FloatPoint2D> effective_arc_centre(geom::KernelPoint start, geom::KernelPoint mid,
                                                   geom::KernelPoint end);
ArcResult<geom::KernelPoint> arc_mid_from_ends(geom::KernelPoint start, geom::KernelPoint end,
                                               geom::KernelPoint centre);
ArcResult<std::pair<double, double>> arc_angles_from_ends(geom::KernelPoint start,
                                                          geom::KernelPoint end,
                                                          geom::KernelPoint centre);
ArcResult<PcbShapeArc> compute_pcb_shape_arc(geom::FloatPoint2D start, geom::FloatPoint2D mid,
                                             geom::FloatPoint2D end);
ArcResult<EffectivePcbArc> effective_pcb_arc_orientation(geom::FloatPoint2D start,
                                                         geom::FloatPoint2D mid,
                                                         geom::FloatPoint2D end);

// The angle of an integer vector in degrees, exact on the axes and diagonals.
double exact_vector_angle(std::int64_t dx, std::int64_t dy);

}  // namespace kicad
