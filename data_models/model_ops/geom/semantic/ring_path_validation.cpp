#include "data_models/model_ops/geom/semantic/ring_path_validation.hpp"

#include <cmath>

#include <gmpxx.h>

#include "data_models/model_ops/geom/exact_cross_product.hpp"
#include "data_models/model_ops/geom/int128_mpz.hpp"
#include "data_models/model_ops/geom/semantic/endpoint_arcs.hpp"

namespace geom::semantic {
namespace {

mpz_class squared_distance(const KernelPoint& a, const KernelPoint& b) {
  const mpz_class dx = mpz_from_int128(static_cast<__int128>(a.x) - b.x);
  const mpz_class dy = mpz_from_int128(static_cast<__int128>(a.y) - b.y);
  return dx * dx + dy * dy;
}

base::Status check_circular_arc(const KernelPoint& start, const KernelPoint& end,
                                const GeomPathSegmentCircularArc& arc) {
  if (squared_distance(start, arc.center) != squared_distance(end, arc.center)) {
    return base::fail("center-authored circular arc endpoints must have exactly equal radii");
  }
  // A counter-clockwise arc is major when the end lies clockwise of the start about the
  // centre, and the other way round; a half circle is never major.
  const bool major = exact_orientation_test(start, end, arc.center, is_clockwise(arc.direction));
  if (major != arc.major_arc) {
    return base::fail(
        "center-authored circular arc major_arc contradicts its endpoints and direction");
  }
  return base::ok();
}

base::Status check_elliptical_arc(const KernelPoint& start, const KernelPoint& end,
                                  const GeomPathSegmentEllipticalArc& arc) {
  if (arc.rx < 1) return base::fail("elliptical-arc x radius must be positive");
  if (arc.ry < 1) return base::fail("elliptical-arc y radius must be positive");
  if (!std::isfinite(arc.x_rot)) return base::fail("elliptical-arc axis rotation must be finite");
  if (!(arc.x_rot >= 0.0 && arc.x_rot < 360.0)) {
    return base::fail("elliptical-arc axis rotation must be in [0, 360)");
  }
  auto resolved = resolve_endpoint_elliptical_arc(start, end, arc.rx, arc.ry, arc.x_rot,
                                                  is_clockwise(arc.direction), arc.major_arc);
  if (!resolved) return base::fail(std::move(resolved).error());
  return base::ok();
}

base::Status check_segment(const KernelPoint& start, const KernelPoint& end,
                           const GeomPathSegment2D& segment) {
  if (start == end) return base::fail("segment endpoints must be distinct");
  if (const auto* arc = std::get_if<GeomPathSegmentCircularArc>(&segment)) {
    return check_circular_arc(start, end, *arc);
  }
  if (const auto* arc = std::get_if<GeomPathSegmentCircularArcByRadius>(&segment)) {
    TARN_TRY_STATUS(check_endpoint_radius_arc(start, end, arc->radius, arc->major_arc));
    auto resolved = resolve_endpoint_radius_arc(start, end, arc->radius,
                                                is_clockwise(arc->direction), arc->major_arc);
    if (!resolved) return base::fail(std::move(resolved).error());
    return base::ok();
  }
  if (const auto* arc = std::get_if<GeomPathSegmentEllipticalArc>(&segment)) {
    return check_elliptical_arc(start, end, *arc);
  }
  if (const auto* bezier = std::get_if<GeomPathSegmentBezier>(&segment)) {
    const auto count = bezier->control_points.size();
    if (count != 1 && count != 2) {
      return base::fail("bezier requires one quadratic or two cubic control points");
    }
  }
  return base::ok();
}

}  // namespace

base::Status validate_ring_or_path(std::span<const KernelPoint> points,
                                   std::span<const GeomPathSegment2D> segs, bool closed) {
  if (points.size() < 2) {
    return base::fail(closed ? "ring requires at least two points"
                             : "path requires at least two points");
  }
  if (closed && segs.size() != points.size()) {
    return base::fail("ring segment count must equal point count");
  }
  if (!closed && segs.size() != points.size() - 1) {
    return base::fail("path segment count must equal point count minus one");
  }
  for (std::size_t i = 0; i < segs.size(); ++i) {
    const KernelPoint& start = points[i];
    const KernelPoint& end = points[(i + 1) % points.size()];
    TARN_TRY_STATUS(check_segment(start, end, segs[i]));
  }
  return base::ok();
}

}  // namespace geom::semantic
