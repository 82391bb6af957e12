#include "data_models/model_ops/geom/profile_centroid/profile_centroid.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "data_models/model_ops/geom/int128_mpz.hpp"

namespace geom::profile_centroid {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr const char* kNotFinite = "profile centroid calculation is not finite";
constexpr const char* kOutOfRange = "profile centroid coordinate exceeds signed i64";

double exact_difference(std::int64_t a, std::int64_t b) {
  return static_cast<double>(static_cast<__int128>(a) - b);
}

double exact_sum(std::int64_t a, std::int64_t b) {
  return static_cast<double>(static_cast<__int128>(a) + b);
}

// x_i·y_j − x_j·y_i: exact in 128 bits except at the very ends of the 64-bit range, where the
// difference of the two products needs one more bit.
double cross_term(const KernelPoint& p, const KernelPoint& q) {
  const __int128 first = static_cast<__int128>(p.x) * q.y;
  const __int128 second = static_cast<__int128>(q.x) * p.y;
  __int128 difference = 0;
  if (!__builtin_sub_overflow(first, second, &difference)) {
    return static_cast<double>(difference);
  }
  return mpz_to_double_nearest(mpz_from_int128(first) - mpz_from_int128(second));
}

base::Status append_arc_points(const KernelPoint& start, const KernelPoint& end,
                               const GeomPathSegmentCircularArc& arc, std::vector<KernelPoint>& out,
                               bool& emitted) {
  const KernelPoint& c = arc.center;
  const double r = std::hypot(exact_difference(start.x, c.x), exact_difference(start.y, c.y));
  emitted = false;
  if (!(r > 0.0)) return base::ok();
  const double a0 = std::atan2(exact_difference(start.y, c.y), exact_difference(start.x, c.x));
  double a1 = std::atan2(exact_difference(end.y, c.y), exact_difference(end.x, c.x));
  if (arc.direction == GeomDirection2D::counterClockwise) {
    while (a0 >= a1) a1 += 2.0 * kPi;
  } else {
    while (a1 >= a0) a1 -= 2.0 * kPi;
  }
  const double sweep = a1 - a0;
  long chords = static_cast<long>(std::floor(std::fabs(sweep) / (kPi / 24.0))) + 1;
  chords = std::clamp(chords, 2L, 96L);
  const double cx = static_cast<double>(c.x);
  const double cy = static_cast<double>(c.y);
  for (long k = 1; k <= chords; ++k) {
    const double angle = a0 + static_cast<double>(k) * sweep / static_cast<double>(chords);
    auto x = round_coordinate(std::cos(angle) * r + cx);
    if (!x) return base::fail(x.error());
    auto y = round_coordinate(std::sin(angle) * r + cy);
    if (!y) return base::fail(y.error());
    out.push_back({*x, *y});
  }
  emitted = true;
  return base::ok();
}

struct Bounds {
  bool any = false;
  std::int64_t min_x = 0, max_x = 0, min_y = 0, max_y = 0;
  void add(const KernelPoint& p) {
    if (!any) {
      min_x = max_x = p.x;
      min_y = max_y = p.y;
      any = true;
      return;
    }
    min_x = std::min(min_x, p.x);
    max_x = std::max(max_x, p.x);
    min_y = std::min(min_y, p.y);
    max_y = std::max(max_y, p.y);
  }
};

base::Result<std::optional<ProfileCentroid>> bounds_fallback(
    const std::vector<std::vector<KernelPoint>>& rings) {
  Bounds bounds;
  for (const auto& ring : rings) {
    for (const auto& p : ring) bounds.add(p);
  }
  if (!bounds.any) return std::optional<ProfileCentroid>{};
  auto x = round_coordinate(exact_sum(bounds.min_x, bounds.max_x) * 0.5);
  if (!x) return std::unexpected(x.error());
  auto y = round_coordinate(exact_sum(bounds.min_y, bounds.max_y) * 0.5);
  if (!y) return std::unexpected(y.error());
  ProfileCentroid out;
  out.x = *x;
  out.y = *y;
  out.algorithm = CentroidAlgorithm::bounds_center;
  out.fallback = true;
  out.fallback_reason = CentroidFallbackReason::degenerate_or_invalid_profile;
  return std::optional<ProfileCentroid>{out};
}

}  // namespace

