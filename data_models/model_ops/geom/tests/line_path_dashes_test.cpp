#include "data_models/model_ops/geom/line_path_dashes.hpp"

#include <gtest/gtest.h>

#include <string>

#include "data_models/model_ops/geom/tests/semantic_test_support.hpp"

namespace geom::line_path_dashes {
namespace {

using geom::testing::line_path;
using geom::testing::result_text;

std::vector<std::vector<KernelPoint>> dash_points(const std::vector<GeomPath2D>& dashes) {
  std::vector<std::vector<KernelPoint>> out;
  for (const auto& d : dashes) {
    EXPECT_EQ(d.segs.size() + 1, d.points.size());
    out.push_back(d.points);
  }
  return out;
}

using Dashes = std::vector<std::vector<KernelPoint>>;

struct DashCase {
  const char* name;
  std::vector<KernelPoint> path;
  std::vector<std::int64_t> pattern;
  Dashes expected;
};

TEST(SplitIntoDashes, FollowsThePatternCycle) {
  const DashCase cases[] = {
      {"dash 10 gap 5",
       {{0, 0}, {100, 0}},
       {10, 5},
       {{{0, 0}, {10, 0}},
        {{15, 0}, {25, 0}},
        {{30, 0}, {40, 0}},
        {{45, 0}, {55, 0}},
        {{60, 0}, {70, 0}},
        {{75, 0}, {85, 0}},
        {{90, 0}, {100, 0}}}},
      {"single entry",
       {{0, 0}, {100, 0}},
       {10},
       {{{0, 0}, {10, 0}},
        {{20, 0}, {30, 0}},
        {{40, 0}, {50, 0}},
        {{60, 0}, {70, 0}},
        {{80, 0}, {90, 0}}}},
      {"odd pattern walked twice",
       {{0, 0}, {100, 0}},
       {10, 5, 3},
       {{{0, 0}, {10, 0}},
        {{15, 0}, {18, 0}},
        {{28, 0}, {33, 0}},
        {{36, 0}, {46, 0}},
        {{51, 0}, {54, 0}},
        {{64, 0}, {69, 0}},
        {{72, 0}, {82, 0}},
        {{87, 0}, {90, 0}}}},
      {"dash around a corner", {{0, 0}, {10, 0}, {10, 10}}, {15, 5}, {{{0, 0}, {10, 0}, {10, 5}}}},
      {"interior points rounded", {{0, 0}, {3, 4}}, {2, 1}, {{{0, 0}, {1, 2}}, {{2, 2}, {3, 4}}}},
      {"zero-length segment skipped",
       {{0, 0}, {5, 0}, {5, 0}, {20, 0}},
       {8, 2},
       {{{0, 0}, {5, 0}, {8, 0}}, {{10, 0}, {18, 0}}}},
  };
  for (const auto& c : cases) {
    auto result = split_into_dashes(line_path(c.path), c.pattern, 100000);
    ASSERT_TRUE(result) << c.name << ": " << result.error();
    EXPECT_EQ(dash_points(*result), c.expected) << c.name;
  }
}

TEST(SplitIntoDashes, FailuresInOrder) {
  GeomPath2D arc_path = line_path({{0, 0}, {10, 0}});
  arc_path.segs[0] = GeomPathSegmentCircularArc{{5, 0}, GeomDirection2D::clockwise, false};
  const std::int64_t limit = std::int64_t{1} << 53;
  struct Case {
    const char* name;
    GeomPath2D path;
    std::vector<std::int64_t> pattern;
    std::uint64_t budget;
    const char* expected;
  };
  const Case cases[] = {
      {"one point",
       line_path({{0, 0}}),
       {1},
       1,
       "dash path requires points and matching open segments"},
      {"arc segment even with a bad pattern",
       arc_path,
       {0},
       0,
       "dash path supports line segments only"},
      {"coordinate above 2^53",
       line_path({{0, 0}, {limit + 1, 0}}),
       {1},
       1,
       "dash coordinates exceed exact f64 integer range"},
      {"coordinate at 2^53", line_path({{-limit, 0}, {limit, 0}}), {limit}, 1, "ok"},
      {"zero entry",
       line_path({{0, 0}, {10, 0}}),
       {0},
       5,
       "dash pattern and budget must be positive and bounded"},
      {"zero budget",
       line_path({{0, 0}, {10, 0}}),
       {1},
       0,
       "dash pattern and budget must be positive and bounded"},
      {"empty pattern",
       line_path({{0, 0}, {10, 0}}),
       {},
       5,
       "dash pattern and budget must be positive and bounded"},
      {"entry above 2^53",
       line_path({{0, 0}, {10, 0}}),
       {limit + 1},
       5,
       "dash pattern and budget must be positive and bounded"},
      {"budget exhausted",
       line_path({{0, 0}, {100, 0}}),
       {10, 5},
       1,
       "dash fragment budget exceeded"},
      {"budget exactly enough", line_path({{0, 0}, {100, 0}}), {10, 5}, 7, "ok"},
      // After the first dash t = 2^53, where adding the gap of 1 no longer changes t.
      {"steps too small to advance",
       line_path({{-limit, 0}, {limit, 0}}),
       {limit, 1},
       10,
       "dash arithmetic cannot advance at this precision"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(result_text(split_into_dashes(c.path, c.pattern, c.budget)), c.expected) << c.name;
  }
}

TEST(InterpolatePoint, EndsExactInteriorRounded) {
  EXPECT_EQ(*interpolate_point({1, 2}, {7, 9}, 0.0), (KernelPoint{1, 2}));
  EXPECT_EQ(*interpolate_point({1, 2}, {7, 9}, 1.0), (KernelPoint{7, 9}));
  // 0.5 ties go to even.
  EXPECT_EQ(*interpolate_point({0, 0}, {1, 3}, 0.5), (KernelPoint{0, 2}));
  EXPECT_EQ(result_text(interpolate_point({0, 0}, {std::int64_t{1} << 62, 0}, 0.5)),
            "dash interpolation exceeds exact integer range");
}

}  // namespace
}  // namespace geom::line_path_dashes
