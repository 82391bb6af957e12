#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data_models/model_ops/geom/kernel_orderings.hpp"
#include "data_models/model_ops/geom/ring_orientation.hpp"
#include "data_models/model_ops/geom/tests/rational_text.hpp"
#include "data_models/model_ops/geom/topology_sorts.hpp"

namespace geom {
namespace {

// Records shaped like the ring topology's edge records.
struct TestPolygonEdge {
  std::int64_t x0, y0, x1, y1, index, min_x, max_x, min_y, max_y;
};
struct TestBoundaryEdge {
  std::uint64_t boundary_index;
  TestPolygonEdge edge;
};

TEST(KernelOrderings, IntegerPointsByXThenY) {
  std::vector<KernelPoint> points = {{0, 5}, {0, -3}, {-1, 9}};
  planar_composition::sort_points(points);
  EXPECT_EQ(points, (std::vector<KernelPoint>{{-1, 9}, {0, -3}, {0, 5}}));
}

TEST(KernelOrderings, SegmentsLexicographic) {
  std::vector<LineworkSegment> segments = {{0, 0, 5, 5}, {0, 0, 5, -5}};
  std::stable_sort(segments.begin(), segments.end(), SegmentOrder{});
  EXPECT_EQ(segments[0], (LineworkSegment{0, 0, 5, -5}));
}

TEST(KernelOrderings, RationalPointsExactNoRounding) {
  const RationalPoint third{testing::q("1/3"), testing::q("0")};
  const RationalPoint close{testing::q("333333/1000000"), testing::q("0")};
  EXPECT_TRUE(RationalPointOrder{}(close, third));
  EXPECT_FALSE(RationalPointOrder{}(third, close));
  std::vector<std::pair<RationalPoint, std::size_t>> indexed = {{third, 0}, {close, 1}, {third, 2}};
  std::stable_sort(indexed.begin(), indexed.end(), IndexedPointOrder{});
  EXPECT_EQ(indexed[0].second, 1u);
  EXPECT_EQ(indexed[1].second, 0u);  // equal points keep their input order
  EXPECT_EQ(indexed[2].second, 2u);
}

TEST(KernelOrderings, BoundaryEdgesByMinXThenBoundaryThenEdge) {
  std::vector<TestBoundaryEdge> edges = {
      {1, {0, 0, 1, 1, 0, 0, 1, 0, 1}},
      {0, {0, 0, 1, 1, 3, 0, 1, 0, 1}},
      {0, {0, 0, 1, 1, 2, 0, 1, 0, 1}},
      {0, {-4, 0, 1, 1, 7, -4, 1, 0, 1}},
  };
  ring_topology::sort_boundary_edges(edges);
  EXPECT_EQ(edges[0].edge.index, 7);
  EXPECT_EQ(edges[1].edge.index, 2);
  EXPECT_EQ(edges[2].edge.index, 3);
  EXPECT_EQ(edges[3].boundary_index, 1u);

  std::vector<TestPolygonEdge> polygon = {
      {0, 0, 1, 1, 4, 2, 1, 0, 1}, {0, 0, 1, 1, 1, 2, 1, 0, 1}, {0, 0, 1, 1, 9, -1, 1, 0, 1}};
  ring_topology::sort_polygon_edges(polygon);
  EXPECT_EQ(polygon[0].index, 9);
  EXPECT_EQ(polygon[1].index, 1);
  EXPECT_EQ(polygon[2].index, 4);
}

TEST(KernelOrderings, LineworkEdgesByAllFourBounds) {
  const LineworkEdge a{0, 0, 4, 4, 0, 4, 0, 4};
  const LineworkEdge b{0, 4, 4, 0, 0, 4, 0, 4};
  const LineworkEdge c{0, 0, 4, 5, 0, 4, 0, 5};
  EXPECT_FALSE(LineworkEdgeBoundsOrder{}(a, b));
  EXPECT_FALSE(LineworkEdgeBoundsOrder{}(b, a));
  EXPECT_TRUE(LineworkEdgeBoundsOrder{}(a, c));
}

TEST(OrientRingPoints, Cases) {
  struct Case {
    const char* name;
    std::vector<KernelPoint> points;
    bool ccw;
    std::vector<KernelPoint> expected;
    const char* error;
  };
  const std::vector<KernelPoint> cw_square = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  const std::int64_t m = INT64_MIN;
  const std::int64_t M = INT64_MAX;
  const std::vector<Case> cases = {
      {"cw square asked ccw", cw_square, true, {{1, 0}, {1, 1}, {0, 1}, {0, 0}}, ""},
      {"cw square asked cw", cw_square, false, cw_square, ""},
      {"collinear", {{0, 0}, {1, 1}, {2, 2}}, true, {}, "ring must have nonzero signed area"},
      {"empty", {}, true, {}, "ring must have nonzero signed area"},
      {"overflowing sum",
       {{m, m}, {M, m}, {M, M}, {m, M}},
       true,
       {},
       "ring signed area overflowed"},
  };
  for (const Case& c : cases) {
    auto result = orient_ring_points(c.points, c.ccw);
    if (*c.error == '\0') {
      ASSERT_TRUE(result.has_value()) << c.name << ": " << result.error();
      EXPECT_EQ(*result, c.expected) << c.name;
    } else {
      ASSERT_FALSE(result.has_value()) << c.name;
      EXPECT_EQ(result.error(), c.error) << c.name;
    }
  }
}

TEST(AppendExactOffsets, ExactAtTheExtremes) {
  std::vector<semantic::ExactOffsetPair> out;
  const std::vector<KernelPoint> points = {{INT64_MAX, INT64_MIN}, {0, 0}};
  semantic::append_exact_offsets(points, mpz_class(INT64_MIN), mpz_class(INT64_MAX), out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].first.get_str(), "18446744073709551615");
  EXPECT_EQ(out[0].second.get_str(), "-18446744073709551615");
  EXPECT_EQ(out[1].first.get_str(), "9223372036854775808");
}

}  // namespace
}  // namespace geom
