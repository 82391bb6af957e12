#include "data_models/model_ops/geom/semantic/validate_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "data_models/model_ops/geom/semantic/endpoint_arcs.hpp"
#include "data_models/model_ops/geom/semantic/ring_area.hpp"
#include "data_models/model_ops/geom/semantic/ring_path_validation.hpp"

namespace geom::semantic {
namespace {

base::Status labelled(std::string_view label, std::string_view suffix) {
  std::string message(label);
  message += suffix;
  return base::fail(std::move(message));
}

std::uint64_t magnitude(std::int64_t value) {
  return value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                   : static_cast<std::uint64_t>(value);
}

base::Status check(const GeomAnnulus2D& a) {
  TARN_TRY_STATUS(require_nonnegative(a.inner_radius, "annulus inner radius"));
  TARN_TRY_STATUS(require_positive(a.outer_radius, "annulus outer radius"));
  if (a.inner_radius >= a.outer_radius) {
    return base::fail("annulus outer radius must exceed inner radius");
  }
  return base::ok();
}

base::Status check(const GeomDisk2D& d) { return require_positive(d.radius, "disk radius"); }

base::Status check(const GeomRectangle2D& r) {
  TARN_TRY_STATUS(require_positive(r.width, "rectangle width"));
  return require_positive(r.height, "rectangle height");
}

base::Status check(const GeomCapsule2D& c) {
  TARN_TRY_STATUS(require_positive(c.length, "capsule length"));
  TARN_TRY_STATUS(require_positive(c.width, "capsule width"));
  if (c.width >= c.length) {
    return base::fail("capsule length must exceed width; use a disk when equal");
  }
  return base::ok();
}

// 2·radius > min(width, height), without overflow: radius > ⌊min / 2⌋ is the same test for
// integers.
bool exceeds_half(std::int64_t value, std::int64_t width, std::int64_t height) {
  return value > std::min(width, height) / 2;
}

base::Status check(const GeomRoundedRectangle2D& r) {
  TARN_TRY_STATUS(require_positive(r.width, "rounded-rectangle width"));
  TARN_TRY_STATUS(require_positive(r.height, "rounded-rectangle height"));
  TARN_TRY_STATUS(require_positive(r.radius, "rounded-rectangle radius"));
  if (exceeds_half(r.radius, r.width, r.height)) {
    return base::fail("rounded-rectangle radius exceeds half the smaller dimension");
  }
  return base::ok();
}

base::Status check(const GeomChamferedRectangle2D& r) {
  TARN_TRY_STATUS(require_positive(r.width, "chamfered-rectangle width"));
  TARN_TRY_STATUS(require_positive(r.height, "chamfered-rectangle height"));
  TARN_TRY_STATUS(require_positive(r.chamfer, "chamfered-rectangle chamfer"));
  if (r.corners.empty() || r.corners.size() > 4) {
    return base::fail("chamfered-rectangle requires one through four corners");
  }
  if (exceeds_half(r.chamfer, r.width, r.height)) {
    return base::fail("chamfer exceeds half the smaller dimension");
  }
  for (std::size_t i = 0; i < r.corners.size(); ++i) {
    for (std::size_t j = i + 1; j < r.corners.size(); ++j) {
      if (r.corners[i] == r.corners[j]) {
        return base::fail("chamfered-rectangle corners must be unique");
      }
    }
  }
  return base::ok();
}

base::Status check(const GeomTrapezoid2D& t) {
  TARN_TRY_STATUS(require_positive(t.width, "trapezoid width"));
  TARN_TRY_STATUS(require_positive(t.height, "trapezoid height"));
  if ((t.delta_x != 0) == (t.delta_y != 0)) {
    return base::fail("trapezoid requires exactly one nonzero delta");
  }
  if (magnitude(t.delta_x) >= static_cast<std::uint64_t>(t.width) ||
      magnitude(t.delta_y) >= static_cast<std::uint64_t>(t.height)) {
    return base::fail("trapezoid delta must be smaller than its corresponding dimension");
  }
  return base::ok();
}

base::Status check(const GeomPlanarRegion& region) { return validate_region(region); }

base::Status check_value(const GeomAffine2D& t) {
  TARN_TRY_STATUS(require_finite(t.a, "affine a"));
  TARN_TRY_STATUS(require_finite(t.b, "affine b"));
  TARN_TRY_STATUS(require_finite(t.c, "affine c"));
  TARN_TRY_STATUS(require_finite(t.d, "affine d"));
  TARN_TRY_STATUS(require_finite(t.tx, "affine tx"));
  return require_finite(t.ty, "affine ty");
}

base::Status check_value(const GeomArea2D& area) { return validate_area_shape(area); }

base::Status check_value(const GeomArc2D& arc) {
  TARN_TRY_STATUS(require_positive(arc.rx, "arc x radius"));
  TARN_TRY_STATUS(require_positive(arc.ry, "arc y radius"));
  TARN_TRY_STATUS(require_rotation_degrees(arc.start_angle, "arc start angle"));
  TARN_TRY_STATUS(require_sweep_degrees(arc.sweep_angle, "arc sweep"));
  return require_rotation_degrees(arc.x_rot, "arc axis rotation");
}

base::Status check_value(const GeomBounds2D& b) {
  if (b.max.x < b.min.x || b.max.y < b.min.y) {
    return base::fail("bounds maximum must be component-wise greater than or equal to minimum");
  }
  return base::ok();
}

base::Status check_value(const GeomCircle2D& c) {
  return require_positive(c.radius, "circle radius");
}

base::Status check_value(const GeomEllipse2D& e) {
  TARN_TRY_STATUS(require_positive(e.rx, "ellipse x radius"));
  TARN_TRY_STATUS(require_positive(e.ry, "ellipse y radius"));
  return require_rotation_degrees(e.x_rot, "ellipse rotation");
}

base::Status check_value(const GeomEllipticalArc2D& a) {
  TARN_TRY_STATUS(require_positive(a.rx, "standalone elliptical-arc x radius"));
  TARN_TRY_STATUS(require_positive(a.ry, "standalone elliptical-arc y radius"));
  TARN_TRY_STATUS(require_rotation_degrees(a.x_rot, "standalone elliptical-arc axis rotation"));
  auto resolved = resolve_endpoint_elliptical_arc(KernelPoint{a.start.x, a.start.y},
                                                  KernelPoint{a.end.x, a.end.y}, a.rx, a.ry,
                                                  a.x_rot, is_clockwise(a.direction), a.major_arc);
  if (!resolved) return base::fail(std::move(resolved).error());
  return base::ok();
}

base::Status check_value(const GeomInfLine2D& line) {
  return require_line_angle_degrees(line.angle_deg, "infinite-line angle");
}

base::Status check_value(const GeomPath2D& path) {
  return validate_ring_or_path(path.points, path.segs, false);
}

base::Status check_value(const GeomRing2D& ring) { return validate_ring(ring); }

base::Status check_value(const GeomSweptPath2D& swept) {
  TARN_TRY_STATUS(require_nonnegative(swept.width, "swept-path width"));
  return check_value(swept.path);
}

}  // namespace

base::Status require_positive(std::int64_t value, std::string_view label) {
  if (value < 1) return labelled(label, " must be positive");
  return base::ok();
}

base::Status require_nonnegative(std::int64_t value, std::string_view label) {
  if (value < 0) return labelled(label, " must be nonnegative");
  return base::ok();
}

base::Status require_finite(double value, std::string_view label) {
  if (!std::isfinite(value)) return labelled(label, " must be finite");
  return base::ok();
}

base::Status require_rotation_degrees(double value, std::string_view label) {
  TARN_TRY_STATUS(require_finite(value, label));
  // −0.0 compares equal to 0 and passes.
  if (!(value >= 0.0 && value < 360.0)) return labelled(label, " must be in [0, 360)");
  return base::ok();
}

base::Status require_line_angle_degrees(double value, std::string_view label) {
  TARN_TRY_STATUS(require_finite(value, label));
  if (!(value >= 0.0 && value < 180.0)) return labelled(label, " must be in [0, 180)");
  return base::ok();
}

base::Status require_sweep_degrees(double value, std::string_view label) {
  TARN_TRY_STATUS(require_finite(value, label));
  if (value == 0.0 || value < -360.0 || value > 360.0) {
    return labelled(label, " must be nonzero and in [-360, 360]");
  }
  return base::ok();
}

base::Status validate_area_shape(const GeomArea2D& area) {
  return std::visit([](const auto& shape) { return check(shape); }, area);
}

base::Status validate_geometry(const GeomValue& value) {
  return std::visit([](const auto& v) { return check_value(v); }, value);
}

}  // namespace geom::semantic
