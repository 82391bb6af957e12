#include "data_models/model_ops/geom/semantic/endpoint_arcs.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <gmpxx.h>

#include "data_models/model_ops/geom/int128_mpz.hpp"

namespace geom::semantic {
namespace {

constexpr double kPi = std::numbers::pi;

// The endpoint/radius quantities, exact: chord² and (2·radius)².
struct ChordAndDiameter {
  mpz_class dx;
  mpz_class dy;
  mpz_class chord_squared;
  mpz_class diameter_squared;
};

ChordAndDiameter chord_and_diameter(const KernelPoint& start, const KernelPoint& end,
                                    std::int64_t radius) {
  ChordAndDiameter out;
  out.dx = mpz_from_int128(static_cast<__int128>(end.x) - start.x);
  out.dy = mpz_from_int128(static_cast<__int128>(end.y) - start.y);
  out.chord_squared = out.dx * out.dx + out.dy * out.dy;
  const mpz_class diameter = mpz_class(radius) * 2;
  out.diameter_squared = diameter * diameter;
  return out;
}

base::Result<double> project(const mpz_class& value, const char* label) {
  const double projected = mpz_to_double_nearest(value);
  if (!std::isfinite(projected)) {
    return base::fail(std::string(label) + " cannot be projected to f64");
  }
  return projected;
}

}  // namespace

double major_sweep(double minor_sweep) {
  double theta = 2.0 * kPi - minor_sweep;
  if (!(theta > kPi)) theta = std::nextafter(kPi, 4.0);
  return theta;
}

base::Status check_endpoint_radius_arc(const KernelPoint& start, const KernelPoint& end,
                                       std::int64_t radius, bool major_arc) {
  if (radius <= 0) return base::fail("endpoint/radius arc radius must be positive");
  if (start == end) return base::fail("endpoint/radius arc chord must be nonzero");
  const ChordAndDiameter q = chord_and_diameter(start, end, radius);
  const int comparison = cmp(q.chord_squared, q.diameter_squared);
  if (comparison > 0) return base::fail("endpoint/radius arc chord exceeds its diameter");
  if (major_arc && comparison == 0) {
    return base::fail("a semicircle must not be marked as a major arc");
  }
  return base::ok();
}

base::Result<ResolvedEndpointRadiusArc> resolve_endpoint_radius_arc(const KernelPoint& start,
                                                                    const KernelPoint& end,
                                                                    std::int64_t radius,
                                                                    bool clockwise,
                                                                    bool major_arc) {
  TARN_TRY_STATUS(check_endpoint_radius_arc(start, end, radius, major_arc));
  const ChordAndDiameter q = chord_and_diameter(start, end, radius);
  const mpz_class height = q.diameter_squared - q.chord_squared;

  auto dx = project(q.dx, "endpoint/radius arc delta");
  if (!dx) return std::unexpected(dx.error());
  auto dy = project(q.dy, "endpoint/radius arc delta");
  if (!dy) return std::unexpected(dy.error());
  auto chord_squared = project(q.chord_squared, "endpoint/radius arc chord");
  if (!chord_squared) return std::unexpected(chord_squared.error());
  auto height_d = project(height, "endpoint/radius arc height");
  if (!height_d) return std::unexpected(height_d.error());

  const double chord = std::sqrt(*chord_squared);
  const double m = std::clamp(chord / (2.0 * static_cast<double>(radius)), 0.0, 1.0);
  double theta = 2.0 * std::asin(m);
  if (major_arc) theta = major_sweep(theta);

  ResolvedEndpointRadiusArc out;
  out.sweep = clockwise ? -theta : theta;
  const double side = (clockwise == major_arc) ? 1.0 : -1.0;
  const double along_normal = side * (std::sqrt(*height_d) / 2.0) / chord;
  out.center_offset_x = *dx / 2.0 + along_normal * -*dy;
  out.center_offset_y = *dy / 2.0 + along_normal * *dx;
  return out;
}

base::Result<ResolvedEllipticalArc> resolve_endpoint_elliptical_arc(
    const KernelPoint& start, const KernelPoint& end, std::int64_t radius_x, std::int64_t radius_y,
    double rotation_degrees, bool clockwise, bool major_arc) {
  if (start == end) return base::fail("elliptical arc endpoints must be distinct");
  const double phi = rotation_degrees * 0.017453292519943295;
  const double c = std::cos(phi);
  const double s = std::sin(phi);
  const double dx = static_cast<double>(static_cast<__int128>(end.x) - start.x);
  const double dy = static_cast<double>(static_cast<__int128>(end.y) - start.y);

  const double hx = -dx / 2.0;
  const double hy = -dy / 2.0;
  const double x1 = c * hx + s * hy;
  const double y1 = -s * hx + c * hy;
  double rx = static_cast<double>(radius_x);
  double ry = static_cast<double>(radius_y);

  const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
  double k = 0.0;
  if (lambda > 1.0) {
    const double scale = std::sqrt(lambda);
    rx *= scale;
    ry *= scale;
  } else if (std::fabs(lambda - 1.0) <= 64.0 * 0x1p-52 * std::max(std::fabs(lambda), 1.0)) {
    k = 0.0;
  } else {
    const double denominator = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    if (denominator != 0.0) {
      const double numerator =
          std::max(0.0, rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1);
      k = std::sqrt(numerator / denominator);
    }
  }
  if (major_arc && k == 0.0) {
    return base::fail("a 180-degree elliptical arc must not be marked as major");
  }

  const double sigma = (clockwise == major_arc) ? 1.0 : -1.0;
  const double cx = sigma * k * rx * y1 / ry;
  const double cy = -sigma * k * ry * x1 / rx;

  ResolvedEllipticalArc out;
  out.center_offset_x = dx / 2.0 + c * cx - s * cy;
  out.center_offset_y = dy / 2.0 + s * cx + c * cy;

  const double ux = (x1 - cx) / rx;
  const double uy = (y1 - cy) / ry;
  const double vx = (-x1 - cx) / rx;
  const double vy = (-y1 - cy) / ry;
  out.start_angle = std::atan2(uy, ux);
  double delta = std::atan2(std::fabs(ux * vy - uy * vx), ux * vx + uy * vy);
  if (major_arc) delta = major_sweep(delta);
  out.sweep = clockwise ? -delta : delta;
  out.radius_x = rx;
  out.radius_y = ry;
  out.rotation = phi;
  return out;
}

}  // namespace geom::semantic
