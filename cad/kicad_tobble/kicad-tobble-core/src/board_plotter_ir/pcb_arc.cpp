#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/pcb_arc.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace kicad {
namespace {

constexpr double kSourceClamp = 2147483637.0;
constexpr std::int64_t kI32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kI32Max = std::numeric_limits<std::int32_t>::max();
constexpr double kDegree = 0.017453292519943295;
constexpr double kEpsilon = 2.220446049250313e-16;

KicadSourceError arc_error(std::string_view message) {
  return make_source_error(std::string(message), std::nullopt, source_stage::kSemantic,
                           source_kind::kMissingFamilies);
}

KicadSourceError range_error() {
  return arc_error("PCB shape arc exceeds defined Source integer arithmetic");
}

bool fits(std::int64_t v) { return v >= kI32Min && v <= kI32Max; }

std::optional<std::int64_t> fitting_difference(std::int64_t a, std::int64_t b) {
  const std::int64_t d = a - b;  // inputs are clamped source integers, so no 64-bit overflow
  if (!fits(d)) return std::nullopt;
  return d;
}

std::int64_t source_coordinate(double mm) {
  const double v = std::max(-kSourceClamp, mm * 1e6);
  if (v > kSourceClamp) return static_cast<std::int64_t>(kSourceClamp);
  return static_cast<std::int64_t>(std::round(v));
}

std::optional<std::int64_t> round_source(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  const double r = std::round(v);
  if (r > static_cast<double>(kI32Max) || r < static_cast<double>(kI32Min)) return std::nullopt;
  return static_cast<std::int64_t>(r);
}

double sq(double u, double v) { return ((u / v) * u) / v; }

// Steps shared by the mid and angle computations: the vectors and the end angle that lies
// after the start angle.
struct EndAngles {
  std::int64_t dsx = 0;
  std::int64_t dsy = 0;
  double start = 0;
  double end = 0;
};

ArcResult<EndAngles> end_angles(geom::KernelPoint s, geom::KernelPoint e, geom::KernelPoint c) {
  auto dsx = fitting_difference(s.x, c.x);
  auto dsy = fitting_difference(s.y, c.y);
  auto dex = fitting_difference(e.x, c.x);
  auto dey = fitting_difference(e.y, c.y);
  if (!dsx || !dsy || !dex || !dey) return std::unexpected(range_error());
  const double ts = exact_vector_angle(*dsx, *dsy);
  const double te = exact_vector_angle(*dex, *dey);
  double end = te == ts ? ts + 360.0 : te;
  while (ts > end) end += 360.0;
  return EndAngles{*dsx, *dsy, ts, end};
}

}  // namespace

double exact_vector_angle(std::int64_t dx, std::int64_t dy) {
  if (dy == 0) return dx >= 0 ? 0.0 : -180.0;
  if (dx == 0) return dy > 0 ? 90.0 : -90.0;
  const double fx = static_cast<double>(dx);
  const double fy = static_cast<double>(dy);
  if (fx == fy) return fx > 0 ? 45.0 : -135.0;
  if (fx == -fy) return fx > 0 ? -45.0 : 135.0;
  return std::atan2(fy, fx) / kDegree;
}

std::array<ArcResult<geom::KernelPoint>, 3> to_source_integer_points(geom::FloatPoint2D start,
                                                                     geom::FloatPoint2D mid,
                                                                     geom::FloatPoint2D end) {
  auto convert = [](geom::FloatPoint2D p) -> ArcResult<geom::KernelPoint> {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
      return std::unexpected(arc_error("effective PCB arc coordinates must be finite"));
    }
    return geom::KernelPoint{source_coordinate(p.x), source_coordinate(p.y)};
  };
  return {convert(start), convert(mid), convert(end)};
}

ArcResult<std::array<geom::KernelPoint, 3>> source_integer_arc_points(geom::FloatPoint2D start,
                                                                      geom::FloatPoint2D mid,
                                                                      geom::FloatPoint2D end) {
  auto points = to_source_integer_points(start, mid, end);
  for (auto& p : points) {
    if (!p) return std::unexpected(p.error());
  }
  return std::array<geom::KernelPoint, 3>{*points[0], *points[1], *points[2]};
}

