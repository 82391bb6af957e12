#include "data_models/model_ops/geom/area_query.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "data_models/model_ops/geom/curve_flatten.hpp"
#include "data_models/model_ops/geom/semantic/ring_area.hpp"
#include "data_models/model_ops/geom/semantic/ring_path_validation.hpp"
#include "data_models/model_ops/geom/semantic/validate_geometry.hpp"

namespace geom::area {
namespace {

constexpr const char* kBoundsRange = "area bounds exceed signed i64";
constexpr __int128 kI64Min = std::numeric_limits<std::int64_t>::min();
constexpr __int128 kI64Max = std::numeric_limits<std::int64_t>::max();

bool fits(__int128 v) { return v >= kI64Min && v <= kI64Max; }

__int128 floor_half(__int128 v) { return v >> 1; }  // arithmetic shift floors
__int128 ceil_half(__int128 v) { return -((-v) >> 1); }

base::Result<GeomBounds2D> make_bounds(__int128 min_x, __int128 min_y, __int128 max_x,
                                       __int128 max_y) {
  if (!fits(min_x) || !fits(min_y) || !fits(max_x) || !fits(max_y)) {
    return base::fail(kBoundsRange);
  }
  return GeomBounds2D{.min = {static_cast<std::int64_t>(min_x), static_cast<std::int64_t>(min_y)},
                      .max = {static_cast<std::int64_t>(max_x), static_cast<std::int64_t>(max_y)}};
}

std::int64_t clamp_i64(__int128 v) {
  return static_cast<std::int64_t>(std::clamp(v, kI64Min, kI64Max));
}

// Corner polygons at twice the scale, counter-clockwise from the lower left, exact.
struct DoubledPoint {
  __int128 x;
  __int128 y;
};

std::vector<DoubledPoint> trapezoid_corners(const GeomTrapezoid2D& t) {
  const __int128 cx2 = static_cast<__int128>(t.center.x) * 2;
  const __int128 cy2 = static_cast<__int128>(t.center.y) * 2;
  const __int128 w = t.width, h = t.height, dx = t.delta_x, dy = t.delta_y;
  if (dx != 0) {
    return {{cx2 - w - dx, cy2 - h},
            {cx2 + w + dx, cy2 - h},
            {cx2 + w - dx, cy2 + h},
            {cx2 - w + dx, cy2 + h}};
  }
  return {{cx2 - w, cy2 - h - dy},
          {cx2 + w, cy2 - h + dy},
          {cx2 + w, cy2 + h - dy},
          {cx2 - w, cy2 + h + dy}};
}

std::vector<DoubledPoint> chamfered_corners(const GeomChamferedRectangle2D& r) {
  const __int128 l = static_cast<__int128>(r.center.x) * 2 - r.width;
  const __int128 right = static_cast<__int128>(r.center.x) * 2 + r.width;
  const __int128 b = static_cast<__int128>(r.center.y) * 2 - r.height;
  const __int128 t = static_cast<__int128>(r.center.y) * 2 + r.height;
  const __int128 k = static_cast<__int128>(r.chamfer) * 2;
  const auto cut = [&r](GeomRectangleCorner corner) {
    return std::find(r.corners.begin(), r.corners.end(), corner) != r.corners.end();
  };
  std::vector<DoubledPoint> points;
  if (cut(GeomRectangleCorner::lowerLeft)) {
    points.push_back({l, b + k});
    points.push_back({l + k, b});
  } else {
    points.push_back({l, b});
  }
  if (cut(GeomRectangleCorner::lowerRight)) {
    points.push_back({right - k, b});
    points.push_back({right, b + k});
  } else {
    points.push_back({right, b});
  }
  if (cut(GeomRectangleCorner::upperRight)) {
    points.push_back({right, t - k});
    points.push_back({right - k, t});
  } else {
    points.push_back({right, t});
  }
  if (cut(GeomRectangleCorner::upperLeft)) {
    points.push_back({l + k, t});
    points.push_back({l, t - k});
  } else {
    points.push_back({l, t});
  }
  return points;
}

std::vector<FloatPoint2D> as_doubles(const std::vector<DoubledPoint>& points) {
  std::vector<FloatPoint2D> out;
  out.reserve(points.size());
  for (const DoubledPoint& p : points) {
    out.push_back({static_cast<double>(p.x), static_cast<double>(p.y)});
  }
  return out;
}

std::vector<FloatPoint2D> as_doubles(const std::vector<KernelPoint>& points) {
  std::vector<FloatPoint2D> out;
  out.reserve(points.size());
  for (const KernelPoint& p : points) {
    out.push_back({static_cast<double>(p.x), static_cast<double>(p.y)});
  }
  return out;
}

// Distance from p to the segment a–b (projection clamped; a zero-length segment measures to a).
double segment_distance(FloatPoint2D p, FloatPoint2D a, FloatPoint2D b) {
  const double ex = b.x - a.x;
  const double ey = b.y - a.y;
  const double length_squared = ex * ex + ey * ey;
  if (length_squared == 0.0) return std::hypot(p.x - a.x, p.y - a.y);
  const double s = std::clamp(((p.x - a.x) * ex + (p.y - a.y) * ey) / length_squared, 0.0, 1.0);
  return std::hypot(p.x - (a.x + s * ex), p.y - (a.y + s * ey));
}

bool even_odd_inside(FloatPoint2D p, std::span<const FloatPoint2D> polygon) {
  bool inside = false;
  const std::size_t n = polygon.size();
  for (std::size_t i = 0; i < n; ++i) {
    const FloatPoint2D& a = polygon[i];
    const FloatPoint2D& b = polygon[(i + 1) % n];
    if ((p.y < a.y) != (p.y < b.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) {
      inside = !inside;
    }
  }
  return inside;
}

double boundary_distance(FloatPoint2D p, std::span<const FloatPoint2D> polygon) {
  double best = std::numeric_limits<double>::infinity();
  const std::size_t n = polygon.size();
  for (std::size_t i = 0; i < n; ++i) {
    best = std::min(best, segment_distance(p, polygon[i], polygon[(i + 1) % n]));
  }
  return best;
}

base::Result<std::vector<FloatPoint2D>> checked_flat_ring(const GeomRing2D& ring,
                                                          std::int64_t maximum_error) {
  TARN_TRY_STATUS(semantic::validate_ring_or_path(ring.points, ring.segs, true));
  auto area = semantic::ring_signed_area(ring);
  if (!area) return std::unexpected(std::move(area).error());
  auto flat = curve_flatten::flatten_ring(ring, maximum_error);
  if (!flat) return std::unexpected(std::move(flat).error());
  return as_doubles(*flat);
}

base::Result<bool> region_contains(const GeomPlanarRegion& region, FloatPoint2D p, double t,
                                   std::int64_t maximum_error) {
  auto outer = checked_flat_ring(region.outer, maximum_error);
  if (!outer) return std::unexpected(std::move(outer).error());
  const double working = t + static_cast<double>(maximum_error);
  if (!even_odd_inside(p, *outer) && boundary_distance(p, *outer) > working) return false;
  if (region.holes) {
    for (const GeomRing2D& hole : *region.holes) {
      auto flat = checked_flat_ring(hole, maximum_error);
      if (!flat) return std::unexpected(std::move(flat).error());
      if (even_odd_inside(p, *flat) && boundary_distance(p, *flat) > working) return false;
    }
  }
  return true;
}

}  // namespace

base::Result<GeomBounds2D> circle_bounds(const Coordinate2D& center, std::int64_t radius) {
  const __int128 cx = center.x, cy = center.y, r = radius;
  return make_bounds(cx - r, cy - r, cx + r, cy + r);
}

base::Result<GeomBounds2D> box_bounds(const Coordinate2D& center, std::int64_t extent_x,
                                      std::int64_t extent_y) {
  const __int128 cx2 = static_cast<__int128>(center.x) * 2;
  const __int128 cy2 = static_cast<__int128>(center.y) * 2;
  return make_bounds(floor_half(cx2 - extent_x), floor_half(cy2 - extent_y),
                     ceil_half(cx2 + extent_x), ceil_half(cy2 + extent_y));
}

base::Result<GeomBounds2D> bounds(const GeomArea2D& area, std::int64_t maximum_error) {
  TARN_TRY_STATUS(semantic::validate_area_shape(area));
  return std::visit(
      [maximum_error](const auto& s) -> base::Result<GeomBounds2D> {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, GeomAnnulus2D>) {
          return circle_bounds(s.center, s.outer_radius);
        } else if constexpr (std::is_same_v<S, GeomDisk2D>) {
          return circle_bounds(s.center, s.radius);
        } else if constexpr (std::is_same_v<S, GeomRectangle2D> ||
                             std::is_same_v<S, GeomRoundedRectangle2D> ||
                             std::is_same_v<S, GeomChamferedRectangle2D>) {
          return box_bounds(s.center, s.width, s.height);
        } else if constexpr (std::is_same_v<S, GeomCapsule2D>) {
          return box_bounds(s.center, s.length, s.width);
        } else if constexpr (std::is_same_v<S, GeomTrapezoid2D>) {
          const auto corners = trapezoid_corners(s);
          __int128 lo_x = corners[0].x, lo_y = corners[0].y, hi_x = lo_x, hi_y = lo_y;
          for (const DoubledPoint& c : corners) {
            lo_x = std::min(lo_x, c.x);
            lo_y = std::min(lo_y, c.y);
            hi_x = std::max(hi_x, c.x);
            hi_y = std::max(hi_y, c.y);
          }
          return make_bounds(floor_half(lo_x), floor_half(lo_y), ceil_half(hi_x), ceil_half(hi_y));
        } else {
          auto flat = curve_flatten::flatten_ring(s.outer, maximum_error);
          if (!flat) return std::unexpected(std::move(flat).error());
          __int128 lo_x = flat->front().x, lo_y = flat->front().y, hi_x = lo_x, hi_y = lo_y;
          for (const KernelPoint& p : *flat) {
            lo_x = std::min<__int128>(lo_x, p.x);
            lo_y = std::min<__int128>(lo_y, p.y);
            hi_x = std::max<__int128>(hi_x, p.x);
            hi_y = std::max<__int128>(hi_y, p.y);
          }
          const __int128 e = maximum_error;
          return GeomBounds2D{.min = {clamp_i64(lo_x - e), clamp_i64(lo_y - e)},
                              .max = {clamp_i64(hi_x + e), clamp_i64(hi_y + e)}};
        }
      },
      area);
}

bool doubled_polygon_covers_point(FloatPoint2D point, std::span<const FloatPoint2D> doubled,
                                  double tolerance) {
  const FloatPoint2D p{point.x * 2.0, point.y * 2.0};
  if (even_odd_inside(p, doubled)) return true;
  return boundary_distance(p, doubled) <= 2.0 * tolerance;
}

base::Result<bool> contains_point(const GeomArea2D& area, FloatPoint2D point, double tolerance,
                                  std::int64_t maximum_error) {
  TARN_TRY_STATUS(semantic::validate_area_shape(area));
  if (!std::isfinite(tolerance) || !std::isfinite(point.x) || !std::isfinite(point.y)) {
    return base::fail("area query values must be finite");
  }
  const double t = std::max(tolerance, 0.0);
  return std::visit(
      [&](const auto& s) -> base::Result<bool> {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, GeomPlanarRegion>) {
          return region_contains(s, point, t, maximum_error);
        } else {
          const double dx = point.x - static_cast<double>(s.center.x);
          const double dy = point.y - static_cast<double>(s.center.y);
          if constexpr (std::is_same_v<S, GeomAnnulus2D>) {
            const double d = std::hypot(dx, dy);
            return d <= static_cast<double>(s.outer_radius) + t &&
                   d >= std::max(static_cast<double>(s.inner_radius) - t, 0.0);
          } else if constexpr (std::is_same_v<S, GeomDisk2D>) {
            return std::hypot(dx, dy) <= static_cast<double>(s.radius) + t;
          } else if constexpr (std::is_same_v<S, GeomRectangle2D>) {
            return std::fabs(dx) <= static_cast<double>(s.width) / 2.0 + t &&
                   std::fabs(dy) <= static_cast<double>(s.height) / 2.0 + t;
          } else if constexpr (std::is_same_v<S, GeomCapsule2D>) {
            const double half = static_cast<double>(s.length - s.width) / 2.0;
            return segment_distance({dx, dy}, {-half, 0.0}, {half, 0.0}) <=
                   static_cast<double>(s.width) / 2.0 + t;
          } else if constexpr (std::is_same_v<S, GeomRoundedRectangle2D>) {
            const double r = static_cast<double>(s.radius);
            const double qx = std::max(r - static_cast<double>(s.width) / 2.0 + std::fabs(dx), 0.0);
            const double qy =
                std::max(r - static_cast<double>(s.height) / 2.0 + std::fabs(dy), 0.0);
            return std::hypot(qx, qy) <= r + t;
          } else if constexpr (std::is_same_v<S, GeomChamferedRectangle2D>) {
            const auto polygon = as_doubles(chamfered_corners(s));
            return doubled_polygon_covers_point(point, polygon, t);
          } else {
            const auto polygon = as_doubles(trapezoid_corners(s));
            return doubled_polygon_covers_point(point, polygon, t);
          }
        }
      },
      area);
}

}  // namespace geom::area
