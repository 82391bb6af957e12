#include "cad/kicad_tobble/cad-text-realization/text_contours/bezier_flatten.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace text::cad_text_realization {

namespace {

constexpr double kDefaultTolerance = 10.0;
constexpr double kSameSideFlatness = 0.5625;
constexpr double kOppositeSideFlatness = 0.19753086419753085;
constexpr double kShortFirstLeg = 1e-6;
constexpr double kInflectionSeparation = 1e-5;
constexpr double kD4 = 0.20696714908083091;
constexpr double kOneMinusD = 0.3255102498039183;
constexpr double kB2 = 0.1563317970681856;
constexpr double kOneMinusB = 0.60461184;

constexpr const char* kNotFinite = "Bezier coordinates and tolerance must be finite";
constexpr const char* kSubdivisionNotFinite = "Bezier subdivision produced a non-finite coordinate";
constexpr const char* kPointLimit = "flattened point count exceeds the configured limit";
constexpr const char* kWorkLimit = "Bezier decomposition work exceeds the configured limit";
constexpr const char* kStackLimit = "Bezier work stack exceeds the configured limit";
constexpr const char* kQuadraticLimit = "quadratic segment count exceeds the configured work limit";

using Cubic = std::array<geom::FloatPoint2D, 4>;

geom::FloatPoint2D operator-(geom::FloatPoint2D a, geom::FloatPoint2D b) {
  return {a.x - b.x, a.y - b.y};
}
geom::FloatPoint2D operator+(geom::FloatPoint2D a, geom::FloatPoint2D b) {
  return {a.x + b.x, a.y + b.y};
}
geom::FloatPoint2D operator*(geom::FloatPoint2D a, double k) { return {a.x * k, a.y * k}; }
geom::FloatPoint2D operator*(double k, geom::FloatPoint2D a) { return {k * a.x, k * a.y}; }
double cross(geom::FloatPoint2D u, geom::FloatPoint2D v) { return u.x * v.y - u.y * v.x; }
double dot(geom::FloatPoint2D u, geom::FloatPoint2D v) { return u.x * v.x + u.y * v.y; }
bool finite(geom::FloatPoint2D p) { return std::isfinite(p.x) && std::isfinite(p.y); }

BezierFlattenError limit(const char* message) {
  return {message, BezierFlattenErrorKind::limit_exceeded};
}
BezierFlattenError geometry(const char* message) {
  return {message, BezierFlattenErrorKind::invalid_geometry};
}

std::pair<Cubic, Cubic> split(const Cubic& q, double t) {
  const geom::FloatPoint2D q01 = q[0] + (q[1] - q[0]) * t;
  const geom::FloatPoint2D q12 = q[1] + (q[2] - q[1]) * t;
  const geom::FloatPoint2D q23 = q[2] + (q[3] - q[2]) * t;
  const geom::FloatPoint2D q012 = q01 + (q12 - q01) * t;
  const geom::FloatPoint2D q123 = q12 + (q23 - q12) * t;
  const geom::FloatPoint2D c = q012 + (q123 - q012) * t;
  return {Cubic{q[0], q01, q012, c}, Cubic{c, q123, q23, q[3]}};
}

double chord_squared(const Cubic& q) {
  const geom::FloatPoint2D c = q[3] - q[0];
  return dot(c, c);
}

// Call only with a chord of non-zero length.
bool is_flat(const Cubic& q, double tol) {
  const geom::FloatPoint2D c = q[3] - q[0];
  const double l2 = dot(c, c);
  const double e1 = cross(q[1] - q[0], c);
  const double e2 = cross(q[2] - q[0], c);
  const double k = e1 * e2 > 0.0 ? kSameSideFlatness : kOppositeSideFlatness;
  const double tol2 = tol * tol;
  return tol2 >= (e1 * e1 / l2) * k && tol2 >= (e2 * e2 / l2) * k;
}

struct Flattener {
  double tol;
  std::uint64_t max_points;
  std::uint64_t max_work;
  FlattenedCurve out;

  std::expected<void, BezierFlattenError> push(geom::FloatPoint2D p) {
    if (out.points.size() >= max_points) return std::unexpected(limit(kPointLimit));
    out.points.push_back(p);
    return {};
  }