ArcResult<geom::FloatPoint2D> effective_arc_centre(geom::KernelPoint s, geom::KernelPoint m,
                                                   geom::KernelPoint e) {
  const double x1 = static_cast<double>(s.x), y1 = static_cast<double>(s.y);
  const double x2 = static_cast<double>(m.x), y2 = static_cast<double>(m.y);
  const double x3 = static_cast<double>(e.x), y3 = static_cast<double>(e.y);
  if (std::max({x1, x2, x3}) - std::min({x1, x2, x3}) < 5 &&
      std::max({y1, y2, y3}) - std::min({y1, y2, y3}) < 5) {
    return geom::FloatPoint2D{(x1 + x2 + x3) / 3, (y1 + y2 + y3) / 3};
  }
  const double a_dx = x2 - x1, a_dy = y2 - y1, b_dx = x3 - x2, b_dy = y3 - y2;
  if ((a_dx == 0 && b_dy == 0) || (a_dy == 0 && b_dx == 0)) {
    return geom::FloatPoint2D{(x1 + x3) * 0.5, (y1 + y3) * 0.5};
  }
  const double a_dxp = a_dx == 0 ? kEpsilon : a_dx;
  const double b_dxp = b_dx == 0 ? -kEpsilon : b_dx;
  const double a_slope = a_dy / a_dxp;
  const double b_slope = b_dy / b_dxp;
  double a = a_slope;
  double b = b_slope;
  if (a_slope == b_slope) {
    if (s == e) return geom::FloatPoint2D{(x1 + x2) * 0.5, (y1 + y2) * 0.5};
    a = a_slope + kEpsilon;
    b = b_slope - kEpsilon;
  }
  if (a == 0) a = 1e-10;
  if (b == 0) b = 1e-10;

  const double sxa = x1 + x2;
  const double sxb = x3 + x2;
  const double p = (b * a) * (y1 - y3);
  const double q = b * sxa;
  const double r = a * sxb;
  const double n = (q + p) - r;
  const double t_den = (b - a) + (b - a);
  const double cx = n / t_den;
  const double t = sxa * 0.5 - cx;
  const double cy = (y2 + y1) * 0.5 + t / a;
  if (std::isnan(cx) || std::isnan(cy)) {
    return std::unexpected(arc_error("effective PCB arc centre is undefined"));
  }
  if (std::isinf(cx) || std::isinf(cy)) return geom::FloatPoint2D{cx, cy};

  constexpr double k = 0.7071067811865476;
  const double da_slope =
      a_slope * std::sqrt((0.5 / a_dxp) * (0.5 / a_dxp) + (0.5 / a_dy) * (0.5 / a_dy));
  const double db_slope =
      b_slope * std::sqrt((0.5 / b_dxp) * (0.5 / b_dxp) + (0.5 / b_dy) * (0.5 / b_dy));
  const double qa = sq(da_slope, a);
  const double qb = sq(db_slope, b);
  const double dp = p * std::sqrt((qb + qa) + sq(k, y1 - y3));
  const double dq = q * std::sqrt(sq(k, sxa) + qb);
  const double dr = r * std::sqrt(sq(k, sxb) + qa);
  const double dt = 2 * std::sqrt(da_slope * da_slope + db_slope * db_slope);
  const double dn = std::sqrt(dr * dr + (dq * dq + dp * dp));
  const double dcx = cx * std::sqrt(sq(dt, t_den) + sq(dn, n));
  const double s_unc = std::sqrt(dcx * dcx + 0.125);
  const double ty = (t / a) * std::sqrt(sq(s_unc, t) + qa);
  const double dcy = std::sqrt(ty * ty + 0.125);

  for (const double grid : {100.0, 10.0}) {
    const double half = grid / 2;
    const double sx = std::floor((half + cx) / grid) * grid;
    const double sy = std::floor((half + cy) / grid) * grid;
    if (dcx > std::fabs(sx - cx) && dcy > std::fabs(sy - cy)) return geom::FloatPoint2D{sx, sy};
  }
  return geom::FloatPoint2D{cx, cy};
}

ArcResult<geom::KernelPoint> arc_mid_from_ends(geom::KernelPoint start, geom::KernelPoint end,
                                               geom::KernelPoint centre) {
  auto angles = end_angles(start, end, centre);
  if (!angles) return std::unexpected(angles.error());
  double h = (angles->end - angles->start) * (-0.5);
  while (h < 0) h += 360.0;
  while (h >= 360.0) h -= 360.0;
  const std::int64_t dsx = angles->dsx;
  const std::int64_t dsy = angles->dsy;
  std::int64_t rx = 0;
  std::int64_t ry = 0;
  if (h == 0) {
    rx = dsx;
    ry = dsy;
  } else if (h == 90) {
    if (dsx == kI32Min) return std::unexpected(range_error());
    rx = dsy;
    ry = -dsx;
  } else if (h == 180) {
    if (dsx == kI32Min || dsy == kI32Min) return std::unexpected(range_error());
    rx = -dsx;
    ry = -dsy;
  } else if (h == 270) {
    if (dsy == kI32Min) return std::unexpected(range_error());
    rx = -dsy;
    ry = dsx;
  } else {
    const double theta = h * kDegree;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    auto x = round_source(c * static_cast<double>(dsx) + s * static_cast<double>(dsy));
    auto y = round_source(c * static_cast<double>(dsy) - s * static_cast<double>(dsx));
    if (!x || !y) return std::unexpected(range_error());
    rx = *x;
    ry = *y;
  }
  const std::int64_t mx = centre.x + rx;
  const std::int64_t my = centre.y + ry;
  if (!fits(mx) || !fits(my)) return std::unexpected(range_error());
  return geom::KernelPoint{mx, my};
}

ArcResult<std::pair<double, double>> arc_angles_from_ends(geom::KernelPoint start,
                                                          geom::KernelPoint end,
                                                          geom::KernelPoint centre) {
  auto angles = end_angles(start, end, centre);
  if (!angles) return std::unexpected(angles.error());
  return std::pair<double, double>{angles->start, angles->end};
}

