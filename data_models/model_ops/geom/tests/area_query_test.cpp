#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "data_models/model_ops/geom/area_query.hpp"
#include "data_models/model_ops/geom/tests/semantic_test_support.hpp"

namespace geom {
namespace {

using testing::line_ring;

std::string bounds_text(const base::Result<GeomBounds2D>& r) {
  if (!r) return r.error();
  return std::to_string(r->min.x) + "," + std::to_string(r->min.y) + "," +
         std::to_string(r->max.x) + "," + std::to_string(r->max.y);
}

std::string contains_text(const base::Result<bool>& r) {
  return r ? (*r ? "in" : "out") : r.error();
}

GeomPlanarRegion square_region_with_hole() {
  GeomPlanarRegion region;
  region.outer = line_ring({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  region.holes = std::vector<GeomRing2D>{line_ring({{40, 40}, {40, 60}, {60, 60}, {60, 40}})};
  return region;
}

TEST(AreaBounds, Cases) {
  const std::int64_t big = std::numeric_limits<std::int64_t>::max();
  struct Case {
    const char* name;
    GeomArea2D area;
    std::int64_t maximum_error;
    const char* expected;
  };
  GeomChamferedRectangle2D chamfered{{0, 0}, 1, {GeomRectangleCorner::upperLeft}, 4, 6};
  const std::vector<Case> cases = {
      {"odd rectangle", GeomRectangle2D{{0, 0}, 2, 3}, 1, "-2,-1,2,1"},
      {"capsule along x", GeomCapsule2D{{0, 0}, 10, 4}, 1, "-5,-2,5,2"},
      {"disk", GeomDisk2D{{10, -10}, 5}, 1, "5,-15,15,-5"},
      {"annulus by outer radius", GeomAnnulus2D{{0, 0}, 2, 7}, 1, "-7,-7,7,7"},
      {"rounded rectangle", GeomRoundedRectangle2D{{1, 1}, 4, 1, 6}, 1, "-2,-1,4,3"},
      {"chamfered rectangle keeps its box", chamfered, 1, "-3,-2,3,2"},
      {"trapezoid", GeomTrapezoid2D{{0, 0}, 2, 0, 4, 10}, 1, "-6,-2,6,2"},
      {"trapezoid halves outwards", GeomTrapezoid2D{{0, 0}, 2, 0, 2, 3}, 1, "-3,-1,3,1"},
      {"trapezoid along y", GeomTrapezoid2D{{0, 0}, 0, 2, 10, 4}, 1, "-2,-6,2,6"},
      {"disk past i64", GeomDisk2D{{big - 2, 0}, 5}, 1, "area bounds exceed signed i64"},
      {"region grows by the error", square_region_with_hole(), 7, "-7,-7,107,107"},
      {"invalid shape", GeomDisk2D{{0, 0}, 0}, 1, "disk radius must be positive"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bounds_text(area::bounds(c.area, c.maximum_error)), c.expected) << c.name;
  }
}

TEST(AreaBounds, RegionSaturatesInsteadOfFailing) {
  const std::int64_t big = std::numeric_limits<std::int64_t>::max();
  GeomPlanarRegion region;
  region.outer = line_ring({{big - 10, big - 10}, {big, big - 10}, {big, big}});
  EXPECT_EQ(bounds_text(area::bounds(region, 100)),
            std::to_string(big - 110) + "," + std::to_string(big - 110) + "," +
                std::to_string(big) + "," + std::to_string(big));
}

TEST(AreaContainsPoint, Cases) {
  struct Case {
    const char* name;
    GeomArea2D area;
    FloatPoint2D point;
    double tolerance;
    const char* expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  GeomChamferedRectangle2D chamfered{{0, 0}, 2, {GeomRectangleCorner::upperRight}, 10, 10};
  const std::vector<Case> cases = {
      {"capsule near its end", GeomCapsule2D{{0, 0}, 10, 4}, {4, 1}, 0, "in"},
      {"capsule beyond its end", GeomCapsule2D{{0, 0}, 10, 4}, {4, 1.9}, 0, "out"},
      {"capsule beyond its end with tolerance", GeomCapsule2D{{0, 0}, 10, 4}, {4, 1.9}, 0.2, "in"},
      {"disk boundary", GeomDisk2D{{0, 0}, 5}, {3, 4}, 0, "in"},
      {"disk outside", GeomDisk2D{{0, 0}, 5}, {3, 4.1}, 0, "out"},
      {"negative tolerance is zero", GeomDisk2D{{0, 0}, 5}, {3, 4}, -1, "in"},
      {"annulus inner 0 holds its centre", GeomAnnulus2D{{0, 0}, 0, 5}, {0, 0}, 0, "in"},
      {"annulus hole", GeomAnnulus2D{{0, 0}, 2, 5}, {0, 0}, 0, "out"},
      {"annulus hole within tolerance", GeomAnnulus2D{{0, 0}, 2, 5}, {0, 0}, 3, "in"},
      {"rectangle edge", GeomRectangle2D{{0, 0}, 2, 3}, {1.5, -1}, 0, "in"},
      {"rectangle outside", GeomRectangle2D{{0, 0}, 2, 3}, {1.6, 0}, 0, "out"},
      {"rounded corner cut", GeomRoundedRectangle2D{{0, 0}, 10, 3, 10}, {4.9, 4.9}, 0, "out"},
      {"rounded side", GeomRoundedRectangle2D{{0, 0}, 10, 3, 10}, {5, 0}, 0, "in"},
      {"chamfer cut", chamfered, {4.5, 4.5}, 0, "out"},
      {"chamfer cut within tolerance", chamfered, {4.5, 4.5}, 2.2, "in"},
      {"unchamfered corner", chamfered, {-4.9, 4.9}, 0, "in"},
      {"trapezoid narrow top", GeomTrapezoid2D{{0, 0}, 2, 0, 4, 10}, {4.5, 1.9}, 0, "out"},
      {"trapezoid wide bottom", GeomTrapezoid2D{{0, 0}, 2, 0, 4, 10}, {5.5, -1.9}, 0, "in"},
      {"region body", square_region_with_hole(), {10, 10}, 0, "in"},
      {"region hole", square_region_with_hole(), {50, 50}, 0, "out"},
      {"region near hole edge", square_region_with_hole(), {50, 42}, 1, "in"},
      {"region outside within error", square_region_with_hole(), {101.5, 50}, 0, "in"},
      {"region outside", square_region_with_hole(), {103, 50}, 0, "out"},
      {"NaN point", GeomDisk2D{{0, 0}, 5}, {nan, 0}, 0, "area query values must be finite"},
      {"infinite tolerance",
       GeomDisk2D{{0, 0}, 5},
       {0, 0},
       std::numeric_limits<double>::infinity(),
       "area query values must be finite"},
      {"shape checked first", GeomDisk2D{{0, 0}, 0}, {nan, 0}, 0, "disk radius must be positive"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(contains_text(area::contains_point(c.area, c.point, c.tolerance, 2)), c.expected)
        << c.name;
  }
}

}  // namespace
}  // namespace geom
