#include <gtest/gtest.h>
#include "data_models/model_ops/geom/geom_types.hpp"

#include <cmath>
#include <limits>

#include "cad/kicad_tobble/cad-text-realization/text_contours/bezier_flatten.hpp"

namespace text {
namespace {

using cad_text_realization::flatten_bezier_outline;
using cad_text_realization::flatten_quadratic_bezier;

constexpr std::uint64_t kMany = 1'000'000;

TEST(QuadraticFlatten, SpreadsSegmentsEvenlyAlongTheParabola) {
  auto curve = flatten_quadratic_bezier({0, 0}, {50, 100}, {100, 0}, 1.0, kMany, kMany);
  ASSERT_TRUE(curve);
  const geom::FloatPoint2D expected[] = {{0, 0},
                                         {16.8355, 28.0024},
                                         {31.2851, 42.9950},
                                         {43.9832, 49.2760},
                                         {56.0168, 49.2760},
                                         {68.7149, 42.9950},
                                         {83.1645, 28.0024},
                                         {100, 0}};
  ASSERT_EQ(curve->points.size(), 8u);
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_NEAR(curve->points[i].x, expected[i].x, 1e-4) << i;
    EXPECT_NEAR(curve->points[i].y, expected[i].y, 1e-4) << i;
  }
  EXPECT_EQ(curve->work, 7u);

  auto coarse = flatten_quadratic_bezier({0, 0}, {50, 100}, {100, 0}, 0.0, kMany, kMany);
  ASSERT_TRUE(coarse);
  ASSERT_EQ(coarse->points.size(), 3u);
  EXPECT_NEAR(coarse->points[1].x, 50, 1e-9);
  EXPECT_NEAR(coarse->points[1].y, 50, 1e-9);
  EXPECT_EQ(coarse->work, 2u);
}

TEST(QuadraticFlatten, ControlPointOnTheChordGivesTheEndPoints) {
  for (geom::FloatPoint2D control :
       {geom::FloatPoint2D{5, 0}, geom::FloatPoint2D{30, 0}, geom::FloatPoint2D{-7, 0}}) {
    auto curve = flatten_quadratic_bezier({0, 0}, control, {10, 0}, 1.0, kMany, kMany);
    ASSERT_TRUE(curve);
    EXPECT_EQ(curve->points, (std::vector<geom::FloatPoint2D>{{0, 0}, {10, 0}}));
    EXPECT_EQ(curve->work, 1u);
  }
}

TEST(CubicFlatten, StraightCubicIsFlatAtOnce) {
  auto curve = flatten_bezier_outline({0, 0}, {1, 1}, {2, 2}, {3, 3}, 0.5, kMany, kMany);
  ASSERT_TRUE(curve);
  EXPECT_EQ(curve->points, (std::vector<geom::FloatPoint2D>{{0, 0}, {3, 3}}));
  EXPECT_EQ(curve->work, 2u);
}

// Largest distance from sampled curve points to the polyline.
double deviation(const std::vector<geom::FloatPoint2D>& poly, geom::FloatPoint2D p0,
                 geom::FloatPoint2D p1, geom::FloatPoint2D p2, geom::FloatPoint2D p3) {
  double worst = 0.0;
  for (int k = 0; k <= 400; ++k) {
    const double t = k / 400.0, m = 1 - t;
    const double x =
        m * m * m * p0.x + 3 * m * m * t * p1.x + 3 * m * t * t * p2.x + t * t * t * p3.x;
    const double y =
        m * m * m * p0.y + 3 * m * m * t * p1.y + 3 * m * t * t * p2.y + t * t * t * p3.y;
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i + 1 < poly.size(); ++i) {
      const double dx = poly[i + 1].x - poly[i].x, dy = poly[i + 1].y - poly[i].y;
      const double l2 = dx * dx + dy * dy;
      double u = l2 == 0 ? 0 : ((x - poly[i].x) * dx + (y - poly[i].y) * dy) / l2;
      u = std::clamp(u, 0.0, 1.0);
      best = std::min(best, std::hypot(x - poly[i].x - u * dx, y - poly[i].y - u * dy));
    }
    worst = std::max(worst, best);
  }
  return worst;
}

