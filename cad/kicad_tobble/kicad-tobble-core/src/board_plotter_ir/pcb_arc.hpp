#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <utility>

#include "cad/kicad_tobble/kicad-tobble-core/source_error.hpp"

// Arc arithmetic of KiCad board arcs, reproducing how the source program holds an arc given
// by three points: its integer centre, winding, end points, radius and angles (degrees).
namespace kicad {

struct ArcPointMm {
  double x = 0;
  double y = 0;
};

struct SourcePoint {
  std::int64_t x = 0;
  std::int64_t y = 0;

  friend bool operator==(const SourcePoint&, const SourcePoint&) = default;
};

struct ArcCentre {
  double x = 0;
  double y = 0;
};

struct PcbShapeArc {
  SourcePoint start;
  SourcePoint mid;
  SourcePoint end;
  SourcePoint centre;
  std::int64_t radius = 1;
  double start_angle = 0;
  double end_angle = 0;
  double sweep = 0;
  bool ends_swapped = false;
};

struct EffectivePcbArc {
  SourcePoint start;
  SourcePoint mid;
  SourcePoint end;
  SourcePoint centre;
  double radius = 0;
  double start_angle = 0;
  double sweep = 0;
};

template <class T>
using ArcResult = std::expected<T, KicadSourceError>;

std::array<ArcResult<SourcePoint>, 3> to_source_integer_points(ArcPointMm start, ArcPointMm mid,
                                                               ArcPointMm end);
ArcResult<std::array<SourcePoint, 3>> source_integer_arc_points(ArcPointMm start, ArcPointMm mid,
                                                                ArcPointMm end);
ArcResult<ArcCentre> effective_arc_centre(SourcePoint start, SourcePoint mid, SourcePoint end);
ArcResult<SourcePoint> arc_mid_from_ends(SourcePoint start, SourcePoint end, SourcePoint centre);
ArcResult<std::pair<double, double>> arc_angles_from_ends(SourcePoint start, SourcePoint end,
                                                          SourcePoint centre);
ArcResult<PcbShapeArc> compute_pcb_shape_arc(ArcPointMm start, ArcPointMm mid, ArcPointMm end);
ArcResult<EffectivePcbArc> effective_pcb_arc_orientation(ArcPointMm start, ArcPointMm mid,
                                                         ArcPointMm end);

// The angle of an integer vector in degrees, exact on the axes and diagonals.
double exact_vector_angle(std::int64_t dx, std::int64_t dy);

}  // namespace kicad
