#include <gtest/gtest.h>
#include "data_models/model_ops/geom/geom_types.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "data_models/model_ops/geom/curve_flatten.hpp"
#include "data_models/model_ops/geom/tests/semantic_test_support.hpp"

namespace geom {
namespace {

namespace cf = curve_flatten;
using testing::center_arc;
using testing::line_path;
using testing::line_ring;
using testing::result_text;

constexpr auto kCcw = GeomDirection2D::counterClockwise;
constexpr auto kCw = GeomDirection2D::clockwise;

double distance(const KernelPoint& p, double cx, double cy) {
  return std::hypot(static_cast<double>(p.x) - cx, static_cast<double>(p.y) - cy);
}

TEST(CurveFlatten, TwoSemicirclesMakeACircle) {
  GeomRing2D ring;
  ring.points = {{-1'000'000, 0}, {1'000'000, 0}};
  ring.segs = {center_arc({0, 0}, false, false), center_arc({0, 0}, false, false)};
  const auto points = cf::flatten_ring(ring, 1000);
  ASSERT_TRUE(points.has_value()) << points.error();
  EXPECT_EQ(points->size(), 72u);
  for (const KernelPoint& p : *points) EXPECT_NEAR(distance(p, 0, 0), 1'000'000, 1.0);
  // Counter-clockwise from (-1e6, 0) the first half runs below the x axis.
  EXPECT_LT((*points)[18].y, 0);
  EXPECT_GT((*points)[54].y, 0);

  EXPECT_EQ(result_text(cf::flatten_ring(line_ring({{-1'000'000, 0}, {1'000'000, 0}}), 1000)),
            "flattened ring collapsed below its topology minimum");
}

TEST(CurveFlatten, RingOfLinesKeepsItsVertices) {
  const auto points =
      cf::flatten_ring(line_ring({{0, 0}, {0, 0}, {5, 0}, {5, 5}, {0, 5}, {0, 0}}), 1);
  ASSERT_TRUE(points.has_value());
  EXPECT_EQ(*points, (std::vector<KernelPoint>{{0, 0}, {5, 0}, {5, 5}, {0, 5}}));
}

TEST(CurveFlatten, RingChecksInOrder) {
  GeomRing2D bad_bezier = line_ring({{0, 0}, {10, 0}, {10, 10}});
  bad_bezier.segs[0] = GeomPathSegmentBezier{{{1, 1}, {2, 2}, {3, 3}}};
  EXPECT_EQ(result_text(cf::flatten_ring(bad_bezier, 0)), "maximum_error must be positive");
  GeomRing2D mismatched = line_ring({{0, 0}, {10, 0}, {10, 10}});
  mismatched.segs.pop_back();
  EXPECT_EQ(result_text(cf::flatten_ring(mismatched, 1)),
            "closed path requires equal point/segment counts and at least two points");
  EXPECT_EQ(result_text(cf::flatten_ring(bad_bezier, 1)),
            "bezier requires one quadratic or two cubic control points");
}

TEST(CurveFlatten, PathValidatedBeforeTheErrorBound) {
  EXPECT_EQ(result_text(cf::flatten_path(line_path({{0, 0}, {0, 0}}), 0)),
            "segment endpoints must be distinct");
  EXPECT_EQ(result_text(cf::flatten_path(line_path({{0, 0}, {5, 0}}), 0)),
            "maximum_error must be positive");
  const auto ok = cf::flatten_path(line_path({{0, 0}, {5, 0}, {5, 9}}), 1);
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(*ok, (std::vector<KernelPoint>{{0, 0}, {5, 0}, {5, 9}}));
}

TEST(CurveFlatten, CentreArcEndingAtItsStartIsAFullTurn) {
  cf::FlattenSegment full = cf::FlattenSegment::from_carrier(center_arc({0, 1000}, true, false));
  const auto points = cf::flatten_segment({0, 0}, {0, 0}, full, 10);
  ASSERT_TRUE(points.has_value());
  // step = 2·acos(1 − 0.01) ≈ 0.2838 → 23 chords, 22 interior points.
  EXPECT_EQ(points->size(), 22u);
  // Clockwise about (0, 1000) from (0, 0): heading towards negative x first.
  EXPECT_LT(points->front().x, 0);
}

TEST(CurveFlatten, ArcSegmentCount) {
  struct Case {
    const char* name;
    double sweep, radius;
    std::int64_t error;
    std::string expected;
  };
  const auto count_text = [](const base::Result<std::uint64_t>& r) {
    return r ? std::to_string(*r) : r.error();
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Case> cases = {
      {"sagitta decides", 2 * M_PI, 1e6, 1, "2222"},
      {"cap decides", 2 * M_PI, 52'043, 1000, "16"},
      {"zero sweep still one chord", 0.0, 100, 1, "1"},
      {"sweep not finite", nan, 100, 1, "arc is not finite"},
      {"radius zero", 1.0, 0, 1, "arc is not finite"},
      {"radius infinite", 1.0, std::numeric_limits<double>::infinity(), 1, "arc is not finite"},
      {"tolerance too small", 1.0, 1e20, 1, "arc tolerance is too small"},
      {"too many chords", 2 * M_PI, 1e9, 1, "arc exceeds the segment limit"},
      {"huge error on small radius", M_PI, 10, 1000, "8"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(count_text(cf::arc_segment_count(c.sweep, c.radius, c.error)), c.expected) << c.name;
  }
}

TEST(CurveFlatten, SnapOffsetCoordinate) {
  struct Case {
    std::int64_t base;
    double delta;
    std::string expected;
  };
  const auto text = [](const base::Result<std::int64_t>& r) {
    return r ? std::to_string(*r) : r.error();
  };
  const std::vector<Case> cases = {
      {10, 0.5, "11"},
      {10, -0.5, "9"},
      {10, 2.4999, "12"},
      {0, std::numeric_limits<double>::infinity(), "flattened coordinate delta is not finite"},
      {0, 18446744073709551616.0, "flattened coordinate delta exceeds i64 span"},
      {0, -18446744073709551616.0, "flattened coordinate exceeds i64"},
      {INT64_MIN, 18446744073709549568.0, "9223372036854773760"},
      {INT64_MAX, 1.0, "flattened coordinate exceeds i64"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text(cf::snap_offset_coordinate(c.base, c.delta)), c.expected)
        << c.base << " + " << c.delta;
  }
}

TEST(CurveFlatten, Beziers) {
  // Control points on the chord: flat at once, no interior points.
  cf::FlattenSegment straight =
      cf::FlattenSegment::from_carrier(GeomPathSegmentBezier{{{10, 0}, {20, 0}}});
  auto none = cf::flatten_segment({0, 0}, {30, 0}, straight, 1);
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->empty());

  // A quadratic within tolerance of the curve: all points near the parabola y = x(1 − x/1000)/2.
  cf::FlattenSegment quad = cf::FlattenSegment::from_carrier(GeomPathSegmentBezier{{{500, 500}}});
  auto curve = cf::flatten_segment({0, 0}, {1000, 0}, quad, 2);
  ASSERT_TRUE(curve.has_value());
  ASSERT_FALSE(curve->empty());
  for (const KernelPoint& p : *curve) {
    const double t = static_cast<double>(p.x) / 1000.0;
    EXPECT_NEAR(static_cast<double>(p.y), 1000.0 * t * (1 - t), 1.5);
  }

  // A loop whose ends coincide measures flatness from its start point.
  std::vector<geom::FloatPoint2D> out;
  ASSERT_TRUE(cf::flatten_bezier({{0, 0}, {0, 3}, {0, 0}}, 3.0, 0, out).has_value());
  EXPECT_EQ(out.size(), 1u);
  out.clear();
  ASSERT_TRUE(cf::flatten_bezier({{0, 0}, {0, 3}, {0, 0}}, 2.9, 0, out).has_value());
  EXPECT_EQ(out.size(), 2u);

  // Depth and point limits.
  out.clear();
  EXPECT_EQ(result_text(cf::flatten_bezier({{0, 0}, {500, 500}, {1000, 0}}, 1e-9, 0, out)),
            "bezier tolerance was not reached within the subdivision limit");
  std::vector<geom::FloatPoint2D> full(4096, geom::FloatPoint2D{});
  EXPECT_EQ(result_text(cf::flatten_bezier({{0, 0}, {1, 0}}, 1.0, 0, full)),
            "bezier exceeds the segment limit");
}

TEST(CurveFlatten, RadiusArcsKeepTheirSideAndSize) {
  struct Case {
    const char* name;
    GeomDirection2D direction;
    bool major;
    double centre_y;  // the resolved centre is at (1000, centre_y)
  };
  const double h = std::sqrt(2000.0 * 2000.0 - 1000.0 * 1000.0);
  const std::vector<Case> cases = {
      {"ccw minor", kCcw, false, h},
      {"ccw major", kCcw, true, -h},
      {"cw minor", kCw, false, -h},
      {"cw major", kCw, true, h},
  };
  for (const Case& c : cases) {
    GeomPath2D path;
    path.points = {{0, 0}, {2000, 0}};
    path.segs = {GeomPathSegmentCircularArcByRadius{c.direction, c.major, 2000}};
    const auto points = cf::flatten_path(path, 5);
    ASSERT_TRUE(points.has_value()) << c.name << ": " << points.error();
    EXPECT_EQ(points->front(), (KernelPoint{0, 0}));
    EXPECT_EQ(points->back(), (KernelPoint{2000, 0}));
    for (const KernelPoint& p : *points) EXPECT_NEAR(distance(p, 1000, c.centre_y), 2000, 1.0);
    // Minor arcs bulge away from their centre, major arcs wrap around it.
    const KernelPoint mid = (*points)[points->size() / 2];
    EXPECT_EQ(mid.y > 0, c.centre_y > 0 ? c.major : !c.major) << c.name;
  }
  GeomPath2D too_long;
  too_long.points = {{0, 0}, {5000, 0}};
  too_long.segs = {GeomPathSegmentCircularArcByRadius{kCcw, false, 2000}};
  EXPECT_EQ(result_text(cf::flatten_path(too_long, 5)),
            "endpoint/radius arc chord exceeds its diameter");
}

TEST(CurveFlatten, EllipticalHalfTurn) {
  GeomPath2D path;
  path.points = {{1000, 0}, {-1000, 0}};
  path.segs = {GeomPathSegmentEllipticalArc{kCcw, false, 1000, 500, 0.0}};
  const auto points = cf::flatten_path(path, 2);
  ASSERT_TRUE(points.has_value()) << points.error();
  ASSERT_GT(points->size(), 3u);
  for (const KernelPoint& p : *points) {
    const double x = static_cast<double>(p.x) / 1000.0;
    const double y = static_cast<double>(p.y) / 500.0;
    EXPECT_NEAR(x * x + y * y, 1.0, 0.01);
    EXPECT_GE(p.y, 0);
  }
}

TEST(CurveFlatten, StandaloneArcs) {
  GeomArc2D arc;
  arc.center = {100, 200};
  arc.rx = 1000;
  arc.ry = 1000;
  arc.start_angle = 0.0;
  arc.sweep_angle = 360.0;
  const auto full = cf::flatten_arc(arc, 1000);
  ASSERT_TRUE(full.has_value());
  EXPECT_EQ(full->size(), 17u);
  EXPECT_EQ(full->front(), full->back());
  EXPECT_EQ(full->front(), (KernelPoint{1100, 200}));

  arc.sweep_angle = -90.0;
  const auto quarter = cf::flatten_arc(arc, 1);
  ASSERT_TRUE(quarter.has_value());
  EXPECT_EQ(quarter->back(), (KernelPoint{100, -800}));

  arc.rx = 0;
  EXPECT_EQ(result_text(cf::flatten_arc(arc, 0)), "arc x radius must be positive");
  arc.rx = 1000;
  EXPECT_EQ(result_text(cf::flatten_arc(arc, 0)), "maximum_error must be positive");
}

TEST(CurveFlatten, FarFromTheOriginStaysExact) {
  // Offsets are taken from the segment's own start, so a circle near ±2^62 flattens as cleanly
  // as one at the origin.
  const std::int64_t far = std::int64_t{1} << 62;
  GeomRing2D ring;
  ring.points = {{far - 1000, -far}, {far + 1000, -far}};
  ring.segs = {center_arc({far, -far}, false, false), center_arc({far, -far}, false, false)};
  const auto points = cf::flatten_ring(ring, 10);
  ASSERT_TRUE(points.has_value()) << points.error();
  for (const KernelPoint& p : *points) {
    const double dx = static_cast<double>(p.x - far);
    const double dy = static_cast<double>(p.y + far);
    EXPECT_NEAR(std::hypot(dx, dy), 1000, 1.0);
  }
}

}  // namespace
}  // namespace geom
