#include "data_models/model_ops/geom/planar_composition/planar_composition.hpp"

#include <gtest/gtest.h>

#include "data_models/model_ops/geom/tests/planar_canonical.hpp"
#include "data_models/model_ops/geom/tests/semantic_test_support.hpp"

namespace geom::planar_composition {
namespace {

using geom::testing::center_arc;
using geom::testing::line_path;
using geom::testing::line_ring;
using geom::testing::rect;
using geom::testing::result_text;
using Points = std::vector<KernelPoint>;

std::string regions_text(const base::Result<std::vector<GeomPlanarRegion>>& regions) {
  if (!regions) return regions.error();
  std::string out;
  for (const auto& region : regions.value()) {
    out += geom::testing::ring_text(region.outer.points);
    if (region.holes) {
      out += region.holes->empty() ? " holes-present-but-empty" : "";
      for (const auto& hole : *region.holes)
        out += " hole " + geom::testing::ring_text(hole.points);
    }
    out += ";";
  }
  return out;
}

PlanarPolygonSet set_of(std::vector<PlanarPolygon> polygons) {
  return PlanarPolygonSet{std::move(polygons)};
}

TEST(PolygonSetToRegions, OrientsAndKeepsStartWhenAlreadyRight) {
  struct Case {
    const char* name;
    PlanarPolygonSet set;
    const char* expected;
  };
  const Case cases[] = {
      {"empty", set_of({}), ""},
      {"ccw outer unchanged, no holes member", set_of({{rect(0, 0, 10, 10), {}}}),
       "[(0,0) (10,0) (10,10) (0,10)];"},
      {"cw outer reversed as a whole", set_of({{{{0, 0}, {0, 10}, {10, 10}, {10, 0}}, {}}}),
       "[(10,0) (10,10) (0,10) (0,0)];"},
      {"ccw hole reversed, cw hole kept",
       set_of({{rect(0, 0, 10, 10), {rect(1, 1, 2, 2), {{5, 5}, {5, 6}, {6, 6}}}}}),
       "[(0,0) (10,0) (10,10) (0,10)] hole [(1,2) (2,2) (2,1) (1,1)] hole [(5,5) (5,6) (6,6)];"},
      {"degenerate hole fails even after good polygons",
       set_of({{rect(0, 0, 1, 1), {}}, {rect(0, 0, 10, 10), {{{1, 1}, {2, 2}, {3, 3}}}}}),
       "ring must have nonzero signed area"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(regions_text(polygon_set_to_regions(c.set)), c.expected) << c.name;
  }
  auto regions = polygon_set_to_regions(set_of({{rect(0, 0, 10, 10), {}}}));
  ASSERT_TRUE(regions);
  EXPECT_FALSE((*regions)[0].holes.has_value());
  EXPECT_EQ((*regions)[0].outer.segs.size(), 4u);
}

GeomSweptPath2D stroke(Points points, std::int64_t width,
                       GeomSweptPathCap cap = GeomSweptPathCap::round,
                       GeomSweptPathJoin join = GeomSweptPathJoin::round) {
  GeomSweptPath2D s;
  s.path = line_path(std::move(points));
  s.width = width;
  s.cap = cap;
  s.join = join;
  return s;
}

TEST(ComposeUnion, ChecksInOrder) {
  GeomSweptPath2D bad_centreline = stroke({{0, 0}}, -1);
  GeomRing2D bowtie = line_ring({{0, 0}, {10, 0}, {10, 10}, {5, 0}, {0, 10}});
  struct Case {
    const char* name;
    std::vector<GeomRing2D> rings;
    std::vector<GeomSweptPath2D> strokes;
    std::int64_t tolerance;
    const char* expected;
  };
  const Case cases[] = {
      {"nothing, positive tolerance", {}, {}, 1, ""},
      {"nothing, zero tolerance", {}, {}, 0, "maximum_input_error must be positive"},
      {"hairline butt caps add nothing",
       {},
       {stroke({{0, 0}, {10, 0}}, 0, GeomSweptPathCap::butt)},
       1,
       ""},
      {"width 1 butt caps",
       {},
       {stroke({{0, 0}, {10, 0}}, 1, GeomSweptPathCap::butt)},
       1,
       "planar union supports only round caps and joins"},
      {"miter join",
       {},
       {stroke({{0, 0}, {10, 0}}, 1, GeomSweptPathCap::round, GeomSweptPathJoin::miter)},
       1,
       "planar union supports only round caps and joins"},
      {"negative width before centreline",
       {},
       {bad_centreline},
       1,
       "stroke width must be nonnegative"},
      {"strokes only, zero tolerance",
       {},
       {stroke({{0, 0}, {10, 0}}, 2)},
       0,
       "maximum_error must be positive"},
      {"ring structural check", {line_ring({{0, 0}})}, {}, 1, "ring requires at least two points"},
      {"ring zero area",
       {line_ring({{0, 0}, {10, 0}})},
       {},
       1,
       "ring curve-aware signed area is zero or cannot be established"},
      {"self-crossing ring", {bowtie}, {}, 1, "nonadjacent polygon edges cross or touch"},
      {"closed self-crossing centreline",
       {},
       {stroke({{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}}, 2)},
       1,
       "nonadjacent polygon edges cross or touch"},
      {"hairline beyond 2^61",
       {},
       {stroke({{0, 0}, {std::int64_t{1} << 61, 0}}, 0)},
       1,
       "path coordinate plus the operation margin exceeds the clipping library's safe signed "
       "64-bit range of ±(2^61 − 1)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(regions_text(compose_union(c.rings, c.strokes, c.tolerance)), c.expected) << c.name;
  }
}

TEST(ComposeUnion, UnitesRingsAndStrokes) {
  const GeomRing2D ccw = line_ring(rect(0, 0, 10, 10));
  const GeomRing2D cw = line_ring({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
  EXPECT_EQ(regions_text(compose_union(std::vector{ccw}, {}, 1)),
            regions_text(compose_union(std::vector{cw}, {}, 1)));

  auto overlapping = compose_union(std::vector{ccw, line_ring(rect(5, 5, 15, 15))}, {}, 1);
  ASSERT_TRUE(overlapping);
  EXPECT_EQ(overlapping->size(), 1u);
  auto nested = compose_union(std::vector{ccw, line_ring(rect(2, 2, 4, 4))}, {}, 1);
  ASSERT_TRUE(nested);
  ASSERT_EQ(nested->size(), 1u);
  EXPECT_FALSE((*nested)[0].holes);

  // An open centreline that crosses itself is swept.
  auto crossing =
      compose_union({}, std::vector{stroke({{0, 0}, {100, 100}, {100, 0}, {0, 100}}, 4)}, 1);
  ASSERT_TRUE(crossing) << crossing.error();
  EXPECT_FALSE(crossing->empty());

  auto bar = compose_union({}, std::vector{stroke({{0, 0}, {10, 0}}, 2)}, 1);
  ASSERT_TRUE(bar) << bar.error();
  ASSERT_EQ(bar->size(), 1u);
  std::int64_t min_x = INT64_MAX, max_x = INT64_MIN;
  for (const auto& p : (*bar)[0].outer.points) {
    min_x = std::min(min_x, p.x);
    max_x = std::max(max_x, p.x);
  }
  EXPECT_EQ(min_x, -1);
  EXPECT_EQ(max_x, 11);

  // Regions come out canonical: outer counter-clockwise, holes clockwise, straight segments.
  GeomRing2D disk;
  disk.points = {{1000, 0}, {-1000, 0}};
  disk.segs = {center_arc({0, 0}, false, false), center_arc({0, 0}, false, false)};
  auto ring_with_hole =
      compose_union(std::vector{disk}, std::vector{stroke({{-2000, 0}, {2000, 0}}, 100)}, 5);
  ASSERT_TRUE(ring_with_hole) << ring_with_hole.error();
  ASSERT_EQ(ring_with_hole->size(), 1u);
  EXPECT_GT(geom::testing::doubled_area((*ring_with_hole)[0].outer.points), 0);
  for (const auto& seg : (*ring_with_hole)[0].outer.segs) {
    EXPECT_TRUE(std::holds_alternative<GeomPathSegmentLine>(seg));
  }
}

}  // namespace
}  // namespace geom::planar_composition
