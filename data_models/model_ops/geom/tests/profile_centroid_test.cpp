#include "data_models/model_ops/geom/profile_centroid/profile_centroid.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "data_models/model_ops/geom/tests/semantic_test_support.hpp"

namespace geom::profile_centroid {
namespace {

using geom::testing::center_arc;
using geom::testing::line_ring;
using geom::testing::result_text;

GeomPlanarRegion region(GeomRing2D outer, std::vector<GeomRing2D> holes = {}) {
  GeomPlanarRegion r;
  r.outer = std::move(outer);
  if (!holes.empty()) r.holes = std::move(holes);
  return r;
}

TEST(ProfileCentroid, AreaCentroidWithAndWithoutCutouts) {
  const GeomRing2D square = line_ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  auto plain = compute_profile_centroid(region(square));
  ASSERT_TRUE(plain && *plain);
  EXPECT_EQ((*plain)->x, 5);
  EXPECT_EQ((*plain)->y, 5);
  EXPECT_EQ((*plain)->algorithm, CentroidAlgorithm::area_centroid);
  EXPECT_FALSE((*plain)->fallback);
  EXPECT_FALSE((*plain)->fallback_reason);
  EXPECT_EQ((*plain)->cutout_count, 0u);

  // 7.5 rounds to 8 (halves to even).
  auto cut =
      compute_profile_centroid(region(square, {line_ring({{0, 0}, {5, 0}, {5, 10}, {0, 10}})}));
  ASSERT_TRUE(cut && *cut);
  EXPECT_EQ((*cut)->x, 8);
  EXPECT_EQ((*cut)->y, 5);
  EXPECT_EQ((*cut)->cutout_count, 1u);

  // A two-point hole is ignored and not counted.
  auto ignored = compute_profile_centroid(region(square, {line_ring({{1, 1}, {2, 2}})}));
  ASSERT_TRUE(ignored && *ignored);
  EXPECT_EQ((*ignored)->cutout_count, 0u);
  EXPECT_EQ((*ignored)->x, 5);
}

TEST(ProfileCentroid, FallsBackToBoundsCentre) {
  auto collinear = compute_profile_centroid(region(line_ring({{0, 0}, {5, 0}, {11, 0}})));
  ASSERT_TRUE(collinear && *collinear);
  EXPECT_EQ((*collinear)->algorithm, CentroidAlgorithm::bounds_center);
  EXPECT_TRUE((*collinear)->fallback);
  EXPECT_EQ((*collinear)->fallback_reason, CentroidFallbackReason::degenerate_or_invalid_profile);
  EXPECT_FALSE((*collinear)->cutout_count);
  EXPECT_EQ((*collinear)->x, 6);  // 5.5 to even
  EXPECT_EQ((*collinear)->y, 0);

  const GeomRing2D square = line_ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  auto covered =
      compute_profile_centroid(region(square, {line_ring({{-2, 0}, {-2, 10}, {10, 10}, {10, 0}})}));
  ASSERT_TRUE(covered && *covered);
  EXPECT_EQ((*covered)->algorithm, CentroidAlgorithm::bounds_center);
  EXPECT_EQ((*covered)->x, 4);

  auto single_point = compute_profile_centroid(region(line_ring({{3, 3}})));
  ASSERT_TRUE(single_point);
  EXPECT_FALSE(*single_point);
}

TEST(ProfileCentroid, FullCircleArcAndChordSegments) {
  // One full-circle arc whose start and end point coincide: the first point and 49 chord ends.
  GeomRing2D circle;
  circle.points = {{1000000, 0}, {1000000, 0}};
  circle.segs = {center_arc({0, 0}, false, false)};
  auto points = approximate_ring(circle);
  ASSERT_TRUE(points);
  EXPECT_EQ(points->size(), 50u);
  EXPECT_EQ(points->back(), (KernelPoint{1000000, 0}));
  auto c = compute_profile_centroid(region(circle));
  ASSERT_TRUE(c && *c);
  EXPECT_LE(std::llabs((*c)->x), 1);
  EXPECT_LE(std::llabs((*c)->y), 1);
  EXPECT_EQ((*c)->algorithm, CentroidAlgorithm::area_centroid);

  // Bezier and elliptical segments count as straight chords.
  GeomRing2D curvy = line_ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  curvy.segs[0] = GeomPathSegmentBezier{{{5, -50}}};
  curvy.segs[2] =
      GeomPathSegmentEllipticalArc{GeomDirection2D::counterClockwise, false, 100, 100, 0};
  auto chords = approximate_ring(curvy);
  ASSERT_TRUE(chords);
  EXPECT_EQ(*chords, (std::vector<KernelPoint>{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}));
}

TEST(ProfileCentroid, CoordinateRangeAndExtremes) {
  EXPECT_EQ(result_text(round_coordinate(0x1p63)),
            "profile centroid coordinate exceeds signed i64");
  EXPECT_EQ(*round_coordinate(-0x1p63), INT64_MIN);
  EXPECT_EQ(result_text(round_coordinate(std::nan(""))),
            "profile centroid coordinate exceeds signed i64");
  // A square spanning the whole 64-bit range: the cross terms need more than 128 bits.
  const std::int64_t lo = INT64_MIN, hi = INT64_MAX;
  auto huge = compute_profile_centroid(region(line_ring({{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}})));
  ASSERT_TRUE(huge && *huge) << (huge ? "" : huge.error());
  EXPECT_LE(std::llabs((*huge)->x), 1 << 12);
}

}  // namespace
}  // namespace geom::profile_centroid
