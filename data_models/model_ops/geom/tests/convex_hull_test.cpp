#include "data_models/model_ops/geom/linework_polygonization/convex_hull.hpp"

#include <gtest/gtest.h>

#include "data_models/model_ops/geom/tests/semantic_test_support.hpp"

namespace geom::linework_polygonization {
namespace {

using Points = std::vector<KernelPoint>;
constexpr std::int64_t kLimit = std::int64_t{1} << 53;

TEST(ConvexHull, Cases) {
  struct Case {
    const char* name;
    Points input;
    Points expected;
  };
  const Case cases[] = {
      {"empty", {}, {}},
      {"one point", {{3, 4}}, {{3, 4}}},
      {"duplicates", {{5, 5}, {5, 5}}, {{5, 5}}},
      {"collinear keeps extremes", {{2, 2}, {0, 0}, {1, 1}}, {{0, 0}, {2, 2}}},
      {"drops collinear and interior",
       {{0, 0}, {2, 0}, {1, 0}, {2, 2}, {0, 2}, {1, 1}},
       {{0, 0}, {2, 0}, {2, 2}, {0, 2}}},
      {"starts at smallest x then y",
       {{5, 5}, {0, 3}, {0, -3}, {-0, 0}, {7, 0}},
       {{0, -3}, {7, 0}, {5, 5}, {0, 3}}},
      {"range ends accepted",
       {{-kLimit, -kLimit}, {kLimit, -kLimit}, {0, kLimit}},
       {{-kLimit, -kLimit}, {kLimit, -kLimit}, {0, kLimit}}},
  };
  for (const auto& c : cases) {
    auto hull = convex_hull(c.input);
    ASSERT_TRUE(hull) << c.name;
    EXPECT_EQ(*hull, c.expected) << c.name;
  }
  EXPECT_EQ(geom::testing::result_text(convex_hull(Points{{0, 0}, {kLimit + 1, 0}})),
            "linework coordinate exceeds the shared exact-integer range");
}

}  // namespace
}  // namespace geom::linework_polygonization
