#include "data_models/model_ops/geom/curve_flatten.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include "data_models/model_ops/geom/semantic/endpoint_arcs.hpp"
#include "data_models/model_ops/geom/semantic/ring_path_validation.hpp"
#include "data_models/model_ops/geom/semantic/validate_geometry.hpp"

namespace geom::curve_flatten {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kFullTurn = 6.283185307179586;
constexpr double kLargestStep = 0.39269908169872414;  // π/8
constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kTwoTo64 = 18446744073709551616.0;

constexpr const char* kNonPositiveError = "maximum_error must be positive";

// An exact integer difference, then one conversion to double.
double offset(std::int64_t to, std::int64_t from) {
  return static_cast<double>(static_cast<__int128>(to) - from);
}

void remove_consecutive_duplicates(std::vector<KernelPoint>& points) {
  points.erase(std::unique(points.begin(), points.end()), points.end());
}

base::Status append(std::vector<KernelPoint>& out, base::Result<std::vector<KernelPoint>> more) {
  if (!more) return std::unexpected(std::move(more).error());
  out.insert(out.end(), more->begin(), more->end());
  return base::ok();
}

base::Result<KernelPoint> snap_point(const KernelPoint& base, double dx, double dy) {
  auto x = snap_offset_coordinate(base.x, dx);
  if (!x) return std::unexpected(std::move(x).error());
  auto y = snap_offset_coordinate(base.y, dy);
  if (!y) return std::unexpected(std::move(y).error());
  return KernelPoint{*x, *y};
}

// Puts the sweep into the authored direction: clockwise in [-2π, 0), counter-clockwise in
// (0, 2π].
double normalise_sweep(double sweep, bool clockwise) {
  if (clockwise) {
    while (sweep >= 0) sweep -= kFullTurn;
  } else {
    while (sweep <= 0) sweep += kFullTurn;
  }
  return sweep;
}

// Points of a circular arc about the centre offset (o, n) from the start point.
base::Result<std::vector<KernelPoint>> circular_points(const KernelPoint& start, double o, double n,
                                                       double end_dx, double end_dy, bool clockwise,
                                                       std::optional<bool> major,
                                                       std::int64_t maximum_error) {
  const double r = std::hypot(o, n);
  const double theta_s = std::atan2(-n, -o);
  const double theta_e = std::atan2(end_dy, end_dx);
  double sweep = normalise_sweep(theta_e - theta_s, clockwise);
  if (major.has_value() && (std::fabs(sweep) > kPi) != *major) {
    // Only next to a half turn can rounding disagree with the exactly resolved centre: keep the
    // authored side of π, with the geometry unchanged to within rounding.
    const double magnitude =
        *major ? semantic::major_sweep(kFullTurn - std::fabs(sweep)) : std::nextafter(kPi, 0.0);
    sweep = clockwise ? -magnitude : magnitude;
  }
  auto count = arc_segment_count(std::fabs(sweep), r, maximum_error);
  if (!count) return std::unexpected(std::move(count).error());
  std::vector<KernelPoint> points;
  points.reserve(*count > 0 ? *count - 1 : 0);
  for (std::uint64_t i = 1; i < *count; ++i) {
    const double theta = (static_cast<double>(i) * sweep) / static_cast<double>(*count) + theta_s;
    auto p = snap_point(start, o + r * std::cos(theta), n + r * std::sin(theta));
    if (!p) return std::unexpected(std::move(p).error());
    points.push_back(*p);
  }
  return points;
}

base::Result<std::vector<KernelPoint>> elliptical_points(const KernelPoint& start,
                                                         const KernelPoint& end,
                                                         const FlattenSegment& segment,
                                                         std::int64_t maximum_error) {
  auto resolved = semantic::resolve_elliptical_arc(start, end, segment.rx, segment.ry,
                                                   segment.x_rot, segment.clockwise, segment.major);
  if (!resolved) return std::unexpected(std::move(resolved).error());
  const semantic::ResolvedEllipticalArc& e = *resolved;
  auto count =
      arc_segment_count(std::fabs(e.sweep), std::max(e.radius_x, e.radius_y), maximum_error);
  if (!count) return std::unexpected(std::move(count).error());
  const double cos_phi = std::cos(e.rotation);
  const double sin_phi = std::sin(e.rotation);
  std::vector<KernelPoint> points;
  for (std::uint64_t i = 1; i < *count; ++i) {
    const double t =
        (static_cast<double>(i) * e.sweep) / static_cast<double>(*count) + e.start_angle;
    const double cos_t = std::cos(t);
    const double sin_t = std::sin(t);
    const double dx =
        cos_phi * e.radius_x * cos_t + e.center_offset_x - sin_phi * e.radius_y * sin_t;
    const double dy =
        sin_phi * e.radius_x * cos_t + e.center_offset_y + cos_phi * e.radius_y * sin_t;
    auto p = snap_point(start, dx, dy);
    if (!p) return std::unexpected(std::move(p).error());
    points.push_back(*p);
  }
  return points;
}

base::Result<std::vector<KernelPoint>> bezier_points(const KernelPoint& start,
                                                     const KernelPoint& end,
                                                     const FlattenSegment& segment,
                                                     std::int64_t maximum_error) {
  const std::size_t k = segment.control_points.size();
  if (k != 1 && k != 2) {
    return base::fail("bezier requires one quadratic or two cubic control points");
  }
  std::vector<geom::FloatPoint2D> control;
  control.reserve(k + 2);
  control.push_back({0.0, 0.0});
  for (const KernelPoint& c : segment.control_points) {
    control.push_back({offset(c.x, start.x), offset(c.y, start.y)});
  }
  control.push_back({offset(end.x, start.x), offset(end.y, start.y)});
  std::vector<geom::FloatPoint2D> emitted;
  TARN_TRY_STATUS(flatten_bezier(control, static_cast<double>(maximum_error), 0, emitted));
  // The last emitted point is the end point, which the caller appends exactly.
  if (!emitted.empty()) emitted.pop_back();
  return offset_rounded_points(std::move(emitted), start);
}

}  // namespace

