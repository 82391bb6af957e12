#pragma once

// Arcs authored by their endpoints, turned into centre form. Results are doubles in radians,
// counter-clockwise positive in the Y-up plane; the centre is given as an offset from the start
// point so that its precision does not depend on the arc's distance from the origin.

#include <cstdint>

#include "base/result.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

namespace geom::semantic {

struct ResolvedEndpointRadiusArc {
  double center_offset_x = 0.0;
  double center_offset_y = 0.0;
  double sweep = 0.0;
};

struct ResolvedEllipticalArc {
  double center_offset_x = 0.0;
  double center_offset_y = 0.0;
  double radius_x = 0.0;  // enlarged when the authored radii cannot span the chord
  double radius_y = 0.0;
  double rotation = 0.0;  // radians
  double start_angle = 0.0;
  double sweep = 0.0;
};

// Exact admissibility of an endpoint/radius arc: positive radius, non-zero chord no longer than
// the diameter, and a semicircle never marked major.
base::Status check_endpoint_radius_arc(const KernelPoint& start, const KernelPoint& end,
                                       std::int64_t radius, bool major_arc);

base::Result<ResolvedEndpointRadiusArc> resolve_endpoint_radius_arc(const KernelPoint& start,
                                                                    const KernelPoint& end,
                                                                    std::int64_t radius,
                                                                    bool clockwise, bool major_arc);

// Endpoint-to-centre conversion of an elliptical arc with radius correction. The radii must be
// positive and the rotation finite in [0, 360); callers check those first.
base::Result<ResolvedEllipticalArc> resolve_endpoint_elliptical_arc(
    const KernelPoint& start, const KernelPoint& end, std::int64_t radius_x, std::int64_t radius_y,
    double rotation_degrees, bool clockwise, bool major_arc);

// Curve flattening knows the elliptical resolution by this name.
inline base::Result<ResolvedEllipticalArc> resolve_elliptical_arc(
    const KernelPoint& start, const KernelPoint& end, std::int64_t radius_x, std::int64_t radius_y,
    double rotation_degrees, bool clockwise, bool major_arc) {
  return resolve_endpoint_elliptical_arc(start, end, radius_x, radius_y, rotation_degrees,
                                         clockwise, major_arc);
}

// A major arc sweeps more than π: 2π − θ, raised to the next double above π when rounding left
// it at or below π.
double major_sweep(double minor_sweep);

}  // namespace geom::semantic