base::Result<std::int64_t> round_coordinate(double value) {
  const double rounded = std::nearbyint(value);
  // [−2^63, 2^63): the upper bound itself does not fit.
  if (!std::isfinite(rounded) || rounded < -0x1p63 || rounded >= 0x1p63) {
    return base::fail(kOutOfRange);
  }
  return static_cast<std::int64_t>(rounded);
}

base::Result<std::vector<KernelPoint>> approximate_ring(const GeomRing2D& ring) {
  std::vector<KernelPoint> out;
  const auto& points = ring.points;
  if (points.size() < 2) return out;
  out.push_back(points[0]);
  const std::size_t count = std::min(points.size(), ring.segs.size());
  for (std::size_t i = 0; i < count; ++i) {
    const KernelPoint& start = points[i];
    const KernelPoint& end = points[(i + 1) % points.size()];
    if (const auto* arc = std::get_if<GeomPathSegmentCircularArc>(&ring.segs[i])) {
      bool emitted = false;
      TARN_TRY_STATUS(append_arc_points(start, end, *arc, out, emitted));
      if (emitted) continue;
    }
    out.push_back(end);
  }
  return out;
}

base::Result<std::optional<AreaCentroid>> polygon_area_centroid(
    const std::vector<KernelPoint>& points) {
  const std::size_t n = points.size();
  if (n <= 2) return std::optional<AreaCentroid>{};
  double s = 0.0, bx = 0.0, by = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const KernelPoint& p = points[i];
    const KernelPoint& q = points[(i + 1) % n];
    const double c = cross_term(p, q);
    s += c;
    bx += c * exact_sum(p.x, q.x);
    by += c * exact_sum(p.y, q.y);
  }
  if (!std::isfinite(s) || !std::isfinite(bx) || !std::isfinite(by)) return base::fail(kNotFinite);
  if (std::fabs(s) < 1.0) return std::optional<AreaCentroid>{};
  const AreaCentroid out{s / 2.0, bx / (3.0 * s), by / (3.0 * s)};
  if (!std::isfinite(out.x) || !std::isfinite(out.y)) return base::fail(kNotFinite);
  return std::optional<AreaCentroid>{out};
}

base::Result<std::optional<ProfileCentroid>> compute_profile_centroid(
    const GeomPlanarRegion& region) {
  std::vector<std::vector<KernelPoint>> rings;
  auto outer = approximate_ring(region.outer);
  if (!outer) return std::unexpected(outer.error());
  rings.push_back(std::move(*outer));
  if (region.holes) {
    for (const GeomRing2D& hole : *region.holes) {
      auto approximated = approximate_ring(hole);
      if (!approximated) return std::unexpected(approximated.error());
      rings.push_back(std::move(*approximated));
    }
  }

  auto outer_centroid = polygon_area_centroid(rings[0]);
  if (!outer_centroid) return std::unexpected(outer_centroid.error());
  if (!*outer_centroid) return bounds_fallback(rings);

  const double outer_area = std::fabs((*outer_centroid)->signed_area);
  double w = outer_area;
  double vx = outer_area * (*outer_centroid)->x;
  double vy = outer_area * (*outer_centroid)->y;
  std::uint64_t count = 0;
  for (std::size_t h = 1; h < rings.size(); ++h) {
    auto hole = polygon_area_centroid(rings[h]);
    if (!hole) return std::unexpected(hole.error());
    if (!*hole) continue;
    const double area = std::fabs((*hole)->signed_area);
    w -= area;
    vx -= area * (*hole)->x;
    vy -= area * (*hole)->y;
    ++count;
  }
  if (!std::isfinite(w) || !std::isfinite(vx) || !std::isfinite(vy)) return base::fail(kNotFinite);
  if (!(w > 0.0)) return bounds_fallback(rings);
  auto x = round_coordinate(vx / w);
  if (!x) return std::unexpected(x.error());
  auto y = round_coordinate(vy / w);
  if (!y) return std::unexpected(y.error());
  ProfileCentroid out;
  out.x = *x;
  out.y = *y;
  out.algorithm = CentroidAlgorithm::area_centroid;
  out.cutout_count = count;
  return std::optional<ProfileCentroid>{out};
}

}  // namespace geom::profile_centroid
