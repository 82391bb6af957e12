#include "data_models/model_ops/pcb/reference_points.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "data_models/model_ops/geom/profile_centroid/profile_centroid.hpp"

namespace pcb::reference_points {

namespace {

constexpr double kTwoTo63 = 9223372036854775808.0;

std::int64_t round_away(double value) {
  const double rounded = std::round(value);  // halves away from zero
  if (rounded >= kTwoTo63) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(rounded);
}

bool finite(double value) { return std::isfinite(value); }

base::Result<std::int64_t> circle_coordinate(double value, std::string_view label) {
  if (!finite(value) || std::fabs(value) > kTwoTo63) {
    return base::fail(std::string(label) + " is outside the signed 64-bit range");
  }
  return round_away(value);
}

geom::GeomPath2D two_point_path(geom::KernelPoint start, geom::KernelPoint end) {
  return {.points = {start, end}, .segs = {geom::GeomPathSegmentLine{}}};
}

}  // namespace

base::Result<geom::KernelPoint> place_model_point_nm(const geom::GeomAffine2D& t, double x_mm,
                                                     double y_mm) {
  for (const double coefficient : {t.a, t.b, t.c, t.d, t.tx, t.ty}) {
    if (!finite(coefficient)) return base::fail("affine transform is not finite");
  }
  const double x_nm = x_mm * 1000000.0;
  const double y_nm = y_mm * 1000000.0;
  if (!finite(x_nm) || !finite(y_nm)) return base::fail("input point is not finite");
  const double x = t.tx + (x_nm * t.a + y_nm * t.c);
  const double y = t.ty + (x_nm * t.b + y_nm * t.d);
  if (!finite(x) || !finite(y)) return base::fail("transformed point is not finite");
  for (const double value : {x, y}) {
    if (value < -kTwoTo63 || value >= kTwoTo63) {
      return base::fail("locator placement exceeds finite nanometre bounds");
    }
  }
  return geom::KernelPoint{round_away(x), round_away(y)};
}

base::Result<geom::GeomPath2D> place_model_segment(const geom::GeomAffine2D& transform,
                                                   const ModelSegment& segment) {
  auto start = place_model_point_nm(transform, segment.x0, segment.y0);
  if (!start) return std::unexpected(std::move(start).error());
  auto end = place_model_point_nm(transform, segment.x1, segment.y1);
  if (!end) return std::unexpected(std::move(end).error());
  return two_point_path(*start, *end);
}

base::Result<std::vector<geom::KernelPoint>> circle_outline_points(const CircleRequest& request) {
  std::vector<geom::KernelPoint> points;
  points.reserve(request.count);
  const double count = static_cast<double>(request.count);
  for (std::uint64_t i = 0; i < request.count; ++i) {
    const double angle = (static_cast<double>(i) * request.sweep) / count + request.start;
    auto x = circle_coordinate(std::cos(angle) * request.radius + request.cx, "circle x");
    if (!x) return std::unexpected(std::move(x).error());
    auto y = circle_coordinate(std::sin(angle) * request.radius + request.cy, "circle y");
    if (!y) return std::unexpected(std::move(y).error());
    points.push_back({*x, *y});
  }
  return points;
}

std::vector<geom::GeomPath2D> ring_edge_paths(std::span<const geom::KernelPoint> points) {
  std::vector<geom::GeomPath2D> paths;
  paths.reserve(points.size());
  for (std::size_t k = 0; k < points.size(); ++k) {
    paths.push_back(two_point_path(points[k], points[(k + 1) % points.size()]));
  }
  return paths;
}

base::Result<std::optional<PcbReferencePoint>> derive_board_centroid_point(
    const geom::GeomPlanarRegion& profile) {
  using geom::profile_centroid::CentroidAlgorithm;
  auto centroid = geom::profile_centroid::compute_profile_centroid(profile);
  if (!centroid) return base::fail("profile centroid computation failed");
  if (!*centroid) return std::optional<PcbReferencePoint>();
  const geom::profile_centroid::ProfileCentroid& found = **centroid;
  JsonMap metadata;
  if (found.algorithm == CentroidAlgorithm::area_centroid) {
    metadata.emplace("algorithm", JsonValue::string("area_centroid"));
    metadata.emplace("fallback", JsonValue::boolean(false));
    metadata.emplace("cutout_count", JsonValue::unsigned_integer(found.cutout_count.value_or(0)));
  } else {
    metadata.emplace("algorithm", JsonValue::string("bounds_center"));
    metadata.emplace("fallback", JsonValue::boolean(true));
    metadata.emplace("fallback_reason", JsonValue::string("degenerate_or_invalid_profile"));
  }
  return std::optional<PcbReferencePoint>(
      PcbReferencePoint{.generated = true,
                        .metadata = std::move(metadata),
                        .point = {found.x, found.y},
                        .role = PcbReferencePointRole::centroid});
}

}  // namespace pcb::reference_points
