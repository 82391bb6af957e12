#include "data_models/model_ops/geom/linework_polygonization/polygonize.hpp"

#include <gtest/gtest.h>

#include "data_models/model_ops/geom/tests/planar_canonical.hpp"
#include "data_models/model_ops/geom/tests/semantic_test_support.hpp"

namespace geom::linework_polygonization {
namespace {

using geom::testing::canonical_set;
using geom::testing::result_text;
using Segments = std::vector<LineworkSegment>;
using Lines = std::vector<std::string>;
constexpr std::int64_t kLimit = std::int64_t{1} << 53;

Segments closed_polyline(std::vector<KernelPoint> points) {
  Segments out;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto& a = points[i];
    const auto& b = points[(i + 1) % points.size()];
    out.push_back({a.x, a.y, b.x, b.y});
  }
  return out;
}

TEST(PolygonizeLinework, CellsMergeIntoPolygons) {
  struct Case {
    const char* name;
    Segments segments;
    std::uint64_t faces;
    std::vector<std::uint64_t> skipped;
    Lines polygons;
  };
  Segments with_diagonal = closed_polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  with_diagonal.push_back({0, 0, 10, 10});
  // Thin sliver: a triangle whose third vertex collapses onto the base after rounding.
  Segments sliver = closed_polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  sliver.push_back({0, 0, 3, 10});
  sliver.push_back({0, 0, 3, 10});
  const Case cases[] = {
      {"square",
       closed_polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}),
       1,
       {},
       {"[(0,0) (10,0) (10,10) (0,10)]"}},
      {"square with diagonal", with_diagonal, 2, {}, {"[(0,0) (10,0) (10,10) (0,10)]"}},
      {"open polyline", Segments{{0, 0, 10, 0}, {10, 0, 10, 10}}, 0, {}, {}},
      {"star through one point", Segments{{-5, 0, 5, 0}, {0, -5, 0, 5}, {-5, -5, 5, 5}}, 0, {}, {}},
      {"square with hole",
       [] {
         Segments s = closed_polyline({{0, 0}, {30, 0}, {30, 30}, {0, 30}});
         Segments h = closed_polyline({{10, 10}, {20, 10}, {20, 20}, {10, 20}});
         s.insert(s.end(), h.begin(), h.end());
         return s;
       }(),
       2,
       {},
       {"[(0,0) (30,0) (30,30) (0,30)]"}},
  };
  for (const auto& c : cases) {
    auto result = polygonize_linework(c.segments, LineworkLimits{});
    ASSERT_TRUE(result) << c.name << ": " << result.error();
    EXPECT_EQ(result->face_count, c.faces) << c.name;
    EXPECT_EQ(result->skipped_faces, c.skipped) << c.name;
    EXPECT_EQ(canonical_set(result->polygons), c.polygons) << c.name;
  }
}

TEST(PolygonizeLinework, SliverCellCollapsingOnRoundingIsSkipped) {
  // The cell (0,0), (1,0), (1,1/3) rounds to (0,0), (1,0), (1,0): two points, skipped.
  const Segments flat = {{0, 0, 3, 1}, {1, -5, 1, 5}, {0, 0, 3, 0}};
  auto flat_result = polygonize_linework(flat, LineworkLimits{});
  ASSERT_TRUE(flat_result) << flat_result.error();
  EXPECT_EQ(flat_result->face_count, 1u);
  EXPECT_EQ(flat_result->skipped_faces, (std::vector<std::uint64_t>{0}));
  EXPECT_TRUE(flat_result->polygons.polygons.empty());

  // The cell (0,0), (2,1/2), (0,1) keeps its area after rounding its apex to (2,1).
  const Segments kept = {{0, 0, 4, 1}, {0, 1, 4, 0}, {0, 0, 0, 1}};
  auto kept_result = polygonize_linework(kept, LineworkLimits{});
  ASSERT_TRUE(kept_result) << kept_result.error();
  EXPECT_EQ(kept_result->face_count, 1u);
  EXPECT_TRUE(kept_result->skipped_faces.empty());
  EXPECT_EQ(canonical_set(kept_result->polygons), (Lines{"[(0,0) (2,1) (0,1)]"}));
}

TEST(PolygonizeLinework, LimitsAndRanges) {
  const Segments square = closed_polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  auto limits_with = [](auto change) {
    LineworkLimits l;
    change(l);
    return l;
  };
  struct Case {
    const char* name;
    Segments segments;
    LineworkLimits limits;
    const char* expected;
  };
  const Case cases[] = {
      {"zero segments limit", square, limits_with([](auto& l) { l.max_input_segments = 0; }),
       "linework limits must be positive and within hard ceilings"},
      {"segments above ceiling", square, limits_with([](auto& l) { l.max_input_segments = 65537; }),
       "linework limits must be positive and within hard ceilings"},
      {"zero cells limit", square, limits_with([](auto& l) { l.max_enclosed_cells = 0; }),
       "linework limits must be positive and within hard ceilings"},
      {"too many segments", square, limits_with([](auto& l) { l.max_input_segments = 3; }),
       "linework input segment budget exceeded"},
      {"coordinate at 2^53", Segments{{-kLimit, 0, kLimit, 0}}, LineworkLimits{}, "ok"},
      {"coordinate beyond 2^53", Segments{{0, 0, kLimit + 1, 0}}, LineworkLimits{},
       "linework coordinate exceeds the shared exact-integer range"},
      {"cell budget", square, limits_with([](auto& l) { l.max_enclosed_cells = 1; }), "ok"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(result_text(polygonize_linework(c.segments, c.limits)), c.expected) << c.name;
  }
}

TEST(ProjectToInteger, HalvesAwayFromZero) {
  EXPECT_EQ(*project_to_integer(ExactRational(5, 2)), 3);
  EXPECT_EQ(*project_to_integer(ExactRational(-5, 2)), -3);
  EXPECT_EQ(*project_to_integer(ExactRational(7, 3)), 2);
  EXPECT_EQ(*project_to_integer(ExactRational(-7, 3)), -2);
  EXPECT_EQ(*project_to_integer(ExactRational(0)), 0);
  EXPECT_EQ(result_text(project_to_integer(ExactRational(mpz_class(1) << 63))),
            "linework integer projection overflows");
  EXPECT_EQ(*project_to_integer(ExactRational(-(mpz_class(1) << 63))), INT64_MIN);
}

}  // namespace
}  // namespace geom::linework_polygonization
