#include "data_models/model_ops/geom/semantic/endpoint_arcs.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "data_models/model_ops/geom/tests/semantic_test_support.hpp"

namespace geom::semantic {
namespace {

using geom::testing::result_text;
using geom::testing::status_text;
constexpr double kPi = std::numbers::pi;
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

struct RadiusCheckCase {
  KernelPoint start, end;
  std::int64_t radius;
  bool major;
  const char* expected;
};

TEST(EndpointRadiusArc, ChecksInOrderAndExactly) {
  const RadiusCheckCase cases[] = {
      {{0, 0}, {2, 0}, 1, false, "ok"},
      {{0, 0}, {2, 0}, 1, true, "a semicircle must not be marked as a major arc"},
      {{0, 0}, {2, 0}, 2, true, "ok"},
      {{0, 0}, {3, 0}, 1, false, "endpoint/radius arc chord exceeds its diameter"},
      {{0, 0}, {0, 0}, 0, false, "endpoint/radius arc radius must be positive"},
      {{5, 5}, {5, 5}, 7, false, "endpoint/radius arc chord must be nonzero"},
      {{0, 0}, {2, 0}, -1, false, "endpoint/radius arc radius must be positive"},
      // Chord across the whole 64-bit range: compared exactly, never overflowing.
      {{kMin, kMin}, {kMax, kMax}, kMax, false, "endpoint/radius arc chord exceeds its diameter"},
      {{kMin, 0}, {kMax, 0}, kMax, false, "endpoint/radius arc chord exceeds its diameter"},
      {{kMin + 1, 0}, {kMax - 1, 0}, kMax, false, "ok"},
      {{kMin + 1, 0}, {kMax, 0}, kMax, true, "a semicircle must not be marked as a major arc"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(status_text(check_endpoint_radius_arc(c.start, c.end, c.radius, c.major)), c.expected)
        << c.start.x << "," << c.start.y << " -> " << c.end.x << "," << c.end.y;
    EXPECT_EQ(result_text(resolve_endpoint_radius_arc(c.start, c.end, c.radius, false, c.major)),
              c.expected);
  }
}

struct RadiusResolveCase {
  KernelPoint start, end;
  std::int64_t radius;
  bool clockwise, major;
  double cx, cy, sweep;
};

TEST(EndpointRadiusArc, ResolvesCentreAndSweep) {
  const double major_r2 = 2 * kPi - 2 * std::asin(0.5);
  const RadiusResolveCase cases[] = {
      {{0, 0}, {2, 0}, 1, false, false, 1, 0, kPi},
      {{0, 0}, {2, 0}, 1, true, false, 1, 0, -kPi},
      {{1, 0}, {0, 1}, 1, false, false, -1, 0, kPi / 2},
      {{1, 0}, {0, 1}, 1, true, false, 0, 1, -kPi / 2},
      {{1, 0}, {0, 1}, 1, false, true, 0, 1, 3 * kPi / 2},
      {{0, 0}, {2, 0}, 2, false, true, 1, -std::sqrt(3.0), major_r2},
  };
  for (const auto& c : cases) {
    auto r = resolve_endpoint_radius_arc(c.start, c.end, c.radius, c.clockwise, c.major);
    ASSERT_TRUE(r) << r.error();
    EXPECT_NEAR(r->center_offset_x, c.cx, 1e-12);
    EXPECT_NEAR(r->center_offset_y, c.cy, 1e-12);
    EXPECT_NEAR(r->sweep, c.sweep, 1e-12);
  }
}

TEST(EndpointRadiusArc, MajorSweepAlwaysExceedsPi) {
  EXPECT_GT(major_sweep(kPi), kPi);
  EXPECT_EQ(major_sweep(kPi), 3.1415926535897936);
  EXPECT_EQ(major_sweep(kPi / 2), 2 * kPi - kPi / 2);
}

TEST(EndpointEllipticalArc, RejectsCoincidentEndpointsWhateverTheRadii) {
  EXPECT_EQ(result_text(resolve_endpoint_elliptical_arc({0, 0}, {0, 0}, 1, 1, 0, false, false)),
            "elliptical arc endpoints must be distinct");
  EXPECT_EQ(result_text(resolve_endpoint_elliptical_arc({7, 7}, {7, 7}, 100, 5, 10, true, true)),
            "elliptical arc endpoints must be distinct");
}

TEST(EndpointEllipticalArc, RadiiTooSmallAreEnlargedAndCentredOnTheChord) {
  auto r = resolve_endpoint_elliptical_arc({0, 0}, {100, 0}, 10, 5, 0, false, false);
  ASSERT_TRUE(r) << r.error();
  EXPECT_NEAR(r->center_offset_x, 50, 1e-9);
  EXPECT_NEAR(r->center_offset_y, 0, 1e-9);
  EXPECT_NEAR(r->radius_x, 50, 1e-9);
  EXPECT_NEAR(r->radius_y, 25, 1e-9);
  EXPECT_NEAR(std::fabs(r->sweep), kPi, 1e-9);
  EXPECT_EQ(result_text(resolve_endpoint_elliptical_arc({0, 0}, {100, 0}, 10, 5, 0, false, true)),
            "a 180-degree elliptical arc must not be marked as major");
}

TEST(EndpointEllipticalArc, ExactHalfCircleIsCentredOnTheChord) {
  auto r = resolve_endpoint_elliptical_arc({0, 0}, {2000, 0}, 1000, 1000, 0, false, false);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->center_offset_x, 1000);
  EXPECT_EQ(r->center_offset_y, 0);
  EXPECT_EQ(r->radius_x, 1000);
  EXPECT_EQ(
      result_text(resolve_endpoint_elliptical_arc({0, 0}, {2000, 0}, 1000, 1000, 0, false, true)),
      "a 180-degree elliptical arc must not be marked as major");
}

TEST(EndpointEllipticalArc, AgreesWithTheRadiusFormForCircles) {
  struct Case {
    KernelPoint start, end;
    bool clockwise, major;
  };
  const Case cases[] = {{{1000, 0}, {0, 1000}, false, false},
                        {{1000, 0}, {0, 1000}, true, false},
                        {{1000, 0}, {0, 1000}, false, true},
                        {{1000, 0}, {0, 1000}, true, true}};
  for (const auto& c : cases) {
    auto e = resolve_endpoint_elliptical_arc(c.start, c.end, 1000, 1000, 0, c.clockwise, c.major);
    auto r = resolve_endpoint_radius_arc(c.start, c.end, 1000, c.clockwise, c.major);
    ASSERT_TRUE(e && r);
    EXPECT_NEAR(e->center_offset_x, r->center_offset_x, 1e-6);
    EXPECT_NEAR(e->center_offset_y, r->center_offset_y, 1e-6);
    EXPECT_NEAR(e->sweep, r->sweep, 1e-9);
  }
}

TEST(EndpointEllipticalArc, RotatedEllipseStartAngleAndRotation) {
  // A quarter of an ellipse with axes 200 x 100 rotated by 90 degrees: its own x axis points up.
  auto r = resolve_endpoint_elliptical_arc({0, 200}, {-100, 0}, 200, 100, 90, false, false);
  ASSERT_TRUE(r) << r.error();
  EXPECT_NEAR(r->center_offset_x, 0, 1e-9);
  EXPECT_NEAR(r->center_offset_y, -200, 1e-9);
  EXPECT_NEAR(r->rotation, kPi / 2, 1e-15);
  EXPECT_NEAR(r->start_angle, 0, 1e-9);
  EXPECT_NEAR(r->sweep, kPi / 2, 1e-9);
}

}  // namespace
}  // namespace geom::semantic
