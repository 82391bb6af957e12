#include "data_models/model_ops/geom/ring_topology/ring_topology.hpp"

#include <gtest/gtest.h>

#include "data_models/model_ops/geom/tests/semantic_test_support.hpp"

namespace geom::ring_topology {
namespace {

using geom::testing::result_text;
using geom::testing::status_text;
using Points = std::vector<KernelPoint>;
constexpr std::int64_t kLimit = std::int64_t{1} << 53;

struct SimpleCase {
  const char* name;
  Points vertices;
  const char* expected;
};

TEST(ValidateSimplePolygon, Cases) {
  const SimpleCase cases[] = {
      {"triangle", {{0, 0}, {10, 0}, {0, 10}}, "ok"},
      {"triangle with closing repeat", {{0, 0}, {10, 0}, {0, 10}, {0, 0}}, "ok"},
      {"A B A", {{0, 0}, {10, 0}, {0, 0}}, "polygon requires at least three vertices"},
      {"limit accepted", {{-kLimit, -kLimit}, {kLimit, -kLimit}, {kLimit, kLimit}}, "ok"},
      {"beyond limit",
       {{0, 0}, {kLimit + 1, 0}, {0, 5}},
       "polygon coordinate exceeds the exact-integer range"},
      {"repeated vertex",
       {{0, 0}, {10, 0}, {10, 0}, {0, 10}},
       "polygon contains a zero-length edge"},
      {"closing vertex given twice",
       {{0, 0}, {10, 0}, {0, 10}, {0, 0}, {0, 0}},
       "polygon contains a zero-length edge"},
      {"spike back along a line",
       {{0, 0}, {10, 0}, {10, 10}, {15, 10}, {0, 10}},
       "adjacent polygon edges backtrack"},
      {"collinear forward", {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}, "ok"},
      {"bow tie", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, "nonadjacent polygon edges cross or touch"},
      {"figure eight through one point",
       {{0, 0}, {10, 0}, {20, 10}, {20, -10}, {10, 0}, {0, 10}},
       "nonadjacent polygon edges cross or touch"},
      {"vertex on nonadjacent edge",
       {{0, 0}, {10, 0}, {10, 10}, {5, 0}, {0, 10}},
       "nonadjacent polygon edges cross or touch"},
      {"collinear overlap of nonadjacent edges",
       {{0, 0}, {10, 0}, {10, 5}, {2, 5}, {2, 0}, {8, -5}, {0, -5}},
       "nonadjacent polygon edges cross or touch"},
      {"concave but simple", {{0, 0}, {10, 0}, {10, 10}, {5, 2}, {0, 10}}, "ok"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(status_text(validate_simple_polygon(c.vertices)), c.expected) << c.name;
  }
}

TEST(ValidateSeparateBoundaries, Cases) {
  const Points outer = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  struct Case {
    const char* name;
    std::vector<Points> boundaries;
    const char* expected;
  };
  const Case cases[] = {
      {"hole inside", {outer, {{10, 10}, {10, 20}, {20, 20}, {20, 10}}}, "ok"},
      {"hole touching at a point",
       {outer, {{0, 50}, {10, 60}, {10, 40}}},
       "separate polygon boundaries cross or touch"},
      {"crossing",
       {outer, {{90, 50}, {110, 50}, {110, 60}}},
       "separate polygon boundaries cross or touch"},
      {"collinear overlap",
       {outer, {{10, 0}, {20, 0}, {20, -10}}},
       "separate polygon boundaries cross or touch"},
      {"single boundary", {outer}, "ok"},
      {"empty list", {}, "ok"},
      {"bad second boundary",
       {outer, {{1, 1}, {2, 2}}},
       "polygon requires at least three vertices"},
      {"disjoint far apart", {outer, {{200, 0}, {300, 0}, {300, 5}}}, "ok"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(status_text(validate_separate_boundaries(c.boundaries)), c.expected) << c.name;
  }
}

std::string location_text(const base::Result<PolygonPointLocation>& r) {
  if (!r) return r.error();
  switch (*r) {
    case PolygonPointLocation::Outside:
      return "outside";
    case PolygonPointLocation::Inside:
      return "inside";
    case PolygonPointLocation::Boundary:
      return "boundary";
  }
  return "?";
}

TEST(ClassifyPointInPolygon, Cases) {
  const Points square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const Points diamond = {{0, -10}, {10, 0}, {0, 10}, {-10, 0}};
  const Points zigzag = {{0, 0}, {30, 0}, {30, 10}, {20, 5}, {10, 10}, {0, 5}};
  struct Case {
    const Points* polygon;
    std::int64_t x, y;
    const char* expected;
  };
  const Case cases[] = {
      {&square, 5, 5, "inside"},
      {&square, 10, 5, "boundary"},
      {&square, 5, 10, "boundary"},
      {&square, 0, 0, "boundary"},
      {&square, 15, 5, "outside"},
      {&square, -5, 5, "outside"},
      {&diamond, -20, 0, "outside"},
      {&diamond, 0, 0, "inside"},
      {&diamond, 20, 0, "outside"},
      // On the last edge, after the ray has already crossed others.
      {&zigzag, 0, 3, "boundary"},
      {&zigzag, 20, 7, "outside"},
      {&zigzag, 20, 4, "inside"},
      {&square, kLimit + 1, 0, "query point exceeds the exact-integer range"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(location_text(classify_point_in_polygon(*c.polygon, c.x, c.y)), c.expected)
        << c.x << "," << c.y;
    // The same answers from edges prepared once.
    const auto edges = prepare_polygon_edges(*c.polygon);
    ASSERT_TRUE(edges);
    EXPECT_EQ(location_text(classify_point_in_prepared_polygon(*edges, c.x, c.y)), c.expected)
        << c.x << "," << c.y;
  }
  // The range of the query point is checked before the polygon is looked at.
  EXPECT_EQ(location_text(classify_point_in_polygon(Points{}, -kLimit - 1, 0)),
            "query point exceeds the exact-integer range");
  EXPECT_EQ(location_text(classify_point_in_polygon(Points{}, 0, 0)),
            "polygon requires at least three vertices");
}

TEST(PreparePolygonEdges, BoundingBoxesInRingOrder) {
  auto edges = prepare_polygon_edges(Points{{0, 0}, {10, -5}, {3, 7}});
  ASSERT_TRUE(edges);
  ASSERT_EQ(edges->size(), 3u);
  const PolygonEdge& last = (*edges)[2];
  EXPECT_EQ(last.index, 2);
  EXPECT_EQ(last.x0, 3);
  EXPECT_EQ(last.x1, 0);
  EXPECT_EQ(last.min_x, 0);
  EXPECT_EQ(last.max_y, 7);
  EXPECT_EQ((*edges)[1].min_y, -5);
}

}  // namespace
}  // namespace geom::ring_topology
