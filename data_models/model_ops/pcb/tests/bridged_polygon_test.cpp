#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data_models/model_ops/geom/semantic/ring_area.hpp"
#include "data_models/model_ops/pcb/bridged_polygon.hpp"

namespace pcb::bridged_polygon {
namespace {

using geom::KernelPoint;
using Points = std::vector<KernelPoint>;

constexpr std::int64_t kLimit = std::int64_t{1} << 53;

Points reversed(Points points) { return Points(points.rbegin(), points.rend()); }

// A 10 x 10 square with a 4 x 4 square hole, joined by a bridge from (0, 5) to (3, 5); the hole
// is walked clockwise as KiCad writes it.
Points bridged_square() {
  return {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5}, {3, 5},
          {3, 7}, {7, 7},  {7, 3},   {3, 3},  {3, 5}, {0, 5}};
}

std::string outcome(const base::Result<std::vector<geom::GeomPlanarRegion>>& result) {
  if (!result) return result.error();
  std::string text;
  for (const geom::GeomPlanarRegion& region : result.value()) {
    text += "[";
    for (const KernelPoint& p : region.outer.points) {
      text += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    }
    if (region.holes) {
      for (const geom::GeomRing2D& hole : *region.holes) {
        text += " hole ";
        for (const KernelPoint& p : hole.points) {
          text += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
        }
      }
    }
    text += "]";
  }
  return text;
}

TEST(BridgedPolygons, RegionsAndRefusalsByCase) {
  struct Case {
    const char* name;
    std::vector<Points> polygons;
    bool simplify;
    std::string expected;
  };
  const Points square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const Points inner = {{3, 3}, {7, 3}, {7, 7}, {3, 7}};
  const Points island = {{4, 4}, {6, 4}, {6, 6}, {4, 6}};
  const std::vector<Case> cases = {
      {"simple polygon starts at its smallest point, counter-clockwise",
       {reversed({{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}})},
       true,
       "[(0,0)(5,0)(10,0)(10,10)(0,10)]"},
      {"closing repeat and runs of equal points are dropped",
       {{{0, 0}, {0, 0}, {10, 0}, {10, 10}, {10, 10}, {0, 10}, {0, 0}}},
       true,
       "[(0,0)(10,0)(10,10)(0,10)]"},
      {"a bridge to a hole leaves one clockwise hole; attachment points kept",
       {bridged_square()},
       false,
       "[(0,0)(10,0)(10,10)(0,10)(0,5) hole (3,3)(3,5)(3,7)(7,7)(7,3)]"},
      {"with simplification the straight-through attachment vertices go",
       {bridged_square()},
       true,
       "[(0,0)(10,0)(10,10)(0,10) hole (3,3)(3,7)(7,7)(7,3)]"},
      {"a hole given as its own point list comes out clockwise",
       {square, inner},
       true,
       "[(0,0)(10,0)(10,10)(0,10) hole (3,3)(3,7)(7,7)(7,3)]"},
      {"an island inside a hole is a region of its own after depth 0",
       {square, reversed(inner), island},
       true,
       "[(0,0)(10,0)(10,10)(0,10) hole (3,3)(3,7)(7,7)(7,3)][(4,4)(6,4)(6,6)(4,6)]"},
      {"outers of equal depth order by first point, negative x first",
       {{{0, 3}, {2, 3}, {2, 5}, {0, 5}}, {{-5, 0}, {-4, 0}, {-4, 1}, {-5, 1}}},
       true,
       "[(-5,0)(-4,0)(-4,1)(-5,1)][(0,3)(2,3)(2,5)(0,5)]"},
      {"too few points",
       {{{0, 0}, {5, 0}, {5, 0}}},
       true,
       "source polygon requires at least three vertices"},
      {"one point", {{{0, 0}}}, true, "source polygon requires at least three vertices"},
      {"no polygons", {}, true, "source polygon has no contours"},
      {"coordinate at 2^53 is accepted",
       {{{0, 0}, {kLimit, 0}, {kLimit, 10}, {0, 10}}},
       true,
       "[(0,0)(" + std::to_string(kLimit) + ",0)(" + std::to_string(kLimit) + ",10)(0,10)]"},
      {"coordinate beyond 2^53 is refused even where cleaning would drop it",
       {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {-kLimit - 1, 0}}},
       true,
       "zone polygon geometry: polygon coordinate exceeds the exact-integer range"},
      {"a directed edge walked twice",
       {{{0, 0}, {10, 0}, {10, 10}, {0, 0}, {10, 0}, {5, 20}}},
       true,
       "ambiguous zone bridge graph"},
      {"crossing outlines",
       {square, {{5, 5}, {15, 5}, {15, 15}, {5, 15}}},
       true,
       "zone polygon geometry: separate polygon boundaries cross or touch"},
      {"a bridge on a straight line leaves a degenerate cycle when simplified",
       {{{0, 0}, {5, 0}, {5, 5}, {5, 0}, {10, 0}}},
       true,
       "recovered bridge cycle is degenerate"},
      {"the same without simplification reaches the simple-polygon test",
       {{{0, 0}, {5, 0}, {5, 5}, {5, 0}, {10, 0}}},
       false,
       "zone polygon geometry: adjacent polygon edges backtrack"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcome(build_bridged_polygons(c.polygons, c.simplify)), c.expected) << c.name;
  }
}

TEST(BridgedPolygons, SinglePolygonFormSimplifiesAndEveryRingIsOriented) {
  const auto regions = build_bridged_polygons(bridged_square());
  ASSERT_TRUE(regions) << regions.error();
  ASSERT_EQ(regions->size(), 1u);
  const geom::GeomPlanarRegion& region = regions->front();
  EXPECT_GT(*geom::semantic::ring_signed_area(region.outer), 0);
  ASSERT_TRUE(region.holes);
  EXPECT_LT(*geom::semantic::ring_signed_area(region.holes->front()), 0);
  EXPECT_EQ(region.holes->front().points.size(), 4u);
  EXPECT_EQ(region.outer.segs.size(), region.outer.points.size());
}

TEST(BridgedPolygons, RingOrderIsDepthThenFirstPointAndStable) {
  const std::vector<Points> rings = {{{0, 5}}, {{0, 3}}, {{-9, 0}}, {{0, 3}}, {{-1000000, 0}}};
  const std::vector<std::int32_t> depths = {0, 0, 2, 0, 0};
  std::vector<std::size_t> indices = {0, 1, 2, 3, 4};
  sort_rings(indices, depths, rings);
  EXPECT_EQ(indices, (std::vector<std::size_t>{4, 1, 3, 0, 2}));
  EXPECT_FALSE(ring_order(depths, rings, 1, 3));
  EXPECT_FALSE(ring_order(depths, rings, 3, 1));
}

}  // namespace
}  // namespace pcb::bridged_polygon
