#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "data_models/model_ops/geom/semantic/ring_area.hpp"
#include "data_models/model_ops/geom/semantic/ring_path_validation.hpp"
#include "data_models/model_ops/geom/semantic/validate_geometry.hpp"
#include "data_models/model_ops/geom/tests/semantic_test_support.hpp"

namespace geom::semantic {
namespace {

using geom::testing::center_arc;
using geom::testing::line_path;
using geom::testing::line_ring;
using geom::testing::result_text;
using geom::testing::status_text;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

GeomRing2D two_half_circles(bool clockwise) {
  GeomRing2D ring;
  ring.points = {{1000, 0}, {-1000, 0}};
  ring.segs = {center_arc({0, 0}, clockwise, false), center_arc({0, 0}, clockwise, false)};
  return ring;
}

GeomPlanarRegion square_region(std::int64_t side) {
  GeomPlanarRegion region;
  region.outer = line_ring({{0, 0}, {side, 0}, {side, side}, {0, side}});
  return region;
}

// ---- Ring and path validation -------------------------------------------------------------

struct RingPathCase {
  const char* name;
  std::vector<KernelPoint> points;
  std::vector<GeomPathSegment2D> segs;
  bool closed;
  const char* expected;
};

TEST(ValidateRingOrPath, CountsEndpointsAndSegmentRules) {
  const GeomPathSegment2D line = GeomPathSegmentLine{};
  const GeomPathSegment2D quad = GeomPathSegmentBezier{{{5, 5}}};
  const GeomPathSegment2D no_controls = GeomPathSegmentBezier{};
  const GeomPathSegment2D three_controls = GeomPathSegmentBezier{{{1, 1}, {2, 2}, {3, 3}}};
  const auto by_radius = [](std::int64_t r, bool major) -> GeomPathSegment2D {
    return GeomPathSegmentCircularArcByRadius{GeomDirection2D::counterClockwise, major, r};
  };
  const auto ellipse = [](std::int64_t rx, std::int64_t ry, double rot) -> GeomPathSegment2D {
    return GeomPathSegmentEllipticalArc{GeomDirection2D::clockwise, false, rx, ry, rot};
  };
  const RingPathCase cases[] = {
      {"one-point ring", {{0, 0}}, {line}, true, "ring requires at least two points"},
      {"one-point path", {{0, 0}}, {}, false, "path requires at least two points"},
      {"path with too many segs",
       {{0, 0}, {1, 0}, {2, 0}},
       {line, line, line},
       false,
       "path segment count must equal point count minus one"},
      {"ring with too few segs",
       {{0, 0}, {1, 0}, {2, 1}},
       {line, line},
       true,
       "ring segment count must equal point count"},
      {"closing point repeated",
       {{0, 0}, {1, 0}, {1, 1}, {0, 0}},
       {line, line, line, line},
       true,
       "segment endpoints must be distinct"},
      {"path repeated point",
       {{0, 0}, {0, 0}},
       {line},
       false,
       "segment endpoints must be distinct"},
      {"two half circles",
       {{1, 0}, {-1, 0}},
       {center_arc({0, 0}, false, false), center_arc({0, 0}, false, false)},
       true,
       "ok"},
      {"ccw quarter minor", {{1, 0}, {0, 1}}, {center_arc({0, 0}, false, false)}, false, "ok"},
      {"ccw quarter marked major",
       {{1, 0}, {0, 1}},
       {center_arc({0, 0}, false, true)},
       false,
       "center-authored circular arc major_arc contradicts its endpoints and direction"},
      {"cw quarter is major", {{1, 0}, {0, 1}}, {center_arc({0, 0}, true, true)}, false, "ok"},
      {"cw quarter not marked major",
       {{1, 0}, {0, 1}},
       {center_arc({0, 0}, true, false)},
       false,
       "center-authored circular arc major_arc contradicts its endpoints and direction"},
      {"cw half circle never major",
       {{1, 0}, {-1, 0}},
       {center_arc({0, 0}, true, true)},
       false,
       "center-authored circular arc major_arc contradicts its endpoints and direction"},
      {"unequal radii",
       {{2, 0}, {0, 1}},
       {center_arc({0, 0}, false, false)},
       false,
       "center-authored circular arc endpoints must have exactly equal radii"},
      // Squared radii differing by one unit at the ends of the 64-bit range.
      {"unequal radii near 2^63",
       {{kMax, 0}, {0, kMax - 1}},
       {center_arc({0, 0}, false, false)},
       false,
       "center-authored circular arc endpoints must have exactly equal radii"},
      {"equal radii near 2^63",
       {{kMax, kMin}, {kMin, kMax}},
       {center_arc({-1, -1}, false, false)},
       false,
       "ok"},
      {"radius form ok", {{0, 0}, {2, 0}}, {by_radius(1, false)}, false, "ok"},
      {"radius form semicircle major",
       {{0, 0}, {2, 0}},
       {by_radius(1, true)},
       false,
       "a semicircle must not be marked as a major arc"},
      {"radius form zero",
       {{0, 0}, {2, 0}},
       {by_radius(0, false)},
       false,
       "endpoint/radius arc radius must be positive"},
      {"ellipse rx",
       {{0, 0}, {2, 0}},
       {ellipse(0, 1, 0)},
       false,
       "elliptical-arc x radius must be positive"},
      {"ellipse ry",
       {{0, 0}, {2, 0}},
       {ellipse(1, -3, 0)},
       false,
       "elliptical-arc y radius must be positive"},
      {"ellipse rot nan",
       {{0, 0}, {2, 0}},
       {ellipse(1, 1, kNaN)},
       false,
       "elliptical-arc axis rotation must be finite"},
      {"ellipse rot 360",
       {{0, 0}, {2, 0}},
       {ellipse(1, 1, 360)},
       false,
       "elliptical-arc axis rotation must be in [0, 360)"},
      {"ellipse rot -0", {{0, 0}, {2, 0}}, {ellipse(1, 1, -0.0)}, false, "ok"},
      {"bezier quadratic", {{0, 0}, {2, 0}}, {quad}, false, "ok"},
      {"bezier without controls",
       {{0, 0}, {2, 0}},
       {no_controls},
       false,
       "bezier requires one quadratic or two cubic control points"},
      {"bezier with three controls",
       {{0, 0}, {2, 0}},
       {three_controls},
       false,
       "bezier requires one quadratic or two cubic control points"},
      {"earlier bad segment wins",
       {{0, 0}, {0, 0}, {3, 0}},
       {line, no_controls},
       false,
       "segment endpoints must be distinct"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(status_text(validate_ring_or_path(c.points, c.segs, c.closed)), c.expected) << c.name;
  }
}

// ---- Ring signed area ---------------------------------------------------------------------

TEST(RingSignedArea, StraightRingsAreExact) {
  const GeomRing2D ccw = line_ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  const GeomRing2D cw = line_ring({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
  EXPECT_EQ(*ring_signed_area(ccw), 100.0);
  EXPECT_EQ(*ring_signed_area(cw), -100.0);
  // Far from the origin the area is measured about the first point and stays exact.
  const std::int64_t far = std::int64_t{1} << 62;
  const GeomRing2D translated =
      line_ring({{far, far}, {far + 10, far}, {far + 10, far + 10}, {far, far + 10}});
  EXPECT_EQ(*ring_signed_area(translated), 100.0);
  const GeomRing2D huge = line_ring({{kMin, kMin}, {kMax, kMin}, {kMax, kMax}, {kMin, kMax}});
  const double side = std::ldexp(1.0, 64);
  EXPECT_EQ(*ring_signed_area(huge), side * side);
}

TEST(RingSignedArea, ZeroOrUnknownAreaIsRefused) {
  const GeomRing2D there_and_back = line_ring({{0, 0}, {5, 0}});
  EXPECT_EQ(result_text(ring_signed_area(there_and_back)),
            "ring curve-aware signed area is zero or cannot be established");
  const GeomRing2D figure_eight = line_ring({{0, 0}, {10, 10}, {10, 0}, {0, 10}});
  EXPECT_EQ(result_text(ring_signed_area(figure_eight)),
            "ring curve-aware signed area is zero or cannot be established");
}

TEST(RingSignedArea, ArcsFollowTheirCurve) {
  const double expected = std::numbers::pi * 1e6;
  EXPECT_NEAR(*ring_signed_area(two_half_circles(false)), expected, 1e-3);
  EXPECT_NEAR(*ring_signed_area(two_half_circles(true)), -expected, 1e-3);

  GeomRing2D by_radius;
  by_radius.points = {{1000, 0}, {-1000, 0}};
  by_radius.segs = {
      GeomPathSegmentCircularArcByRadius{GeomDirection2D::counterClockwise, false, 1000},
      GeomPathSegmentCircularArcByRadius{GeomDirection2D::counterClockwise, false, 1000}};
  EXPECT_NEAR(*ring_signed_area(by_radius), expected, 1e-3);

  GeomRing2D elliptical;
  elliptical.points = {{2000, 0}, {-2000, 0}};
  elliptical.segs = {
      GeomPathSegmentEllipticalArc{GeomDirection2D::counterClockwise, false, 2000, 1000, 0},
      GeomPathSegmentEllipticalArc{GeomDirection2D::counterClockwise, false, 2000, 1000, 0}};
  EXPECT_NEAR(*ring_signed_area(elliptical), std::numbers::pi * 2e6, 1e-3);

  // A D shape: half disk above the chord, closed by a line.
  GeomRing2D d_shape;
  d_shape.points = {{1000, 0}, {-1000, 0}};
  d_shape.segs = {center_arc({0, 0}, false, false), GeomPathSegmentLine{}};
  EXPECT_NEAR(*ring_signed_area(d_shape), expected / 2, 1e-3);

  // Clockwise major arc of radius 5 below the chord y = 4, closed by the chord: the disk minus
  // the cap above the chord, traversed clockwise.
  GeomRing2D major;
  major.points = {{3, 4}, {-3, 4}};
  major.segs = {center_arc({0, 0}, true, true), GeomPathSegmentLine{}};
  ASSERT_TRUE(validate_ring_or_path(major.points, major.segs, true));
  const double theta = 2 * std::numbers::pi - 2 * std::atan2(3.0, 4.0);
  EXPECT_NEAR(*ring_signed_area(major), -0.5 * (theta * 25 + 24), 1e-9);
}

TEST(RingSignedArea, BezierAreaIsExact) {
  GeomRing2D quad;
  quad.points = {{0, 0}, {2, 0}};
  quad.segs = {GeomPathSegmentBezier{{{1, 2}}}, GeomPathSegmentLine{}};
  EXPECT_EQ(*ring_signed_area(quad), -4.0 / 3.0);
  GeomRing2D reversed;
  reversed.points = {{2, 0}, {0, 0}};
  reversed.segs = {GeomPathSegmentBezier{{{1, 2}}}, GeomPathSegmentLine{}};
  EXPECT_EQ(*ring_signed_area(reversed), 4.0 / 3.0);
  // Cubic hump from (0, 0) to (3, 0) with controls (0, 3), (3, 3): y = 9t(1 − t),
  // x = 9t² − 6t³, so ∫ y dx = 162 ∫ t²(1 − t)² dt = 27/5, traversed clockwise.
  GeomRing2D cubic;
  cubic.points = {{0, 0}, {3, 0}};
  cubic.segs = {GeomPathSegmentBezier{{{0, 3}, {3, 3}}}, GeomPathSegmentLine{}};
  EXPECT_EQ(*ring_signed_area(cubic), -5.4);
}

TEST(RingSignedArea, TinySliverOfArcsCannotBeEstablished) {
  // Two arcs of a huge radius bulging opposite ways almost cancel: the doubles cannot tell.
  GeomRing2D sliver;
  sliver.points = {{0, 0}, {1000, 0}};
  sliver.segs = {
      GeomPathSegmentCircularArcByRadius{GeomDirection2D::counterClockwise, false,
                                         std::int64_t{1} << 60},
      GeomPathSegmentCircularArcByRadius{GeomDirection2D::clockwise, false, std::int64_t{1} << 60}};
  EXPECT_EQ(result_text(ring_signed_area(sliver)),
            "ring curve-aware signed area is zero or cannot be established");
}

// ---- Regions ------------------------------------------------------------------------------

TEST(ValidateRegion, WindingRules) {
  GeomPlanarRegion good = square_region(100);
  EXPECT_EQ(status_text(validate_region(good)), "ok");

  GeomPlanarRegion cw_outer;
  cw_outer.outer = line_ring({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
  EXPECT_EQ(status_text(validate_region(cw_outer)), "region outer ring must be counter-clockwise");

  GeomPlanarRegion empty_holes = square_region(100);
  empty_holes.holes.emplace();
  EXPECT_EQ(status_text(validate_region(empty_holes)),
            "region holes must not be empty when present");

  GeomPlanarRegion with_hole = square_region(100);
  with_hole.holes = std::vector<GeomRing2D>{line_ring({{10, 10}, {10, 20}, {20, 20}, {20, 10}})};
  EXPECT_EQ(status_text(validate_region(with_hole)), "ok");

  GeomPlanarRegion ccw_hole = square_region(100);
  ccw_hole.holes = std::vector<GeomRing2D>{line_ring({{10, 10}, {20, 10}, {20, 20}, {10, 20}})};
  EXPECT_EQ(status_text(validate_region(ccw_hole)), "region hole ring must be clockwise");

  GeomPlanarRegion bad_hole = square_region(100);
  bad_hole.holes = std::vector<GeomRing2D>{line_ring({{10, 10}})};
  EXPECT_EQ(status_text(validate_region(bad_hole)), "ring requires at least two points");
}

// ---- validate_geometry --------------------------------------------------------------------

struct GeometryCase {
  const char* name;
  GeomValue value;
  const char* expected;
};

GeomChamferedRectangle2D chamfered(std::int64_t chamfer, std::vector<GeomRectangleCorner> corners,
                                   std::int64_t width = 10, std::int64_t height = 10) {
  GeomChamferedRectangle2D r;
  r.chamfer = chamfer;
  r.corners = std::move(corners);
  r.width = width;
  r.height = height;
  return r;
}

GeomArc2D arc(double start, double sweep, double x_rot = 0.0, std::int64_t rx = 5,
              std::int64_t ry = 5) {
  GeomArc2D a;
  a.rx = rx;
  a.ry = ry;
  a.start_angle = start;
  a.sweep_angle = sweep;
  a.x_rot = x_rot;
  return a;
}

GeomAffine2D affine(double a, double tx) {
  GeomAffine2D t;
  t.a = a;
  t.tx = tx;
  return t;
}

GeomSweptPath2D swept(std::int64_t width, GeomPath2D path) {
  GeomSweptPath2D s;
  s.width = width;
  s.path = std::move(path);
  return s;
}

TEST(ValidateGeometry, RulesInOrder) {
  using C = GeomRectangleCorner;
  GeomRing2D cw_square = line_ring({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
  GeomPlanarRegion cw_region;
  cw_region.outer = cw_square;
  const GeometryCase cases[] = {
      {"annulus inner 0", GeomArea2D{GeomAnnulus2D{{}, 0, 1}}, "ok"},
      {"annulus inner -1", GeomArea2D{GeomAnnulus2D{{}, -1, 1}},
       "annulus inner radius must be nonnegative"},
      {"annulus outer 0", GeomArea2D{GeomAnnulus2D{{}, 0, 0}},
       "annulus outer radius must be positive"},
      {"annulus equal", GeomArea2D{GeomAnnulus2D{{}, 5, 5}},
       "annulus outer radius must exceed inner radius"},
      {"disk", GeomArea2D{GeomDisk2D{{}, 0}}, "disk radius must be positive"},
      {"rect width", GeomArea2D{GeomRectangle2D{{}, 0, 0}}, "rectangle width must be positive"},
      {"rect height", GeomArea2D{GeomRectangle2D{{}, 0, 1}}, "rectangle height must be positive"},
      {"capsule equal", GeomArea2D{GeomCapsule2D{{}, 10, 10}},
       "capsule length must exceed width; use a disk when equal"},
      {"capsule length", GeomArea2D{GeomCapsule2D{{}, 0, 0}}, "capsule length must be positive"},
      {"rounded 10x6 r3", GeomArea2D{GeomRoundedRectangle2D{{}, 6, 3, 10}}, "ok"},
      {"rounded 10x6 r4", GeomArea2D{GeomRoundedRectangle2D{{}, 6, 4, 10}},
       "rounded-rectangle radius exceeds half the smaller dimension"},
      {"rounded 10x7 r3", GeomArea2D{GeomRoundedRectangle2D{{}, 7, 3, 10}}, "ok"},
      {"rounded 10x7 r4", GeomArea2D{GeomRoundedRectangle2D{{}, 7, 4, 10}},
       "rounded-rectangle radius exceeds half the smaller dimension"},
      {"rounded radius 0", GeomArea2D{GeomRoundedRectangle2D{{}, 7, 0, 10}},
       "rounded-rectangle radius must be positive"},
      {"chamfer no corners", GeomArea2D{chamfered(100, {})},
       "chamfered-rectangle requires one through four corners"},
      {"chamfer five corners",
       GeomArea2D{
           chamfered(1, {C::upperLeft, C::upperRight, C::lowerLeft, C::lowerRight, C::upperLeft})},
       "chamfered-rectangle requires one through four corners"},
      {"chamfer too big", GeomArea2D{chamfered(6, {C::upperLeft})},
       "chamfer exceeds half the smaller dimension"},
      {"chamfer twice", GeomArea2D{chamfered(5, {C::upperLeft, C::upperLeft})},
       "chamfered-rectangle corners must be unique"},
      {"chamfer ok", GeomArea2D{chamfered(5, {C::upperLeft, C::lowerRight})}, "ok"},
      {"chamfer 0", GeomArea2D{chamfered(0, {C::upperLeft})},
       "chamfered-rectangle chamfer must be positive"},
      {"trapezoid both zero", GeomArea2D{GeomTrapezoid2D{{}, 0, 0, 10, 10}},
       "trapezoid requires exactly one nonzero delta"},
      {"trapezoid both set", GeomArea2D{GeomTrapezoid2D{{}, 1, 1, 10, 10}},
       "trapezoid requires exactly one nonzero delta"},
      {"trapezoid delta -10", GeomArea2D{GeomTrapezoid2D{{}, -10, 0, 10, 10}},
       "trapezoid delta must be smaller than its corresponding dimension"},
      {"trapezoid delta min", GeomArea2D{GeomTrapezoid2D{{}, 0, kMin, kMax, 10}},
       "trapezoid delta must be smaller than its corresponding dimension"},
      {"trapezoid ok", GeomArea2D{GeomTrapezoid2D{{}, 0, -9, 10, 10}}, "ok"},
      {"region cw", GeomArea2D{cw_region}, "region outer ring must be counter-clockwise"},
      {"arc sweep 360", arc(0, 360), "ok"},
      {"arc sweep -360", arc(0, -360), "ok"},
      {"arc sweep 0", arc(0, 0), "arc sweep must be nonzero and in [-360, 360]"},
      {"arc sweep -0", arc(0, -0.0), "arc sweep must be nonzero and in [-360, 360]"},
      {"arc sweep 360.5", arc(0, 360.5), "arc sweep must be nonzero and in [-360, 360]"},
      {"arc sweep nan", arc(0, kNaN), "arc sweep must be finite"},
      {"arc start 360", arc(360, 10), "arc start angle must be in [0, 360)"},
      {"arc start nan", arc(kNaN, 10), "arc start angle must be finite"},
      {"arc start -0", arc(-0.0, 10), "ok"},
      {"arc rx", arc(0, 10, 0, 0, 5), "arc x radius must be positive"},
      {"arc ry", arc(0, 10, 0, 5, 0), "arc y radius must be positive"},
      {"arc rot", arc(0, 10, -1), "arc axis rotation must be in [0, 360)"},
      {"affine tx inf", affine(1, kInf), "affine tx must be finite"},
      {"affine a nan before tx", affine(kNaN, kInf), "affine a must be finite"},
      {"bounds equal", GeomBounds2D{{5, 5}, {5, 5}}, "ok"},
      {"bounds inverted", GeomBounds2D{{5, 5}, {4, 6}},
       "bounds maximum must be component-wise greater than or equal to minimum"},
      {"circle", GeomCircle2D{{}, 0}, "circle radius must be positive"},
      {"ellipse rx", GeomEllipse2D{{}, 0, 1, 0}, "ellipse x radius must be positive"},
      {"ellipse ry", GeomEllipse2D{{}, 1, 0, 0}, "ellipse y radius must be positive"},
      {"ellipse rot", GeomEllipse2D{{}, 1, 1, 400}, "ellipse rotation must be in [0, 360)"},
      {"elliptical arc", GeomEllipticalArc2D{{0, 0}, {0, 0}, 1, 1, 0, {}, false},
       "elliptical arc endpoints must be distinct"},
      {"elliptical arc rx", GeomEllipticalArc2D{{0, 0}, {0, 0}, 0, 1, 0, {}, false},
       "standalone elliptical-arc x radius must be positive"},
      {"elliptical arc rot", GeomEllipticalArc2D{{0, 0}, {1, 0}, 1, 1, kInf, {}, false},
       "standalone elliptical-arc axis rotation must be finite"},
      {"elliptical arc half major", GeomEllipticalArc2D{{0, 0}, {2, 0}, 1, 1, 0, {}, true},
       "a 180-degree elliptical arc must not be marked as major"},
      {"inf line 180", GeomInfLine2D{{}, 180}, "infinite-line angle must be in [0, 180)"},
      {"inf line 179.9", GeomInfLine2D{{}, 179.9}, "ok"},
      {"path", line_path({{0, 0}}), "path requires at least two points"},
      {"ring cw passes", cw_square, "ok"},
      {"ring zero area", line_ring({{0, 0}, {1, 0}}),
       "ring curve-aware signed area is zero or cannot be established"},
      {"sweep hairline", swept(0, line_path({{0, 0}, {1, 0}})), "ok"},
      {"sweep width -1 first", swept(-1, line_path({{0, 0}})),
       "swept-path width must be nonnegative"},
      {"sweep bad path", swept(1, line_path({{0, 0}})), "path requires at least two points"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(status_text(validate_geometry(c.value)), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace geom::semantic
