#include "data_models/model_ops/geom/semantic/ring_area.hpp"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>

#include <gmpxx.h>

#include "data_models/model_ops/geom/exact_cross_product.hpp"
#include "data_models/model_ops/geom/int128_mpz.hpp"
#include "data_models/model_ops/geom/semantic/endpoint_arcs.hpp"
#include "data_models/model_ops/geom/semantic/ring_path_validation.hpp"

namespace geom::semantic {
namespace {

constexpr const char* kAreaUnknown =
    "ring curve-aware signed area is zero or cannot be established";

mpz_class offset(std::int64_t value, std::int64_t origin) {
  return mpz_from_int128(static_cast<__int128>(value) - origin);
}

double offset_double(std::int64_t value, std::int64_t origin) {
  return static_cast<double>(static_cast<__int128>(value) - origin);
}

base::Result<double> project(const mpz_class& value, const char* label) {
  const double projected = mpz_to_double_nearest(value);
  if (!std::isfinite(projected)) {
    return base::fail(std::string(label) + " cannot be projected to f64");
  }
  return projected;
}

// Sum of integer line contributions: in 128 bits while they fit, spilled into GMP otherwise.
class IntegerSum {
 public:
  void add(const KernelPoint& s, const KernelPoint& n, const KernelPoint& o) {
    if (const auto cross = small_cross_product(s, n, o)) {
      __int128 sum = 0;
      if (!__builtin_add_overflow(small_, *cross, &sum)) {
        small_ = sum;
        return;
      }
      big_ += mpz_from_int128(*cross);
      return;
    }
    big_ += exact_cross_product(s, n, o);
  }
  mpz_class total() const { return big_ + mpz_from_int128(small_); }

