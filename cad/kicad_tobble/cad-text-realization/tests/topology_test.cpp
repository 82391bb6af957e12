#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "cad/kicad_tobble/cad-text-realization/text_topology/topology.hpp"

namespace text {
namespace {

using text_topology::fracture_contours;
using text_topology::nest_contours;

constexpr std::uint64_t kMany = 1'000'000;
constexpr TopologyLimits kLimits{kMany, kMany, kMany, kMany, kMany, kMany, kMany, kMany};

Contour square(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

TEST(NestContours, ValidatesAndNestsOuterRingsWithHoles) {
  EXPECT_TRUE(nest_contours({}, TopologyLimits{}).value().empty());

  // The repeated closing point is dropped once; p0 p0 becomes a one-point contour, dropped here.
  auto closed = nest_contours({{{0, 0}, {4, 0}, {0, 4}, {0, 0}}, {{9, 9}, {9, 9}}}, kLimits);
  ASSERT_TRUE(closed);
  ASSERT_EQ(closed->size(), 1u);
  EXPECT_EQ((*closed)[0].outer, (Contour{{0, 0}, {4, 0}, {0, 4}}));

  // Three nested squares: the outer with the middle as hole, then the innermost alone.
  auto nested =
      nest_contours({square(2, 2, 8, 8), square(0, 0, 10, 10), square(4, 4, 6, 6)}, kLimits);
  ASSERT_TRUE(nested);
  ASSERT_EQ(nested->size(), 2u);
  EXPECT_EQ((*nested)[0].outer, square(0, 0, 10, 10));
  EXPECT_EQ((*nested)[0].holes, (std::vector<Contour>{square(2, 2, 8, 8)}));
  EXPECT_EQ((*nested)[1].outer, square(4, 4, 6, 6));
  EXPECT_TRUE((*nested)[1].holes.empty());

  // Crossing contours: B's first point lies inside A, A's first point outside B.
  const Contour a = square(0, 0, 10, 10);
  const Contour b{{5, 5}, {20, 5}, {20, 8}, {5, 8}};
  auto crossing = nest_contours({a, b}, kLimits);
  ASSERT_TRUE(crossing);
  ASSERT_EQ(crossing->size(), 1u);
  EXPECT_EQ((*crossing)[0].holes, (std::vector<Contour>{b}));
}

TEST(NestContours, LimitsAreInclusiveAndErrorsNameTheirPath) {
  const std::vector<Contour> two{square(0, 0, 10, 10), {{1, 1}, {2, 1}, {2, 2}, {1, 1}}};
  TopologyLimits limits = kLimits;
  limits.max_contours = 2;
  EXPECT_TRUE(nest_contours(two, limits));
  limits.max_contours = 1;
  EXPECT_EQ(nest_contours(two, limits).error(),
            text_topology::limit_error("$.contours", "input contour limit exceeded"));

  limits = kLimits;
  limits.max_input_points = 8;  // the repeated closing point counts
  EXPECT_TRUE(nest_contours(two, limits));
  limits.max_input_points = 7;
  EXPECT_EQ(nest_contours(two, limits).error().path, "$.contours[*].points");

  limits = kLimits;
  limits.max_containment_edge_checks = 7;  // 3 edges of the triangle + 4 of the square
  EXPECT_TRUE(nest_contours(two, limits));
  limits.max_containment_edge_checks = 6;
  EXPECT_EQ(nest_contours(two, limits).error(),
            text_topology::limit_error("$.work.containment_edge_checks",
                                       "containment edge-check limit exceeded"));

  limits = kLimits;
  limits.max_polygons = 1;
  EXPECT_TRUE(nest_contours(two, limits));
  limits.max_polygons = 1;
  auto lonely = nest_contours({square(0, 0, 1, 1), {{5, 5}}}, limits);
  ASSERT_FALSE(lonely);  // a one-point contour still takes an entry
  EXPECT_EQ(lonely.error().path, "$.polygons");

  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto bad = nest_contours({{}, {{0, 0}, {1, nan}, {2, 2}}}, kLimits);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(),
            (TopologyError{"$.contours[1].points", "contour coordinates must be finite",
                           TopologyErrorKind::InvalidGeometry}));
}

TEST(FractureContours, BridgesAHoleIntoItsOuterRing) {
  auto result = fracture_contours({square(0, 0, 10, 10), square(3, 3, 7, 7)}, kLimits);
  ASSERT_TRUE(result);
  ASSERT_EQ(result->polygons.size(), 1u);
  EXPECT_EQ(result->polygons[0], (Contour{{10, 10},
                                          {0, 10},
                                          {0, 7},
                                          {3, 7},
                                          {7, 7},
                                          {7, 3},
                                          {3, 3},
                                          {3, 7},
                                          {0, 7},
                                          {0, 0},
                                          {10, 0}}));
  EXPECT_EQ(result->work, (TopologyWork{8, 11, 11, 8, 4, 15}));
}

TEST(FractureContours, LimitsOfFracturingAreInclusive) {
  const std::vector<Contour> input{square(0, 0, 10, 10), square(3, 3, 7, 7)};
  struct Case {
    std::uint64_t TopologyLimits::*field;
    std::uint64_t exact;
    const char* path;
  };
  const Case cases[] = {
      {&TopologyLimits::max_edges, 11, "$.edges"},
      {&TopologyLimits::max_output_points, 11, "$.output.points"},
      {&TopologyLimits::max_bridge_edge_checks, 4, "$.work.bridge_edge_checks"},
      {&TopologyLimits::max_link_steps, 15, "$.work.link_steps"},
  };
  for (const Case& c : cases) {
    TopologyLimits limits = kLimits;
    limits.*c.field = c.exact;
    EXPECT_TRUE(fracture_contours(input, limits)) << c.path;
    limits.*c.field = c.exact - 1;
    auto failed = fracture_contours(input, limits);
    ASSERT_FALSE(failed) << c.path;
    EXPECT_EQ(failed.error().path, c.path);
    EXPECT_EQ(failed.error().kind, TopologyErrorKind::LimitExceeded);
  }
}

TEST(FractureContours, PlainModeKeepsContoursAsGiven) {
  const Contour clockwise{{0, 0}, {0, 5}, {5, 0}};
  const Contour dot{{20, 20}};
  auto result = fracture_contours({clockwise, dot}, kLimits);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->polygons, (std::vector<Contour>{clockwise, dot}));
}

TEST(FractureContours, FractureModeOrientsRotatesAndSortsEveryRing) {
  // A clockwise outer with a hole, a lone square higher up and a dropped one-point contour.
  const Contour outer_cw{{0, 0}, {0, 10}, {10, 10}, {10, 0}};
  auto result = fracture_contours(
      {outer_cw, square(3, 3, 7, 7), square(20, 20, 30, 30), Contour{{50, 50}}}, kLimits);
  ASSERT_TRUE(result);
  ASSERT_EQ(result->polygons.size(), 2u);
  EXPECT_EQ(result->polygons[0], (Contour{{30, 30}, {20, 30}, {20, 20}, {30, 20}}));
  EXPECT_EQ(result->polygons[1].size(), 11u);
  EXPECT_EQ(result->polygons[1].front(), (ContourPoint{10, 10}));
}

TEST(FractureContours, SeveralHolesBridgeLeftToRight) {
  // Two holes side by side: the right one bridges to the left hole's right edge.
  auto result =
      fracture_contours({square(0, 0, 20, 10), square(12, 2, 16, 6), square(2, 2, 6, 8)}, kLimits);
  ASSERT_TRUE(result);
  ASSERT_EQ(result->polygons.size(), 1u);
  const Contour& p = result->polygons[0];
  // 4 outer points, and per hole its 4 points, its bridge vertex again and the bridge point twice.
  EXPECT_EQ(p.size(), 4u + 2 * 7);
  // The bridge of the right hole lands on the left hole's right edge x = 6 at height 6.
  EXPECT_NE(std::find(p.begin(), p.end(), ContourPoint{6, 6}), p.end());
}

TEST(NestContours, AHoleWithoutAContainerOneLevelUpStandsAlone) {
  // Three bars crossing in the middle, none holding another's first point, and a small square in
  // the common middle: it lies inside three contours of depth 0, so no parent has depth 2.
  const Contour a{{0, 4}, {10, 4}, {10, 6}, {0, 6}};
  const Contour b{{4, 0}, {6, 0}, {6, 10}, {4, 10}};
  const Contour c{{3, 3}, {7, 3}, {7, 7}, {3, 7}};
  const Contour h = square(4.5, 4.5, 5.5, 5.5);
  auto nested = nest_contours({h, a, b, c}, kLimits);
  ASSERT_TRUE(nested);
  ASSERT_EQ(nested->size(), 4u);
  EXPECT_EQ((*nested)[0].outer, a);
  EXPECT_EQ((*nested)[2].outer, c);
  EXPECT_EQ((*nested)[3].outer, h);  // after all ordinary outers
  for (const PolygonWithHoles& p : *nested) EXPECT_TRUE(p.holes.empty());
}

TEST(FractureContours, BridgesLandOnHorizontalEdgesAndSharedHeights) {
  // The outer's left side has a vertex at the hole's height: both edges meeting there are
  // candidates at the same distance, the lower slot wins, and the vertex is not repeated.
  const Contour outer{{10, 0}, {10, 10}, {0, 10}, {0, 5}, {0, 0}};
  auto result = fracture_contours({outer, square(3, 3, 7, 5)}, kLimits);
  ASSERT_TRUE(result);
  ASSERT_EQ(result->polygons.size(), 1u);
  const Contour& p = result->polygons[0];
  EXPECT_EQ(std::count(p.begin(), p.end(), ContourPoint{0, 5}), 2);
  for (std::size_t i = 0; i < p.size(); ++i) EXPECT_NE(p[i], p[(i + 1) % p.size()]);

  // A horizontal edge at the hole's height is reached at its right end.
  const Contour notch{{0, 0}, {10, 0}, {10, 10}, {2, 10}, {2, 4}, {1, 4}, {1, 10}, {0, 10}};
  auto ledge = fracture_contours({notch, square(5, 4, 7, 6)}, kLimits);
  ASSERT_TRUE(ledge);
  const Contour& q = ledge->polygons[0];
  EXPECT_NE(std::find(q.begin(), q.end(), ContourPoint{2, 6}), q.end());
}

TEST(DescribeBridgeRing, FindsTheLeftmostVertexFromTheStartVertex) {
  const std::vector<Contour> rings{{{5, 0}, {9, 3}, {5, 6}, {1, 3}}};
  const text_topology::BridgeRing ring = text_topology::describe_bridge_ring(rings, 0, 0);
  EXPECT_EQ(ring.min_x, 1);
  EXPECT_EQ(ring.min_y, 0);
  EXPECT_EQ(ring.bridge_offset, 3u);
  EXPECT_EQ(ring.first_slot, 0u);
  EXPECT_FALSE(ring.has_bridge_slots);
  EXPECT_EQ(text_topology::describe_bridge_ring(rings, 0, 1).bridge_offset, 2u);
}

TEST(RingStartVertex, FollowsTheLowestRun) {
  EXPECT_EQ(text_topology::ring_start_vertex(square(0, 0, 10, 10)), 2u);
  EXPECT_EQ(text_topology::ring_start_vertex({{0, 5}, {5, 0}, {10, 5}}), 2u);
  EXPECT_EQ(text_topology::ring_start_vertex({{3, 0}, {1, 0}, {2, 0}}), 1u);
  EXPECT_EQ(text_topology::ring_start_vertex({{7, 7}}), 0u);
  // Two single lowest vertices at equal x: the later one wins.
  EXPECT_EQ(text_topology::ring_start_vertex({{0, 0}, {5, 5}, {0, 0}, {5, 9}}), 3u);
}

}  // namespace
}  // namespace text
