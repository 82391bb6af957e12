#include "data_models/model_ops/geom/affine.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace geom {
namespace {

using Kind = GeomAffineError::Kind;

constexpr std::int64_t kExactDoubleLimit = std::int64_t{1} << 53;
// −2^63 and 2^63 as doubles, both exact.
constexpr double kSignedMin = -9223372036854775808.0;
constexpr double kSignedEnd = 9223372036854775808.0;

std::unexpected<GeomAffineError> not_finite(const char* label) {
  return std::unexpected(GeomAffineError{Kind::NotFinite, label});
}

std::unexpected<GeomAffineError> failure(Kind kind) {
  return std::unexpected(GeomAffineError{kind, ""});
}

bool all_finite(const GeomAffine2D& t) {
  return std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) &&
         std::isfinite(t.tx) && std::isfinite(t.ty);
}

bool exact_as_double(std::int64_t v) { return v >= -kExactDoubleLimit && v <= kExactDoubleLimit; }

bool within_signed(double rounded) { return rounded >= kSignedMin && rounded < kSignedEnd; }

// X = (a·x + c·y) + tx and Y = (b·x + d·y) + ty, each operation rounded on its own.
FloatPoint2D map(const GeomAffine2D& t, double x, double y) {
  const double ax = t.a * x;
  const double cy = t.c * y;
  const double bx = t.b * x;
  const double dy = t.d * y;
  return FloatPoint2D{(ax + cy) + t.tx, (bx + dy) + t.ty};
}

}  // namespace

std::string fmt_affine_error(const GeomAffineError& error) {
  switch (error.kind) {
    case Kind::NotFinite:
      return std::string(error.label) + " is not finite";
    case Kind::CoordinateOutOfExactRange:
      return "coordinate exceeds the exact f64 integer range";
    case Kind::ResultOutOfSignedRange:
      return "affine result exceeds signed i64";
    case Kind::Singular:
      return "affine transform is singular";
    case Kind::BoundsInverted:
      return "bounds maximum precedes minimum";
  }
  return "affine error";
}