FlattenSegment FlattenSegment::from_carrier(const GeomPathSegment2D& carrier) {
  FlattenSegment out;
  std::visit(
      [&out](const auto& s) {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, GeomPathSegmentLine>) {
          out.kind = Kind::Line;
        } else if constexpr (std::is_same_v<S, GeomPathSegmentCircularArc>) {
          out.kind = Kind::CenterArc;
          out.clockwise = semantic::is_clockwise(s.direction);
          out.center_x = s.center.x;
          out.center_y = s.center.y;
        } else if constexpr (std::is_same_v<S, GeomPathSegmentCircularArcByRadius>) {
          out.kind = Kind::RadiusArc;
          out.clockwise = semantic::is_clockwise(s.direction);
          out.major = s.major_arc;
          out.radius = s.radius;
        } else if constexpr (std::is_same_v<S, GeomPathSegmentEllipticalArc>) {
          out.kind = Kind::EllipticalArc;
          out.clockwise = semantic::is_clockwise(s.direction);
          out.major = s.major_arc;
          out.rx = s.rx;
          out.ry = s.ry;
          out.x_rot = s.x_rot;
        } else {
          out.kind = Kind::Bezier;
          out.control_points = s.control_points;
        }
      },
      carrier);
  return out;
}

base::Result<std::uint64_t> arc_segment_count(double sweep, double radius,
                                              std::int64_t maximum_error) {
  if (!std::isfinite(sweep) || !std::isfinite(radius) || !(radius > 0.0)) {
    return base::fail("arc is not finite");
  }
  const double e = static_cast<double>(maximum_error);
  const double step = std::min(2.0 * std::acos(1.0 - std::min(2.0, e / radius)), kLargestStep);
  if (!(step > 0.0)) return base::fail("arc tolerance is too small");
  const double chords = std::max(std::ceil(sweep / step), 1.0);
  const std::uint64_t n = chords >= 18446744073709551615.0
                              ? std::numeric_limits<std::uint64_t>::max()
                              : static_cast<std::uint64_t>(chords);
  if (n > kArcSegmentLimit) return base::fail("arc exceeds the segment limit");
  return n;
}

base::Result<std::int64_t> snap_offset_coordinate(std::int64_t base, double delta) {
  if (!std::isfinite(delta)) return base::fail("flattened coordinate delta is not finite");
  const double r = std::round(delta);  // halves away from zero
  if (r < -kTwoTo64 || r >= kTwoTo64) {
    return base::fail("flattened coordinate delta exceeds i64 span");
  }
  const __int128 sum = static_cast<__int128>(base) + static_cast<__int128>(r);
  if (sum < std::numeric_limits<std::int64_t>::min() ||
      sum > std::numeric_limits<std::int64_t>::max()) {
    return base::fail("flattened coordinate exceeds i64");
  }
  return static_cast<std::int64_t>(sum);
}

