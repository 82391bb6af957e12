#include "data_models/model_ops/geom/geom_types.hpp"

#include <gtest/gtest.h>

namespace geom {
namespace {

// The union variant order is part of the contract (readers and writers index by it).
TEST(GeomTypes, UnionVariantOrderFollowsTheContract) {
  EXPECT_EQ(GeomPathSegment2D(GeomPathSegmentBezier{}).index(), 4u);
  EXPECT_EQ(GeomPathSegment2D(GeomPathSegmentCircularArcByRadius{}).index(), 2u);
  EXPECT_EQ(GeomArea2D(GeomPlanarRegion{}).index(), 7u);
  EXPECT_EQ(GeomArea2D(GeomCapsule2D{}).index(), 3u);
  EXPECT_EQ(GeomValue(GeomSweptPath2D{}).index(), 10u);
  EXPECT_EQ(GeomValue(GeomBounds2D{}).index(), 3u);
  EXPECT_EQ(GeomRoundedRectangle2D::type_tag, "geom.rounded_rectangle2d");
  EXPECT_EQ(GeomPathSegmentEllipticalArc::kind_tag, "elliptical_arc");
}

TEST(GeomTypes, RegionDistinguishesAbsentFromEmptyHoles) {
  GeomPlanarRegion absent;
  GeomPlanarRegion empty;
  empty.holes.emplace();
  EXPECT_FALSE(absent.holes.has_value());
  EXPECT_TRUE(empty.holes.has_value());
}

}  // namespace
}  // namespace geom
