#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data_models/model_ops/geom/render_geometry.hpp"
#include "data_models/model_ops/geom/tests/planar_canonical.hpp"

namespace geom {
namespace {

using Contour = std::vector<KernelPoint>;

GeometryWorkingAllowance plenty() { return {UINT64_MAX / 2, 10'000'000}; }

Contour square(std::int64_t x, std::int64_t y, std::int64_t side) {
  return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
}

std::string run(const std::vector<Contour>& contours, ContourFillRule rule,
                GeometryWorkingAllowance allowance) {
  const auto result = render_geometry::unite_filled_contours(contours, rule, allowance);
  return result ? testing::compact_set_text(*result) : result.error();
}

TEST(UniteFilledContours, Unions) {
  const auto nz = ContourFillRule::NonZero;
  const auto eo = ContourFillRule::EvenOdd;
  struct Case {
    const char* name;
    std::vector<Contour> contours;
    ContourFillRule rule;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"overlapping squares merge",
       {square(0, 0, 10), square(5, 5, 10)},
       nz,
       "(0,0)(10,0)(10,5)(15,5)(15,15)(5,15)(5,10)(0,10)"},
      {"separate squares stay apart",
       {square(0, 0, 10), square(20, 0, 10)},
       nz,
       "(0,0)(10,0)(10,10)(0,10);(20,0)(30,0)(30,10)(20,10)"},
      {"nested squares even-odd make a hole",
       {square(0, 0, 10), square(3, 3, 4)},
       eo,
       "(0,0)(10,0)(10,10)(0,10)|(3,3)(7,3)(7,7)(3,7)"},
      {"nested squares non-zero fill",
       {square(0, 0, 10), square(3, 3, 4)},
       nz,
       "(0,0)(10,0)(10,10)(0,10)"},
      {"island in a hole",
       {square(0, 0, 20), square(5, 5, 10), square(8, 8, 4)},
       eo,
       "(0,0)(20,0)(20,20)(0,20)|(5,5)(15,5)(15,15)(5,15);(8,8)(12,8)(12,12)(8,12)"},
      {"near the exact limit",
       {{{9'007'199'254'740'991, 0}, {9'007'199'254'740'990, 1}, {9'007'199'254'740'990, 0}}},
       nz,
       "(9007199254740990,0)(9007199254740991,0)(9007199254740990,1)"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.contours, c.rule, plenty()), c.expected) << c.name;
}

Contour diamond(std::int64_t cx, std::int64_t cy, std::int64_t r) {
  return {{cx - r, cy}, {cx, cy - r}, {cx + r, cy}, {cx, cy + r}};
}

TEST(UniteFilledContours, FarFromTheOriginGivesTheSameShape) {
  // Diamonds whose outlines cross off the integer grid: the rounded crossings must come out the
  // same next to ±2^53 as next to the origin.
  const auto shape = [](std::int64_t x, std::int64_t y) {
    return std::vector<Contour>{diamond(x, y, 1001), diamond(x + 700, y + 333, 999),
                                diamond(x - 250, y + 411, 503)};
  };
  const auto shifted_text = [](PlanarPolygonSet set, std::int64_t x, std::int64_t y) {
    for (auto& polygon : set.polygons) {
      for (auto& p : polygon.outer) p = {p.x - x, p.y - y};
      for (auto& hole : polygon.holes) {
        for (auto& p : hole) p = {p.x - x, p.y - y};
      }
    }
    return testing::compact_set_text(set);
  };
  auto allowance = plenty();
  const auto near =
      render_geometry::unite_filled_contours(shape(0, 0), ContourFillRule::NonZero, allowance);
  ASSERT_TRUE(near.has_value());
  const std::int64_t far = 9'007'199'254'740'991 - 2000;
  for (const auto& [x, y] : std::vector<std::pair<std::int64_t, std::int64_t>>{
           {far, far}, {-far, far}, {far, -far}, {-far + 1, 17}}) {
    auto away =
        render_geometry::unite_filled_contours(shape(x, y), ContourFillRule::NonZero, allowance);
    ASSERT_TRUE(away.has_value()) << away.error();
    EXPECT_EQ(shifted_text(*away, x, y), testing::compact_set_text(*near)) << x << "," << y;
  }
}

TEST(UniteFilledContours, InputChecks) {
  const auto nz = ContourFillRule::NonZero;
  const KernelPoint a{0, 0}, b{10, 0}, c{0, 10};
  struct Case {
    const char* name;
    std::vector<Contour> contours;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"two points", {{a, b}}, "filled contour has fewer than three points"},
      {"closing repeat collapses the last edge", {{a, b, c, a}}, "collapsed contour edge"},
      {"2^53 refused", {{a, b, {0, 9'007'199'254'740'992}}}, "kernel exact coordinate range"},
      {"-2^53 refused", {{a, b, {-9'007'199'254'740'992, 3}}}, "kernel exact coordinate range"},
      {"count checked first", {{a, b}, {a, a, b}}, "filled contour has fewer than three points"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.contours, nz, plenty()), c.expected) << c.name;
}

TEST(UniteFilledContours, EmptyInputTouchesNothing) {
  GeometryWorkingAllowance allowance{0, 7};
  const auto result =
      render_geometry::unite_filled_contours({}, ContourFillRule::NonZero, allowance);
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(result->polygons.empty());
  EXPECT_EQ(allowance.pair_work, 7u);
}

TEST(UniteFilledContours, PointAllowance) {
  std::vector<Contour> contours(1);
  for (std::int64_t i = 0; i < 1'000'001; ++i) contours[0].push_back({i, i % 2});
  EXPECT_EQ(run(contours, ContourFillRule::NonZero, plenty()), "kernel input point allowance");
}

TEST(UniteFilledContours, WorkingAllowanceBoundaries) {
  // One triangle: 3 points and 3 touching edge pairs; the union estimate 2048·3 + 2176·3 = 12672
  // is the largest of the three.
  const std::vector<Contour> triangle = {{{0, 0}, {10, 0}, {0, 10}}};
  EXPECT_EQ(run(triangle, ContourFillRule::NonZero, {12672, 100}), "(0,0)(10,0)(0,10)");
  EXPECT_EQ(run(triangle, ContourFillRule::NonZero, {12671, 100}),
            "geometry working allowance: requested 12672, available 12671");
  EXPECT_EQ(run(triangle, ContourFillRule::NonZero, {3311, 100}),
            "geometry working allowance: requested 3312, available 3311");
  EXPECT_EQ(run(triangle, ContourFillRule::NonZero, {15, 100}),
            "geometry working allowance: requested 16, available 15");
}

TEST(UniteFilledContours, PairWorkIsConsumedAndKept) {
  const std::vector<Contour> triangle = {{{0, 0}, {10, 0}, {0, 10}}};
  GeometryWorkingAllowance none{UINT64_MAX / 2, 0};
  auto failed = render_geometry::unite_filled_contours(triangle, ContourFillRule::NonZero, none);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error(), "kernel pair work");

  GeometryWorkingAllowance some{UINT64_MAX / 2, 1000};
  ASSERT_TRUE(
      render_geometry::unite_filled_contours(triangle, ContourFillRule::NonZero, some).has_value());
  // Two edges span bands 0…58 and meet in each of them; the third lies in band 0: 1 + 2 + 58
  // examinations whatever the order of the equal min x keys.
  EXPECT_EQ(some.pair_work, 1000u - 61u);
}

}  // namespace
}  // namespace geom