base::Result<std::vector<KernelPoint>> offset_rounded_points(
    std::vector<geom::FloatPoint2D> offsets, const KernelPoint& start) {
  std::vector<KernelPoint> points;
  points.reserve(offsets.size());
  for (const geom::FloatPoint2D& d : offsets) {
    auto p = snap_point(start, d.x, d.y);
    if (!p) return std::unexpected(std::move(p).error());
    points.push_back(*p);
  }
  return points;
}

std::vector<geom::FloatPoint2D> bezier_midpoint_level(
    const std::vector<geom::FloatPoint2D>& level) {
  std::vector<geom::FloatPoint2D> next;
  if (level.size() < 2) return next;
  next.reserve(level.size() - 1);
  for (std::size_t i = 0; i + 1 < level.size(); ++i) {
    next.push_back({(level[i].x + level[i + 1].x) * 0.5, (level[i].y + level[i + 1].y) * 0.5});
  }
  return next;
}

std::vector<geom::FloatPoint2D> bezier_left_half(
    const std::vector<std::vector<geom::FloatPoint2D>>& levels) {
  std::vector<geom::FloatPoint2D> half;
  half.reserve(levels.size());
  for (const auto& level : levels) half.push_back(level.front());
  return half;
}

std::vector<geom::FloatPoint2D> bezier_right_half(
    const std::vector<std::vector<geom::FloatPoint2D>>& levels) {
  std::vector<geom::FloatPoint2D> half;
  half.reserve(levels.size());
  for (auto it = levels.rbegin(); it != levels.rend(); ++it) half.push_back(it->back());
  return half;
}

base::Status flatten_bezier(const std::vector<geom::FloatPoint2D>& control, double tolerance,
                            unsigned depth, std::vector<geom::FloatPoint2D>& out) {
  const geom::FloatPoint2D first = control.front();
  const geom::FloatPoint2D last = control.back();
  const double dx = last.x - first.x;
  const double dy = last.y - first.y;
  const double chord = std::hypot(dx, dy);
  double flatness = 0.0;
  for (std::size_t i = 1; i + 1 < control.size(); ++i) {
    const geom::FloatPoint2D& p = control[i];
    const double distance = chord == 0.0
                                ? std::hypot(p.x - first.x, p.y - first.y)
                                : std::fabs((first.y - p.y) * dx - (first.x - p.x) * dy) / chord;
    flatness = std::max(flatness, distance);
  }
  if (tolerance >= flatness) {
    if (out.size() >= kBezierPointLimit) return base::fail("bezier exceeds the segment limit");
    out.push_back(last);
    return base::ok();
  }
  if (depth >= kBezierDepthLimit) {
    return base::fail("bezier tolerance was not reached within the subdivision limit");
  }
  std::vector<std::vector<geom::FloatPoint2D>> levels;
  levels.push_back(control);
  while (levels.back().size() > 1) levels.push_back(bezier_midpoint_level(levels.back()));
  TARN_TRY_STATUS(flatten_bezier(bezier_left_half(levels), tolerance, depth + 1, out));
  return flatten_bezier(bezier_right_half(levels), tolerance, depth + 1, out);
}

base::Result<std::vector<KernelPoint>> flatten_segment(const KernelPoint& start,
                                                       const KernelPoint& end,
                                                       const FlattenSegment& segment,
                                                       std::int64_t maximum_error) {
  using Kind = FlattenSegment::Kind;
  switch (segment.kind) {
    case Kind::Line:
      return std::vector<KernelPoint>{};
    case Kind::CenterArc: {
      const double o = offset(segment.center_x, start.x);
      const double n = offset(segment.center_y, start.y);
      return circular_points(start, o, n, offset(end.x, segment.center_x),
                             offset(end.y, segment.center_y), segment.clockwise, std::nullopt,
                             maximum_error);
    }
    case Kind::RadiusArc: {
      auto resolved = semantic::resolve_endpoint_radius_arc(start, end, segment.radius,
                                                            segment.clockwise, segment.major);
      if (!resolved) return std::unexpected(std::move(resolved).error());
      const double o = resolved->center_offset_x;
      const double n = resolved->center_offset_y;
      return circular_points(start, o, n, offset(end.x, start.x) - o, offset(end.y, start.y) - n,
                             segment.clockwise, segment.major, maximum_error);
    }
    case Kind::EllipticalArc:
      return elliptical_points(start, end, segment, maximum_error);
    case Kind::Bezier:
      return bezier_points(start, end, segment, maximum_error);
  }
  return std::vector<KernelPoint>{};
}