ArcResult<PcbShapeArc> compute_pcb_shape_arc(geom::FloatPoint2D start, geom::FloatPoint2D mid,
                                             geom::FloatPoint2D end) {
  auto points = source_integer_arc_points(start, mid, end);
  if (!points) return std::unexpected(points.error());
  auto [s, m, e] = *points;
  auto centre = effective_arc_centre(s, m, e);
  if (!centre) return std::unexpected(centre.error());
  auto cx = round_source(centre->x);
  auto cy = round_source(centre->y);
  if (!cx || !cy) return std::unexpected(range_error());
  const geom::KernelPoint c{*cx, *cy};

  auto given_mid = arc_mid_from_ends(s, e, c);
  if (!given_mid) return std::unexpected(given_mid.error());
  auto d1x = fitting_difference(given_mid->x, m.x);
  auto d1y = fitting_difference(given_mid->y, m.y);
  auto d2x = fitting_difference(given_mid->x, c.x);
  auto d2y = fitting_difference(given_mid->y, c.y);
  if (!d1x || !d1y || !d2x || !d2y) return std::unexpected(range_error());
  const double f1x = static_cast<double>(*d1x), f1y = static_cast<double>(*d1y);
  const double f2x = static_cast<double>(*d2x), f2y = static_cast<double>(*d2y);
  const double dist1 = f1y * f1y + f1x * f1x;
  const double dist2 = f2y * f2y + f2x * f2x;

  PcbShapeArc arc;
  arc.start = s;
  arc.end = e;
  arc.mid = m;
  arc.centre = c;
  if (dist1 > dist2) {
    std::swap(arc.start, arc.end);
    arc.ends_swapped = true;
    // A closed arc keeps its given mid: swapping equal ends changes nothing to recompute from.
    if (arc.start != arc.end) {
      auto swapped_mid = arc_mid_from_ends(arc.start, arc.end, c);
      if (!swapped_mid) return std::unexpected(swapped_mid.error());
      arc.mid = *swapped_mid;
    }
  }
  auto angles = arc_angles_from_ends(arc.start, arc.end, c);
  if (!angles) return std::unexpected(angles.error());
  arc.start_angle = angles->first;
  arc.end_angle = angles->second;
  auto rx = fitting_difference(arc.start.x, c.x);
  auto ry = fitting_difference(arc.start.y, c.y);
  if (!rx || !ry) return std::unexpected(range_error());
  const double fx = static_cast<double>(*rx), fy = static_cast<double>(*ry);
  const double radius = std::round(std::min(std::sqrt(fy * fy + fx * fx), 1073741823.5));
  arc.radius = radius < 2 ? 1 : static_cast<std::int64_t>(radius);
  arc.sweep = arc.end_angle - arc.start_angle;
  return arc;
}

ArcResult<EffectivePcbArc> effective_pcb_arc_orientation(geom::FloatPoint2D start,
                                                         geom::FloatPoint2D mid,
                                                         geom::FloatPoint2D end) {
  auto points = source_integer_arc_points(start, mid, end);
  if (!points) return std::unexpected(points.error());
  auto [s, m, e] = *points;
  const bool closed = s == e;
  bool positive = false;
  if (!closed) {
    std::int64_t p1 = 0, p2 = 0, o = 0;
    if (__builtin_mul_overflow(s.y - m.y, e.x - m.x, &p1) ||
        __builtin_mul_overflow(s.x - m.x, e.y - m.y, &p2) || __builtin_sub_overflow(p1, p2, &o)) {
      return std::unexpected(
          arc_error("effective PCB arc orientation exceeds the defined source integer range"));
    }
    positive = o > 0;
  }
  auto centre = effective_arc_centre(s, m, e);
  if (!centre) return std::unexpected(centre.error());
  auto clamp = [](double v) -> std::int64_t {
    if (v < -2147483548.0) return -2147483548;
    if (v > 2147483547.0) return 2147483547;
    return static_cast<std::int64_t>(std::round(v));
  };
  const geom::KernelPoint c{clamp(centre->x), clamp(centre->y)};
  const std::int64_t dx = s.x - c.x;
  const std::int64_t dy = s.y - c.y;
  EffectivePcbArc arc;
  arc.start = s;
  arc.mid = m;
  arc.end = e;
  arc.centre = c;
  const double fx = static_cast<double>(dx), fy = static_cast<double>(dy);
  arc.radius = std::sqrt(fy * fy + fx * fx);
  const double a = exact_vector_angle(dx, dy);
  arc.start_angle = a < 0 ? a + 360.0 : a;
  if (closed) {
    arc.sweep = 360.0;
  } else {
    double d = exact_vector_angle(e.x - c.x, e.y - c.y) - a;
    if (positive) {
      if (d < 0) d += 360.0;
    } else if (d > 0) {
      d -= 360.0;
    }
    arc.sweep = d;
  }
  return arc;
}

}  // namespace kicad