TEST(CubicFlatten, CurvedAndSShapedCubicsStayWithinTolerance) {
  struct Case {
    geom::FloatPoint2D p0, p1, p2, p3;
  };
  const Case cases[] = {
      {{0, 0}, {0, 100}, {100, 100}, {100, 0}},  // arch
      {{0, 0}, {100, 100}, {0, 100}, {100, 0}},  // self-crossing loop-ish
      {{0, 0}, {20, 80}, {70, -80}, {100, 0}},   // S shape: one inflection
  };
  for (const Case& c : cases) {
    auto curve = flatten_bezier_outline(c.p0, c.p1, c.p2, c.p3, 0.5, kMany, kMany);
    ASSERT_TRUE(curve);
    EXPECT_EQ(curve->points.front(), c.p0);
    EXPECT_EQ(curve->points.back(), c.p3);
    EXPECT_GT(curve->points.size(), 4u);
    EXPECT_LE(deviation(curve->points, c.p0, c.p1, c.p2, c.p3), 0.5 * 1.05);
  }
  auto inflections =
      cad_text_realization::cubic_inflection_parameters({0, 0}, {20, 80}, {70, -80}, {100, 0});
  ASSERT_EQ(inflections.size(), 1u);
  EXPECT_GT(inflections[0], 0.4);
  EXPECT_LT(inflections[0], 0.6);
}

TEST(BezierFlatten, LimitsAndBadInputAreRefused) {
  const BezierFlattenError points{"flattened point count exceeds the configured limit",
                                  BezierFlattenErrorKind::limit_exceeded};
  const BezierFlattenError work{"Bezier decomposition work exceeds the configured limit",
                                BezierFlattenErrorKind::limit_exceeded};
  const BezierFlattenError finite{"Bezier coordinates and tolerance must be finite",
                                  BezierFlattenErrorKind::invalid_geometry};
  const double nan = std::numeric_limits<double>::quiet_NaN();

  EXPECT_EQ(flatten_bezier_outline({0, 0}, {0, 1}, {1, 1}, {1, 0}, 0.1, 0, kMany).error(), points);
  EXPECT_EQ(flatten_bezier_outline({0, 0}, {0, 1}, {1, 1}, {1, 0}, 0.1, 1, kMany).error(), points);
  EXPECT_EQ(flatten_quadratic_bezier({0, 0}, {1, 1}, {2, 0}, 0.1, 1, kMany).error(), points);
  EXPECT_EQ(flatten_bezier_outline({0, 0}, {0, 1}, {1, 1}, {1, 0}, 0.1, kMany, 0).error(), work);
  EXPECT_EQ(flatten_quadratic_bezier({0, 0}, {1, 1}, {2, 0}, 0.1, kMany, 0).error(), work);
  EXPECT_EQ(flatten_bezier_outline({0, 0}, {0, nan}, {1, 1}, {1, 0}, 0.1, kMany, kMany).error(),
            finite);
  EXPECT_EQ(flatten_quadratic_bezier({0, 0}, {1, 1}, {2, 0}, nan, kMany, kMany).error(), finite);

  auto quadratic = flatten_quadratic_bezier({0, 0}, {50, 100}, {100, 0}, 1.0, kMany, 6);
  ASSERT_FALSE(quadratic);
  EXPECT_EQ(quadratic.error().message, "quadratic segment count exceeds the configured work limit");
  EXPECT_TRUE(flatten_quadratic_bezier({0, 0}, {50, 100}, {100, 0}, 1.0, kMany, 7));

  // A tight tolerance on a big arch needs more work than a tiny budget allows.
  auto cubic = flatten_bezier_outline({0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}, 0.001, kMany, 5);
  ASSERT_FALSE(cubic);
  EXPECT_EQ(cubic.error().kind, BezierFlattenErrorKind::limit_exceeded);
}

}  // namespace
}  // namespace text
