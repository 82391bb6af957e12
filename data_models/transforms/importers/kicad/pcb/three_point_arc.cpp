#include "data_models/transforms/importers/kicad/pcb/three_point_arc.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "data_models/model_ops/geom/semantic/endpoint_arcs.hpp"
#include "data_models/model_ops/geom/semantic/ring_path_validation.hpp"
#include "data_models/transforms/importers/kicad/pcb/units.hpp"

namespace kicad_import {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kNmPerMm = 1'000'000.0;

std::string fixed3(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

std::string point_text(const geom::KernelPoint& p) {
  return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

// An angle reduced with fmod by 2π and raised by 2π when negative.
double positive_angle(double angle) {
  double reduced = std::fmod(angle, kTwoPi);
  if (reduced < 0) reduced += kTwoPi;
  return reduced;
}

geom::GeomDirection2D direction_of(bool counter_clockwise) {
  return counter_clockwise ? geom::GeomDirection2D::counterClockwise
                           : geom::GeomDirection2D::clockwise;
}

bool valid_path(const geom::GeomPath2D& path) {
  return geom::semantic::validate_ring_or_path(path.points, path.segs, false).has_value();
}

// The radius ceil(chord / 2) at least: none when it is not finite or not below 2^63.
std::optional<std::int64_t> radius_for_chord(const geom::KernelPoint& a, const geom::KernelPoint& b,
                                             std::int64_t radius) {
  const double chord = std::hypot(static_cast<double>(b.x) - static_cast<double>(a.x),
                                  static_cast<double>(b.y) - static_cast<double>(a.y));
  const double half = std::ceil(chord / 2);
  if (!std::isfinite(half) || half >= 9223372036854775808.0) return std::nullopt;
  return std::max(radius, static_cast<std::int64_t>(half));
}

// How far a resolved radius arc from `from` lies from the exact circle.
double resolved_error(const ThreePointCircle& c, const geom::KernelPoint& from,
                      const geom::semantic::ResolvedEndpointRadiusArc& resolved,
                      std::int64_t radius) {
  const double cx = static_cast<double>(from.x) + resolved.center_offset_x;
  const double cy = static_cast<double>(from.y) + resolved.center_offset_y;
  return std::hypot(cx - c.exact_center_x, cy - c.exact_center_y) +
         std::fabs(static_cast<double>(radius) - c.exact_radius);
}

}  // namespace

ImportResult<ThreePointCircle> three_point_circle(const geom::FloatPoint2D& start,
                                                  const geom::FloatPoint2D& mid,
                                                  const geom::FloatPoint2D& end) {
  const double bx = mid.x - start.x;
  const double by = mid.y - start.y;
  const double cx = end.x - start.x;
  const double cy = end.y - start.y;
  const double h = bx * cy - by * cx;
  if (h == 0 || !std::isfinite(h)) {
    return std::unexpected(
        KicadImportError::invalid_input("source arc points are collinear or nonfinite"));
  }
  const double b2 = bx * bx + by * by;
  const double c2 = cx * cx + cy * cy;
  const double ux = (cy * b2 - by * c2) / (2 * h);
  const double uy = (bx * c2 - cx * b2) / (2 * h);
  const double radius_mm = std::hypot(ux, uy);

  ThreePointCircle out;
  auto radius = mm_to_nm(radius_mm);
  if (!radius) return std::unexpected(std::move(radius).error());
  auto center = mm_point_to_nm(start.x + ux, start.y + uy);
  if (!center) return std::unexpected(std::move(center).error());
  auto start_nm = mm_point_to_nm(start);
  if (!start_nm) return std::unexpected(std::move(start_nm).error());
  auto end_nm = mm_point_to_nm(end);
  if (!end_nm) return std::unexpected(std::move(end_nm).error());
  out.radius = *radius;
  out.center = *center;
  out.start = *start_nm;
  out.end = *end_nm;
  out.exact_radius = radius_mm * kNmPerMm;
  out.exact_center_x = (start.x + ux) * kNmPerMm;
  out.exact_center_y = (start.y + uy) * -kNmPerMm;
  out.start_vector = {-ux, uy};
  out.mid_vector = {mid.x - start.x - ux, uy - (mid.y - start.y)};
  out.end_vector = {end.x - start.x - ux, uy - (end.y - start.y)};
  out.counter_clockwise = !(h > 0);
  out.major = (h > 0 && cy * ux > cx * uy) || (h <= 0 && cy * ux < cx * uy);
  return out;
}

ImportResult<geom::GeomArc2D> routed_arc_from_three_points(const geom::FloatPoint2D& start,
                                                           const geom::FloatPoint2D& mid,
                                                           const geom::FloatPoint2D& end) {
  auto circle = three_point_circle(start, mid, end);
  if (!circle) return std::unexpected(std::move(circle).error());
  const ThreePointCircle& c = *circle;
  const geom::FloatPoint2D& sv = c.start_vector;
  const geom::FloatPoint2D& ev = c.end_vector;
  const double theta_start = positive_angle(std::atan2(sv.y, sv.x));
  const double alpha = std::fabs(std::atan2(sv.x * ev.y - sv.y * ev.x, sv.x * ev.x + sv.y * ev.y));
  const double sigma = c.major ? kTwoPi - alpha : alpha;
  const double signed_sweep = c.counter_clockwise ? sigma : -sigma;
  double start_angle = std::fmod(theta_start * 180 / kPi, 360);
  if (start_angle < 0) start_angle += 360;
  const double sweep_angle = signed_sweep * 180 / kPi;
  if (sweep_angle == 0 || !std::isfinite(sweep_angle) || std::fabs(sweep_angle) >= 360) {
    return std::unexpected(
        KicadImportError::invalid_input("source three-point arc has a collapsed angular span"));
  }

  const double start_rad = start_angle * kPi / 180;
  const double a = std::fabs(start_rad - theta_start);
  const double b = std::fabs(kTwoPi - a);
  const double delta_theta = b < a ? b : a;
  const double center_move = std::hypot(static_cast<double>(c.center.x) - c.exact_center_x,
                                        static_cast<double>(c.center.y) - c.exact_center_y);
  const double span_change =
      center_move + std::fabs(static_cast<double>(c.radius) - c.exact_radius) +
      c.exact_radius * (delta_theta + std::fabs(sweep_angle * kPi / 180 - signed_sweep));
  if (!std::isfinite(span_change) || span_change > kArcToleranceNm) {
    return std::unexpected(KicadImportError::unsupported_mapping(
        "three-point routed arc cannot be retained within 10 nm; integer center/radius mapping "
        "changes its span by " +
        fixed3(span_change) + " nm"));
  }

  const auto near = [&](double angle_deg, const geom::FloatPoint2D& source) {
    const double angle = angle_deg * kPi / 180;
    const double x =
        static_cast<double>(c.center.x) + static_cast<double>(c.radius) * std::cos(angle);
    const double y =
        static_cast<double>(c.center.y) + static_cast<double>(c.radius) * std::sin(angle);
    return std::hypot(x - source.x * kNmPerMm, y - source.y * -kNmPerMm) <= kArcToleranceNm;
  };
  if (!near(start_angle, start) || !near(start_angle + sweep_angle, end)) {
    return std::unexpected(
        KicadImportError::invalid_input("source arc endpoint exceeds the 10 nm ingress bound"));
  }

  const double theta_mid = std::atan2(c.mid_vector.y, c.mid_vector.x);
  const double delta =
      positive_angle(c.counter_clockwise ? theta_mid - theta_start : theta_start - theta_mid);
  const double mid_distance = std::hypot(c.mid_vector.x, c.mid_vector.y) * kNmPerMm;
  if (!std::isfinite(delta) || delta > sigma ||
      span_change + std::fabs(mid_distance - c.exact_radius) > kArcToleranceNm) {
    return std::unexpected(KicadImportError::invalid_input(
        "source arc intermediate point does not fit the retained span within 10 nm"));
  }
  return geom::GeomArc2D{.center = {c.center.x, c.center.y},
                         .rx = c.radius,
                         .ry = c.radius,
                         .start_angle = start_angle,
                         .sweep_angle = sweep_angle,
                         .x_rot = 0};
}

ImportResult<geom::GeomPath2D> graphic_arc_path_from_three_points(const geom::FloatPoint2D& start,
                                                                  const geom::FloatPoint2D& mid,
                                                                  const geom::FloatPoint2D& end) {
  auto mid_nm = mm_point_to_nm(mid);
  if (!mid_nm) return std::unexpected(std::move(mid_nm).error());
  auto circle = three_point_circle(start, mid, end);
  if (!circle) return std::unexpected(std::move(circle).error());
  const ThreePointCircle& c = *circle;
  const geom::GeomDirection2D direction = direction_of(c.counter_clockwise);

  // Centre form.
  const bool opposite = c.start.x - c.center.x == c.center.x - c.end.x &&
                        c.start.y - c.center.y == c.center.y - c.end.y;
  geom::GeomPath2D centered{
      .points = {c.start, c.end},
      .segs = {geom::GeomPathSegmentCircularArc{
          .center = c.center, .direction = direction, .major_arc = c.major && !opposite}}};
  const double center_error = std::fabs(std::hypot(static_cast<double>(c.start.x - c.center.x),
                                                   static_cast<double>(c.start.y - c.center.y)) -
                                        c.exact_radius) +
                              std::hypot(static_cast<double>(c.center.x) - c.exact_center_x,
                                         static_cast<double>(c.center.y) - c.exact_center_y);
  if (valid_path(centered) && center_error <= kArcToleranceNm) return centered;

  // Radius form.
  const std::optional<std::int64_t> radius = radius_for_chord(c.start, c.end, c.radius);
  if (!radius) {
    return std::unexpected(
        KicadImportError::invalid_input("source arc chord is outside the coordinate range"));
  }
  auto resolved = geom::semantic::resolve_endpoint_radius_arc(c.start, c.end, *radius,
                                                              !c.counter_clockwise, c.major);
  if (!resolved) {
    return std::unexpected(
        KicadImportError::invalid_input("source arc geometry: " + resolved.error()));
  }
  const double e1 = resolved_error(c, c.start, *resolved, *radius);
  if (std::isfinite(e1) && e1 <= kArcToleranceNm) {
    return geom::GeomPath2D{.points = {c.start, c.end},
                            .segs = {geom::GeomPathSegmentCircularArcByRadius{
                                .direction = direction, .major_arc = c.major, .radius = *radius}}};
  }

  // Two halves split at the mid point.
  struct Half {
    geom::KernelPoint from;
    geom::KernelPoint to;
    geom::FloatPoint2D from_vector;
    geom::FloatPoint2D to_vector;
  };
  const Half halves[2] = {{c.start, *mid_nm, c.start_vector, c.mid_vector},
                          {*mid_nm, c.end, c.mid_vector, c.end_vector}};
  double e2 = 0;
  std::vector<geom::GeomPathSegment2D> segs;
  for (const Half& half : halves) {
    const std::optional<std::int64_t> half_radius = radius_for_chord(half.from, half.to, c.radius);
    if (!half_radius) break;
    const double from_angle = std::atan2(half.from_vector.y, half.from_vector.x);
    const double to_angle = std::atan2(half.to_vector.y, half.to_vector.x);
    const double delta =
        positive_angle(c.counter_clockwise ? to_angle - from_angle : from_angle - to_angle);
    const bool half_major = delta > kPi;
    auto half_resolved = geom::semantic::resolve_endpoint_radius_arc(
        half.from, half.to, *half_radius, !c.counter_clockwise, half_major);
    if (!half_resolved) break;
    const double error = resolved_error(c, half.from, *half_resolved, *half_radius);
    if (error > e2) e2 = error;
    if (!(error <= kArcToleranceNm)) break;
    segs.push_back(geom::GeomPathSegmentCircularArcByRadius{
        .direction = direction, .major_arc = half_major, .radius = *half_radius});
  }
  if (segs.size() == 2) {
    geom::GeomPath2D split{.points = {c.start, *mid_nm, c.end}, .segs = std::move(segs)};
    if (valid_path(split)) return split;
  }
  return std::unexpected(KicadImportError::unsupported_mapping(
      "three-point arc cannot be retained within 10 nm; integer radius mapping changes its circle "
      "by " +
      fixed3(e1) + " nm and midpoint splitting by " + fixed3(e2) + " nm (canonical start " +
      point_text(c.start) + ", mid " + point_text(*mid_nm) + ", end " + point_text(c.end) + ")"));
}

}  // namespace kicad_import
