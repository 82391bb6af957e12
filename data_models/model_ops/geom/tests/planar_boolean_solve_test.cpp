#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "data_models/model_ops/geom/planar_boolean.hpp"
#include "data_models/model_ops/geom/tests/planar_canonical.hpp"

namespace geom {
namespace {

using Ring = std::vector<KernelPoint>;

Ring square(std::int64_t x, std::int64_t y, std::int64_t side) {
  return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
}

std::string canonical(const base::Result<PlanarPolygonSet>& result) {
  return result ? testing::compact_set_text(*result) : result.error();
}

TEST(PlanarBooleanSolve, SingleRequests) {
  struct Case {
    const char* name;
    PlanarBooleanRequest request;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"error bound checked before operands",
       {{{{0, 0}, {1, 0}}}, {}, {}, 0},
       "maximum_input_error must be positive"},
      {"operand messages pass unchanged",
       {{{{0, 0}, {1, 0}, {0, 0}}}, {}, {}, 1},
       "closed path needs at least three distinct consecutive points"},
      {"stroke width checked",
       {{}, {}, {PlanarStroke{{{0, 0}, {5, 0}}, 0}}, 1},
       "stroke width must be positive"},
      {"empty request", {{}, {}, {}, 1}, ""},
      {"clip only", {{}, {square(0, 0, 10)}, {}, 1}, ""},
      {"square minus inner square",
       {{square(0, 0, 10)}, {square(3, 3, 4)}, {}, 1},
       "(0,0)(10,0)(10,10)(0,10)|(3,3)(7,3)(7,7)(3,7)"},
      {"covered subject vanishes", {{square(2, 2, 2)}, {square(0, 0, 10)}, {}, 1}, ""},
      {"overlapping subjects merge",
       {{square(0, 0, 10), square(5, 0, 10)}, {}, {}, 1},
       "(0,0)(15,0)(15,10)(0,10)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(canonical(planar_boolean::solve(c.request)), c.expected) << c.name;
  }
}

TEST(PlanarBooleanSolve, StrokeOutlineStaysWithinItsErrorBound) {
  PlanarBooleanRequest request;
  request.strokes = {PlanarStroke{{{0, 0}, {100'000, 0}, {100'000, 50'000}}, 20'000}};
  request.maximum_input_error = 100;
  const auto result = planar_boolean::solve(request);
  ASSERT_TRUE(result.has_value()) << result.error();
  ASSERT_EQ(result->polygons.size(), 1u);
  // Every outline vertex lies about half the width from the centre line (rounded ends and
  // joins within the error bound, plus a nanometre of rounding).
  const auto distance_to_centre_line = [](const KernelPoint& p) {
    const double x = static_cast<double>(p.x), y = static_cast<double>(p.y);
    const double first = std::hypot(x - std::clamp(x, 0.0, 100'000.0), y);
    const double second = std::hypot(x - 100'000.0, y - std::clamp(y, 0.0, 50'000.0));
    return std::min(first, second);
  };
  for (const KernelPoint& p : result->polygons[0].outer) {
    const double d = distance_to_centre_line(p);
    EXPECT_LE(d, 10'000.0 + 1.0);
    EXPECT_GE(d, 10'000.0 - 100.0 - 1.0);
  }
}

}  // namespace
}  // namespace geom