  std::expected<void, BezierFlattenError> subdivide(const Cubic& piece) {
    std::vector<Cubic> stack{piece};
    while (!stack.empty()) {
      if (out.work >= max_work) return std::unexpected(limit(kWorkLimit));
      const Cubic top = stack.back();
      out.work += 1;
      if (top[3] == top[0]) {
        stack.pop_back();
        continue;
      }
      if (chord_squared(top) == 0.0 || is_flat(top, tol)) {
        auto pushed = push(top[3]);
        if (!pushed) return pushed;
        stack.pop_back();
        continue;
      }
      const std::uint64_t left = max_work > out.work ? max_work - out.work : 0;
      if (stack.size() >= left) return std::unexpected(limit(kStackLimit));
      auto [head, rest] = split(top, 0.5);
      stack.back() = rest;
      stack.push_back(head);
    }
    return {};
  }

  std::expected<void, BezierFlattenError> piece(Cubic q) {
    if (out.work >= max_work) return std::unexpected(limit(kWorkLimit));
    if (!finite(q[3])) {
      out.work += 1;
      return std::unexpected(geometry(kSubdivisionNotFinite));
    }
    for (;;) {
      out.work += 1;
      if (!finite(q[0]) || !finite(q[1]) || !finite(q[2])) {
        return std::unexpected(geometry(kSubdivisionNotFinite));
      }
      if (chord_squared(q) == 0.0 || is_flat(q, tol)) return push(q[3]);
      const geom::FloatPoint2D v = q[1] - q[0];
      if (dot(v, v) < kShortFirstLeg) return subdivide(q);
      const double length = std::sqrt(dot(v, v));
      const double s = (q[2].x * (v.y / length)) + (q[2].y * ((q[0].x - q[1].x) / length)) +
                       ((q[0].y * q[1].x - q[0].x * q[1].y) / length);
      if (s == 0.0) return subdivide(q);
      const double t = 2.0 * std::sqrt(tol / (3.0 * std::fabs(s)));
      if (t > 1.0 || !std::isfinite(t)) return subdivide(q);
      auto [head, rest] = split(q, t);
      if (chord_squared(head) == 0.0 || is_flat(head, tol)) {
        auto pushed = push(head[3]);
        if (!pushed) return pushed;
      } else {
        auto divided = subdivide(head);
        if (!divided) return divided;
      }
      q = rest;
      if (out.work >= max_work) return std::unexpected(limit(kWorkLimit));
    }
  }
};

double approx_parabola_integral(double x) {
  return x / (kOneMinusD + std::pow(0.25 * x * x + kD4, 0.25));
}

double approx_parabola_inverse_integral(double x) {
  return x * (kOneMinusB + std::sqrt(0.25 * x * x + kB2));
}

}  // namespace

std::vector<double> cubic_inflection_parameters(geom::FloatPoint2D q0, geom::FloatPoint2D q1,
                                                geom::FloatPoint2D q2, geom::FloatPoint2D q3) {
  const geom::FloatPoint2D a = 3.0 * (q1 - q0);
  const geom::FloatPoint2D d = 3.0 * q0 - 6.0 * q1 + 3.0 * q2;
  const geom::FloatPoint2D c = q3 - 3.0 * q2 + (3.0 * q1 - q0);
  const double f = 3.0 * (d.y * c.x - d.x * c.y);
  const double g = 3.0 * (c.x * a.y - c.y * a.x);
  const double h = a.y * d.x - a.x * d.y;
  if (f == 0.0) return {};
  const double disc = g * g - 4.0 * f * h;
  if (disc < 0.0) return {};
  const double root = std::sqrt(disc);
  const double r1 = (-g - root) / (2.0 * f);
  const double r2 = (root - g) / (2.0 * f);
  const bool keep1 = r1 > 0.0 && r1 < 1.0;
  const bool keep2 = r2 > 0.0 && r2 < 1.0;
  if (keep1 && keep2) {
    const double lo = std::min(r1, r2);
    const double hi = std::max(r1, r2);
    if (hi - lo > kInflectionSeparation) return {lo, hi};
    return {lo};
  }
  if (keep1) return {r1};
  if (keep2) return {r2};
  return {};
}