 private:
  __int128 small_ = 0;
  mpz_class big_ = 0;
};

// 60 · ∫ (x·y′ − y·x′) dt over [0, 1] of a Bézier in power basis, exact. The factor 60 clears
// every denominator (v + i ≤ 6).
mpz_class bezier_sixty_times_area(const KernelPoint& s, const std::vector<KernelPoint>& controls,
                                  const KernelPoint& n, const KernelPoint& o) {
  std::vector<mpz_class> px;
  std::vector<mpz_class> py;
  px.push_back(offset(s.x, o.x));
  py.push_back(offset(s.y, o.y));
  for (const auto& c : controls) {
    px.push_back(offset(c.x, o.x));
    py.push_back(offset(c.y, o.y));
  }
  px.push_back(offset(n.x, o.x));
  py.push_back(offset(n.y, o.y));

  auto coefficients = [](const std::vector<mpz_class>& p) {
    std::vector<mpz_class> k;
    if (p.size() == 3) {
      k = {p[0], 2 * (p[1] - p[0]), p[0] - 2 * p[1] + p[2]};
    } else {
      k = {p[0], 3 * (p[1] - p[0]), 3 * (p[0] - 2 * p[1] + p[2]), p[3] - p[0] + 3 * (p[1] - p[2])};
    }
    return k;
  };
  const std::vector<mpz_class> X = coefficients(px);
  const std::vector<mpz_class> Y = coefficients(py);
  mpz_class sum = 0;
  for (std::size_t v = 0; v < X.size(); ++v) {
    for (std::size_t i = 0; i < Y.size(); ++i) {
      if (v + i == 0) continue;
      const long weight = static_cast<long>(i) - static_cast<long>(v);
      if (weight == 0) continue;
      sum += X[v] * Y[i] * (weight * (60 / static_cast<long>(v + i)));
    }
  }
  return sum;
}

struct ArcTerm {
  double center_x = 0.0;  // relative to the ring's first point
  double center_y = 0.0;
  double term = 0.0;
};

base::Result<ArcTerm> center_authored_arc(const KernelPoint& s, const KernelPoint& n,
                                          const GeomPathSegmentCircularArc& arc,
                                          const KernelPoint& o) {
  const KernelPoint& center = arc.center;
  const mpz_class cross = exact_cross_product(s, n, center);
  const mpz_class sx = offset(s.x, center.x), sy = offset(s.y, center.y);
  const mpz_class nx = offset(n.x, center.x), ny = offset(n.y, center.y);
  const mpz_class dot = sx * nx + sy * ny;
  auto cross_d = project(abs(cross), "center-authored arc cross product");
  if (!cross_d) return std::unexpected(cross_d.error());
  auto dot_d = project(dot, "center-authored arc dot product");
  if (!dot_d) return std::unexpected(dot_d.error());
  double theta = std::atan2(*cross_d, *dot_d);
  if (arc.major_arc) theta = major_sweep(theta);
  if (is_clockwise(arc.direction)) theta = -theta;
  auto radius_squared = project(sx * sx + sy * sy, "center-authored arc radius");
  if (!radius_squared) return std::unexpected(radius_squared.error());
  const double r = std::sqrt(*radius_squared);
  return ArcTerm{offset_double(center.x, o.x), offset_double(center.y, o.y), theta * r * r};
}

base::Result<ArcTerm> arc_term(const KernelPoint& s, const KernelPoint& n,
                               const GeomPathSegment2D& segment, const KernelPoint& o) {
  if (const auto* arc = std::get_if<GeomPathSegmentCircularArc>(&segment)) {
    return center_authored_arc(s, n, *arc, o);
  }
  if (const auto* arc = std::get_if<GeomPathSegmentCircularArcByRadius>(&segment)) {
    auto resolved = resolve_endpoint_radius_arc(s, n, arc->radius, is_clockwise(arc->direction),
                                                arc->major_arc);
    if (!resolved) return std::unexpected(resolved.error());
    const double r = static_cast<double>(arc->radius);
    return ArcTerm{offset_double(s.x, o.x) + resolved->center_offset_x,
                   offset_double(s.y, o.y) + resolved->center_offset_y, resolved->sweep * r * r};
  }
  const auto& arc = std::get<GeomPathSegmentEllipticalArc>(segment);
  auto resolved = resolve_endpoint_elliptical_arc(s, n, arc.rx, arc.ry, arc.x_rot,
                                                  is_clockwise(arc.direction), arc.major_arc);
  if (!resolved) return std::unexpected(resolved.error());
  return ArcTerm{offset_double(s.x, o.x) + resolved->center_offset_x,
                 offset_double(s.y, o.y) + resolved->center_offset_y,
                 resolved->sweep * resolved->radius_x * resolved->radius_y};
}

}  // namespace

base::Result<double> ring_signed_area(const GeomRing2D& ring) {
  const auto& points = ring.points;
  if (points.empty()) return base::fail(kAreaUnknown);
  const KernelPoint& origin = points[0];
  IntegerSum lines;
  mpz_class bezier_sixty = 0;
  double arc_sum = 0.0;
  double arc_error = 0.0;

  for (std::size_t i = 0; i < ring.segs.size(); ++i) {
    const KernelPoint& s = points[i % points.size()];
    const KernelPoint& n = points[(i + 1) % points.size()];
    const GeomPathSegment2D& segment = ring.segs[i];
    if (std::holds_alternative<GeomPathSegmentLine>(segment)) {
      lines.add(s, n, origin);
      continue;
    }
    if (const auto* bezier = std::get_if<GeomPathSegmentBezier>(&segment)) {
      const auto count = bezier->control_points.size();
      if (count != 1 && count != 2) {
        return base::fail("bezier requires one quadratic or two cubic control points");
      }
      bezier_sixty += bezier_sixty_times_area(s, bezier->control_points, n, origin);
      continue;
    }
    auto arc = arc_term(s, n, segment, origin);
    if (!arc) return std::unexpected(arc.error());
    const double dx = offset_double(n.x, s.x);
    const double dy = offset_double(n.y, s.y);
    arc_sum += dy * arc->center_x - dx * arc->center_y + arc->term;
    arc_error += 0x1p-1022 + 1e-11 * (std::fabs(arc->term) + std::fabs(dx * arc->center_y) +
                                      std::fabs(dy * arc->center_x));
  }

  // A rational built from a numerator and a denominator must be canonicalized before use.
  mpq_class bezier(bezier_sixty, 60);
  bezier.canonicalize();
  const mpq_class exact = mpq_class(lines.total()) + bezier;
  const double exact_d = mpq_to_double_nearest(mpq_class(exact));
  if (!std::isfinite(exact_d)) {
    return base::fail("ring exact signed area cannot be projected to f64");
  }
  const double doubled = arc_sum + exact_d;
  if (!std::isfinite(doubled) ||
      std::fabs(doubled) <= arc_error + 8.0 * 0x1p-52 * (std::fabs(arc_sum) + std::fabs(exact_d))) {
    return base::fail(kAreaUnknown);
  }
  return doubled * 0.5;
}

base::Status validate_ring(const GeomRing2D& ring) {
  auto area = validate_ring_with_area(ring);
  if (!area) return base::fail(std::move(area).error());
  return base::ok();
}

base::Result<double> validate_ring_with_area(const GeomRing2D& ring) {
  TARN_TRY_STATUS(validate_ring_or_path(ring.points, ring.segs, true));
  return ring_signed_area(ring);
}

base::Status validate_region(const GeomPlanarRegion& region) {
  auto outer = validate_ring_with_area(region.outer);
  if (!outer) return base::fail(std::move(outer).error());
  if (!(*outer > 0.0)) return base::fail("region outer ring must be counter-clockwise");
  if (!region.holes) return base::ok();
  if (region.holes->empty()) return base::fail("region holes must not be empty when present");
  for (const GeomRing2D& hole : *region.holes) {
    auto area = validate_ring_with_area(hole);
    if (!area) return base::fail(std::move(area).error());
    if (!(*area < 0.0)) return base::fail("region hole ring must be clockwise");
  }
  return base::ok();
}

}  // namespace geom::semantic