namespace affine {

AffineResult<GeomAffine2D> from_carrier(const GeomAffine2D& carrier) {
  if (!all_finite(carrier)) return not_finite("geom.affine2d");
  return carrier;
}

AffineResult<GeomAffine2D> ensure_finite(const GeomAffine2D& transform) {
  if (!all_finite(transform)) return not_finite("affine transform");
  return transform;
}

AffineResult<GeomAffine2D> translation(double tx, double ty) {
  if (!std::isfinite(tx) || !std::isfinite(ty)) return not_finite("translation");
  return GeomAffine2D{.a = 1.0, .b = 0.0, .c = 0.0, .d = 1.0, .tx = tx, .ty = ty};
}

AffineResult<GeomAffine2D> uniform_scale(double s) {
  if (!std::isfinite(s)) return not_finite("scale");
  return GeomAffine2D{.a = s, .b = 0.0, .c = 0.0, .d = s, .tx = 0.0, .ty = 0.0};
}

AffineResult<GeomAffine2D> compose(const GeomAffine2D& p, const GeomAffine2D& c) {
  if (!all_finite(p)) return not_finite("parent affine transform");
  if (!all_finite(c)) return not_finite("child affine transform");
  GeomAffine2D r;
  r.a = p.a * c.a + p.c * c.b;
  r.b = p.b * c.a + p.d * c.b;
  r.c = p.a * c.c + p.c * c.d;
  r.d = p.b * c.c + p.d * c.d;
  r.tx = (p.a * c.tx + p.c * c.ty) + p.tx;
  r.ty = (p.b * c.tx + p.d * c.ty) + p.ty;
  if (!all_finite(r)) return not_finite("composed affine transform");
  return r;
}

AffineResult<GeomAffine2D> invert(const GeomAffine2D& t) {
  if (!all_finite(t)) return not_finite("affine transform");
  const double ad = t.a * t.d;
  const double cb = t.c * t.b;
  const double det = ad - cb;
  if (!std::isfinite(det)) return not_finite("affine determinant");
  if (std::fabs(det) <= 1e-12) return failure(Kind::Singular);
  GeomAffine2D r;
  r.a = t.d / det;
  r.b = -t.b / det;
  r.c = -t.c / det;
  r.d = t.a / det;
  r.tx = (t.c * t.ty - t.d * t.tx) / det;
  r.ty = (t.b * t.tx - t.a * t.ty) / det;
  if (!all_finite(r)) return not_finite("inverse affine transform");
  return r;
}

AffineResult<Coordinate2D> transform_point(const GeomAffine2D& t, const Coordinate2D& p) {
  if (!exact_as_double(p.x) || !exact_as_double(p.y)) {
    return failure(Kind::CoordinateOutOfExactRange);
  }
  if (!all_finite(t)) return not_finite("affine transform");
  const FloatPoint2D q = map(t, static_cast<double>(p.x), static_cast<double>(p.y));
  if (!std::isfinite(q.x) || !std::isfinite(q.y)) return not_finite("transformed point");
  // Ties to even under the default rounding mode.
  const double rx = std::nearbyint(q.x);
  if (!within_signed(rx)) return failure(Kind::ResultOutOfSignedRange);
  const double ry = std::nearbyint(q.y);
  if (!within_signed(ry)) return failure(Kind::ResultOutOfSignedRange);
  return Coordinate2D{static_cast<std::int64_t>(rx), static_cast<std::int64_t>(ry)};
}

AffineResult<FloatPoint2D> transform_float_point(const GeomAffine2D& t, const FloatPoint2D& p) {
  if (!all_finite(t)) return not_finite("affine transform");
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return not_finite("input point");
  const FloatPoint2D q = map(t, p.x, p.y);
  if (!std::isfinite(q.x) || !std::isfinite(q.y)) return not_finite("transformed point");
  return q;
}

AffineResult<GeomBounds2D> transform_bounds(const GeomAffine2D& t, const GeomBounds2D& bounds) {
  if (bounds.max.x < bounds.min.x || bounds.max.y < bounds.min.y) {
    return failure(Kind::BoundsInverted);
  }
  if (!exact_as_double(bounds.min.x) || !exact_as_double(bounds.min.y) ||
      !exact_as_double(bounds.max.x) || !exact_as_double(bounds.max.y)) {
    return failure(Kind::CoordinateOutOfExactRange);
  }
  if (!all_finite(t)) return not_finite("affine transform");
  const double x0 = static_cast<double>(bounds.min.x);
  const double y0 = static_cast<double>(bounds.min.y);
  const double x1 = static_cast<double>(bounds.max.x);
  const double y1 = static_cast<double>(bounds.max.y);
  const FloatPoint2D corners[4] = {{x0, y0}, {x0, y1}, {x1, y0}, {x1, y1}};
  double lo_x = 0, lo_y = 0, hi_x = 0, hi_y = 0;
  for (int i = 0; i < 4; ++i) {
    const FloatPoint2D q = map(t, corners[i].x, corners[i].y);
    if (!std::isfinite(q.x) || !std::isfinite(q.y)) return not_finite("transformed point");
    lo_x = i == 0 ? q.x : std::min(lo_x, q.x);
    lo_y = i == 0 ? q.y : std::min(lo_y, q.y);
    hi_x = i == 0 ? q.x : std::max(hi_x, q.x);
    hi_y = i == 0 ? q.y : std::max(hi_y, q.y);
  }
  const double out[4] = {std::floor(lo_x), std::floor(lo_y), std::ceil(hi_x), std::ceil(hi_y)};
  for (const double v : out) {
    if (!within_signed(v)) return failure(Kind::ResultOutOfSignedRange);
  }
  return GeomBounds2D{
      .min = {static_cast<std::int64_t>(out[0]), static_cast<std::int64_t>(out[1])},
      .max = {static_cast<std::int64_t>(out[2]), static_cast<std::int64_t>(out[3])}};
}

}  // namespace affine
}  // namespace geom