FlattenOutcome flatten_bezier_outline(geom::FloatPoint2D p0, geom::FloatPoint2D p1,
                                      geom::FloatPoint2D p2, geom::FloatPoint2D p3,
                                      double tolerance, std::uint64_t max_curve_points,
                                      std::uint64_t max_work) {
  if (!std::isfinite(tolerance) || !finite(p0) || !finite(p1) || !finite(p2) || !finite(p3)) {
    return std::unexpected(geometry(kNotFinite));
  }
  Flattener f{tolerance <= 0.0 ? kDefaultTolerance : tolerance, max_curve_points, max_work, {}};
  f.out.points.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(max_curve_points, 256)));
  if (max_curve_points == 0) return std::unexpected(limit(kPointLimit));
  f.out.points.push_back(p0);
  if (max_work == 0) return std::unexpected(limit(kWorkLimit));
  f.out.work = 1;

  const Cubic curve{p0, p1, p2, p3};
  const geom::FloatPoint2D o = p1 - p0;
  const geom::FloatPoint2D m = p2 - p1;
  const geom::FloatPoint2D l = p3 - p2;
  const double c1 = cross(o, m);
  const double c2 = cross(m, l);
  const double c3 = cross(o, l);
  const double d1 = dot(o, m);
  const double d2 = dot(m, l);
  bool split_at_inflections = false;
  if (c1 * c2 < 0.0) {
    split_at_inflections = true;
  } else if (c1 * c3 > 0.0) {
    split_at_inflections = false;
  } else {
    split_at_inflections = (d1 > 0.0) == (d2 > 0.0);
  }

  std::expected<void, BezierFlattenError> status;
  if (!split_at_inflections) {
    status = f.piece(curve);
  } else {
    const std::vector<double> ts = cubic_inflection_parameters(p0, p1, p2, p3);
    if (ts.empty()) {
      status = f.piece(curve);
    } else if (ts.size() == 1) {
      auto [head, rest] = split(curve, ts[0]);
      status = f.piece(head);
      if (status) status = f.piece(rest);
    } else {
      auto [head, rest] = split(curve, ts[0]);
      status = f.piece(head);
      if (status) {
        const std::vector<double> again =
            cubic_inflection_parameters(rest[0], rest[1], rest[2], rest[3]);
        if (again.empty()) {
          status = f.push(p3);
        } else {
          auto [head2, rest2] = split(rest, again[0]);
          status = f.subdivide(head2);
          if (status) status = f.piece(rest2);
        }
      }
    }
  }
  if (!status) return std::unexpected(status.error());
  return std::move(f.out);
}

FlattenOutcome flatten_quadratic_bezier(geom::FloatPoint2D p0, geom::FloatPoint2D p1,
                                        geom::FloatPoint2D p2, double tolerance,
                                        std::uint64_t max_curve_points, std::uint64_t max_work) {
  if (!std::isfinite(tolerance) || !finite(p0) || !finite(p1) || !finite(p2)) {
    return std::unexpected(geometry(kNotFinite));
  }
  if (max_work == 0) return std::unexpected(limit(kWorkLimit));
  Flattener f{tolerance <= 0.0 ? kDefaultTolerance : tolerance, max_curve_points, max_work, {}};
  f.out.points.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(max_curve_points, 256)));
  f.out.work = 1;

  auto straight = [&]() -> FlattenOutcome {
    auto first = f.push(p0);
    if (!first) return std::unexpected(first.error());
    auto last = f.push(p2);
    if (!last) return std::unexpected(last.error());
    f.out.work = 1;
    return std::move(f.out);
  };

  const geom::FloatPoint2D dd = 2.0 * p1 - p0 - p2;
  const double cr = cross(p2 - p0, dd);
  const double len = std::hypot(dd.x, dd.y);
  if (cr == 0.0 || len == 0.0) return straight();
  const double x0 = dot(p1 - p0, dd) / cr;
  const double x2 = dot(p2 - p1, dd) / cr;
  if (x0 == x2) return straight();
  const double scale = std::fabs(cr) / (std::fabs(x2 - x0) * len);
  if (!(scale > 0.0)) return straight();

  const double tol = f.tol;
  const double a0 = approx_parabola_integral(x0);
  const double a2 = approx_parabola_integral(x2);
  const double count = std::ceil(std::sqrt(scale / tol) * (0.5 * std::fabs(a2 - a0)));
  if (!std::isfinite(count) || count > static_cast<double>(max_work)) {
    return std::unexpected(limit(kQuadraticLimit));
  }
  const std::uint64_t n = static_cast<std::uint64_t>(count);
  auto first = f.push(p0);
  if (!first) return std::unexpected(first.error());
  const double u0 = approx_parabola_inverse_integral(a0);
  const double u2 = approx_parabola_inverse_integral(a2);
  if (u0 != u2) {
    for (std::uint64_t i = 1; i < n; ++i) {
      const double a = a0 + (static_cast<double>(i) * (a2 - a0)) / static_cast<double>(n);
      const double u = approx_parabola_inverse_integral(a);
      const double t = (u - u0) / (u2 - u0);
      const double mt = 1.0 - t;
      const geom::FloatPoint2D p = t * t * p2 + ((2.0 * mt * t) * p1 + mt * mt * p0);
      auto pushed = f.push(p);
      if (!pushed) return std::unexpected(pushed.error());
      f.out.work += 1;
    }
  }
  auto last = f.push(p2);
  if (!last) return std::unexpected(last.error());
  return std::move(f.out);
}

}  // namespace text::cad_text_realization
