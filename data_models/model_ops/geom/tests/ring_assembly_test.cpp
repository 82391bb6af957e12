#include "data_models/model_ops/geom/ring_assembly/ring_assembly.hpp"

#include <gtest/gtest.h>

#include "data_models/model_ops/geom/tests/semantic_test_support.hpp"

namespace geom::ring_assembly {
namespace {

using geom::testing::center_arc;
using geom::testing::line_path;
using geom::testing::line_ring;
using geom::testing::result_text;

GeomPath2D one_segment(KernelPoint a, KernelPoint b, GeomPathSegment2D segment) {
  GeomPath2D path;
  path.points = {a, b};
  path.segs = {std::move(segment)};
  return path;
}

TEST(AssembleRings, EmptyInputGivesNoRings) {
  auto rings = assemble_rings_from_paths({});
  ASSERT_TRUE(rings);
  EXPECT_TRUE(rings->empty());
}

TEST(AssembleRings, ClosedSinglePathBecomesARing) {
  auto rings = assemble_rings_from_paths({line_path({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}})});
  ASSERT_TRUE(rings) << rings.error();
  ASSERT_EQ(rings->size(), 1u);
  EXPECT_EQ((*rings)[0].points, (std::vector<KernelPoint>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
  EXPECT_EQ((*rings)[0].segs.size(), 4u);
}

TEST(AssembleRings, SecondPathWalkedBackwardsHasItsSegmentsReversed) {
  // A to B along an arc; then a path also from A to B holding a cubic and a line.
  const KernelPoint a{1000, 0}, b{-1000, 0};
  GeomPath2D first = one_segment(a, b, center_arc({0, 0}, false, false));
  GeomPath2D second;
  second.points = {a, {0, -2000}, b};
  second.segs = {GeomPathSegmentBezier{{{900, -100}, {500, -1900}}}, GeomPathSegmentLine{}};
  auto rings = assemble_rings_from_paths({first, second});
  ASSERT_TRUE(rings) << rings.error();
  ASSERT_EQ(rings->size(), 1u);
  const GeomRing2D& ring = (*rings)[0];
  EXPECT_EQ(ring.points, (std::vector<KernelPoint>{a, b, {0, -2000}}));
  ASSERT_EQ(ring.segs.size(), 3u);
  const auto& arc = std::get<GeomPathSegmentCircularArc>(ring.segs[0]);
  EXPECT_EQ(arc.direction, GeomDirection2D::counterClockwise);
  EXPECT_TRUE(std::holds_alternative<GeomPathSegmentLine>(ring.segs[1]));
  const auto& cubic = std::get<GeomPathSegmentBezier>(ring.segs[2]);
  EXPECT_EQ(cubic.control_points, (std::vector<KernelPoint>{{500, -1900}, {900, -100}}));
}

TEST(AssembleRings, ArcMetBackwardsFlipsDirectionKeepsMajor) {
  const KernelPoint a{0, 0}, b{2000, 0};
  GeomPath2D line = one_segment(a, b, GeomPathSegmentLine{});
  GeomPath2D arc = one_segment(
      a, b, GeomPathSegmentEllipticalArc{GeomDirection2D::clockwise, false, 1000, 500, 0});
  auto rings = assemble_rings_from_paths({line, arc});
  ASSERT_TRUE(rings) << rings.error();
  const auto& seg = std::get<GeomPathSegmentEllipticalArc>((*rings)[0].segs[1]);
  EXPECT_EQ(seg.direction, GeomDirection2D::counterClockwise);
  EXPECT_FALSE(seg.major_arc);
  EXPECT_EQ((*rings)[0].points, (std::vector<KernelPoint>{a, b}));
}

TEST(AssembleRings, RingsComeInOrderOfTheirFirstSegment) {
  auto rings = assemble_rings_from_paths({
      line_path({{100, 100}, {110, 100}}),
      line_path({{0, 0}, {10, 0}, {0, 10}, {0, 0}}),
      line_path({{110, 100}, {100, 110}, {100, 100}}),
  });
  ASSERT_TRUE(rings) << rings.error();
  ASSERT_EQ(rings->size(), 2u);
  EXPECT_EQ((*rings)[0].points.front(), (KernelPoint{100, 100}));
  EXPECT_EQ((*rings)[1].points.front(), (KernelPoint{0, 0}));
}

TEST(AssembleRings, FailuresInOrder) {
  const GeomPathSegment2D half_ccw = center_arc({1000, 0}, false, false);
  struct Case {
    const char* name;
    std::vector<GeomPath2D> paths;
    const char* expected;
  };
  const Case cases[] = {
      {"short path",
       {line_path({{0, 0}, {1, 0}, {0, 1}, {0, 0}}), line_path({{5, 5}})},
       "path 1: path requires at least two points"},
      {"repeated point",
       {line_path({{0, 0}, {0, 0}, {1, 1}})},
       "path 0: segment endpoints must be distinct"},
      {"two lines between the same points",
       {line_path({{0, 0}, {10, 0}}), line_path({{0, 0}, {10, 0}})},
       "assembled ring: ring curve-aware signed area is zero or cannot be established"},
      {"three at one point even with an open end elsewhere",
       {line_path({{0, 0}, {10, 0}}), line_path({{0, 0}, {0, 10}}),
        line_path({{0, 0}, {-120, -35}}), line_path({{50, 50}, {60, 60}})},
       "ambiguous endpoint junction at (0, 0): 3 incident segments"},
      {"open chain",
       {line_path({{5, 0}, {10, 0}, {10, 10}, {-120, -35}})},
       "open or disconnected path at endpoint (-120, -35)"},
      {"endpoint on an interior vertex",
       {line_path({{0, 0}, {10, 0}, {10, 10}, {0, 0}}), line_path({{10, 0}, {20, 0}})},
       "ambiguous endpoint junction at (10, 0): 3 incident segments"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(result_text(assemble_rings_from_paths(c.paths)), c.expected) << c.name;
  }
  // A line and an arc between the same two points close a ring of two points.
  auto d_shape = assemble_rings_from_paths(
      {one_segment({0, 0}, {2000, 0}, half_ccw), line_path({{0, 0}, {2000, 0}})});
  ASSERT_TRUE(d_shape) << d_shape.error();
  EXPECT_EQ((*d_shape)[0].points.size(), 2u);
}

TEST(ReverseRing, KeepsStartAndRestoresAfterTwoReversals) {
  GeomRing2D ring = line_ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  ring.segs[1] = GeomPathSegmentBezier{{{12, 3}, {12, 7}}};
  const GeomRing2D original = ring;
  reverse_in_place(ring);
  EXPECT_EQ(ring.points, (std::vector<KernelPoint>{{0, 0}, {0, 10}, {10, 10}, {10, 0}}));
  // Segment 1 of the original (10,0)->(10,10) is now segment 2: (10,10)->(10,0).
  EXPECT_EQ(std::get<GeomPathSegmentBezier>(ring.segs[2]).control_points,
            (std::vector<KernelPoint>{{12, 7}, {12, 3}}));
  reverse_in_place(ring);
  EXPECT_EQ(ring.points, original.points);
  EXPECT_EQ(std::get<GeomPathSegmentBezier>(ring.segs[1]).control_points,
            (std::vector<KernelPoint>{{12, 3}, {12, 7}}));

  GeomRing2D two;
  two.points = {{1000, 0}, {-1000, 0}};
  two.segs = {center_arc({0, 0}, false, false), GeomPathSegmentLine{}};
  reverse_in_place(two);
  EXPECT_EQ(two.points, (std::vector<KernelPoint>{{1000, 0}, {-1000, 0}}));
  EXPECT_TRUE(std::holds_alternative<GeomPathSegmentLine>(two.segs[0]));
  EXPECT_EQ(std::get<GeomPathSegmentCircularArc>(two.segs[1]).direction,
            GeomDirection2D::clockwise);
}

}  // namespace
}  // namespace geom::ring_assembly