base::Result<std::vector<KernelPoint>> flatten_ring_points(std::span<const KernelPoint> points,
                                                           std::span<const FlattenSegment> segs,
                                                           std::int64_t maximum_error) {
  if (maximum_error < 1) return base::fail(kNonPositiveError);
  const std::size_t n = points.size();
  if (n != segs.size() || n < 2) {
    return base::fail("closed path requires equal point/segment counts and at least two points");
  }
  std::vector<KernelPoint> out;
  out.push_back(points[0]);
  for (std::size_t i = 0; i < n; ++i) {
    TARN_TRY_STATUS(
        append(out, flatten_segment(points[i], points[(i + 1) % n], segs[i], maximum_error)));
    if (i + 1 < n) out.push_back(points[i + 1]);
  }
  remove_consecutive_duplicates(out);
  if (out.size() >= 2 && out.front() == out.back()) out.pop_back();
  if (out.size() < 3) return base::fail("flattened ring collapsed below its topology minimum");
  return out;
}

base::Result<std::vector<KernelPoint>> flatten_ring(const GeomRing2D& ring,
                                                    std::int64_t maximum_error) {
  std::vector<FlattenSegment> segs;
  segs.reserve(ring.segs.size());
  for (const GeomPathSegment2D& s : ring.segs) segs.push_back(FlattenSegment::from_carrier(s));
  return flatten_ring_points(ring.points, segs, maximum_error);
}

base::Result<std::vector<KernelPoint>> flatten_path(const GeomPath2D& path,
                                                    std::int64_t maximum_error) {
  TARN_TRY_STATUS(semantic::validate_ring_or_path(path.points, path.segs, false));
  if (maximum_error < 1) return base::fail(kNonPositiveError);
  std::vector<KernelPoint> out;
  out.push_back(path.points[0]);
  for (std::size_t i = 0; i + 1 < path.points.size(); ++i) {
    const FlattenSegment segment = FlattenSegment::from_carrier(path.segs[i]);
    TARN_TRY_STATUS(
        append(out, flatten_segment(path.points[i], path.points[i + 1], segment, maximum_error)));
    out.push_back(path.points[i + 1]);
  }
  remove_consecutive_duplicates(out);
  return out;
}

base::Result<std::vector<KernelPoint>> flatten_arc(const GeomArc2D& arc,
                                                   std::int64_t maximum_error) {
  TARN_TRY_STATUS(semantic::validate_geometry(GeomValue{arc}));
  if (maximum_error < 1) return base::fail(kNonPositiveError);
  const double sweep = arc.sweep_angle * kDegreesToRadians;
  auto count = arc_segment_count(std::fabs(sweep), static_cast<double>(std::max(arc.rx, arc.ry)),
                                 maximum_error);
  if (!count) return std::unexpected(std::move(count).error());
  const double phi = arc.x_rot * kDegreesToRadians;
  const double theta0 = arc.start_angle * kDegreesToRadians;
  const double cos_phi = std::cos(phi);
  const double sin_phi = std::sin(phi);
  const double rx = static_cast<double>(arc.rx);
  const double ry = static_cast<double>(arc.ry);
  const KernelPoint centre{arc.center.x, arc.center.y};
  std::vector<KernelPoint> out;
  out.reserve(*count + 1);
  for (std::uint64_t i = 0; i <= *count; ++i) {
    const double theta = (static_cast<double>(i) * sweep) / static_cast<double>(*count) + theta0;
    const double cos_t = std::cos(theta);
    const double sin_t = std::sin(theta);
    auto p = snap_point(centre, cos_phi * rx * cos_t - sin_phi * ry * sin_t,
                        sin_phi * rx * cos_t + cos_phi * ry * sin_t);
    if (!p) return std::unexpected(std::move(p).error());
    out.push_back(*p);
  }
  remove_consecutive_duplicates(out);
  return out;
}

}  // namespace geom::curve_flatten
