#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "data_models/model_ops/geom/exact_numbers.hpp"
#include "data_models/model_ops/geom/rational_predicates.hpp"
#include "data_models/model_ops/geom/tests/rational_text.hpp"

namespace geom {
namespace {

using testing::q;

RationalPoint rp(const char* x, const char* y) { return RationalPoint{q(x), q(y)}; }

TEST(ExactRational, MadeReducedWithPositiveDenominator) {
  EXPECT_EQ(make_rational(__int128{6}, __int128{-4}).get_str(), "-3/2");
  EXPECT_EQ(make_rational(__int128{0}, __int128{-7}).get_str(), "0");
  const __int128 big = static_cast<__int128>(1) << 108;
  EXPECT_EQ(make_rational(-big, -(big << 1)).get_str(), "1/2");
}

TEST(ExactRational, CrossIsExactAndReduced) {
  EXPECT_EQ(exact_rational_cross(q("1/2"), q("1/3"), q("1/4"), q("1/5")).get_str(), "1/60");
  // Operands are read only.
  const ExactRational a = q("2/3");
  EXPECT_EQ(exact_rational_cross(a, a, a, a).get_str(), "0");
  EXPECT_EQ(a.get_str(), "2/3");
}

TEST(ExactPolygonSignedArea, Cases) {
  const std::int64_t h = std::int64_t{1} << 62;
  struct Case {
    const char* name;
    std::vector<Coordinate2D> points;
    std::string doubled_area;
  };
  const std::vector<Case> cases = {
      {"unit square ccw", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, "2"},
      {"unit square cw", {{0, 1}, {1, 1}, {1, 0}, {0, 0}}, "-2"},
      {"empty", {}, "0"},
      {"one vertex", {{5, 5}}, "0"},
      {"two vertices", {{5, 5}, {7, 1}}, "0"},
      {"collinear", {{0, 0}, {1, 1}, {3, 3}}, "0"},
      {"closing repeat adds nothing", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, "2"},
      {"square of side 2^63",
       {{-h, -h}, {h, -h}, {h, h}, {-h, h}},
       "170141183460469231731687303715884105728"},
      {"full signed range",
       {{INT64_MIN, INT64_MIN}, {INT64_MAX, INT64_MIN}, {INT64_MAX, INT64_MAX}},
       "340282366920938463426481119284349108225"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(exact_polygon_signed_area(std::span<const Coordinate2D>(c.points)).get_str(),
              c.doubled_area)
        << c.name;
  }
}

TEST(ExactDirectionOrder, Cases) {
  struct Case {
    RationalPoint centre, a, b;
    int expected;  // -1 less, 0 equal, 1 greater
  };
  const std::vector<Case> cases = {
      {rp("0", "0"), rp("1", "0"), rp("0", "1"), -1},
      {rp("0", "0"), rp("0", "1"), rp("-1", "0"), -1},
      {rp("0", "0"), rp("-1", "0"), rp("0", "-1"), -1},
      {rp("0", "0"), rp("0", "-1"), rp("1", "-1"), -1},
      {rp("0", "0"), rp("1", "-1"), rp("1", "0"), 1},
      {rp("0", "0"), rp("2", "2"), rp("1", "1"), 0},
      {rp("0", "0"), rp("1", "0"), rp("-1", "0"), -1},
      {rp("0", "0"), rp("-1", "0"), rp("1", "0"), 1},
      {rp("1/3", "0"), rp("1/2", "0"), rp("1/3", "-1/7"), -1},
      {rp("0", "0"), rp("0", "0"), rp("5", "1"), 0},
      {rp("1/2", "1/2"), rp("3/2", "1/2"), rp("1/2", "3/2"), -1},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const auto order = exact_direction_order(c.centre, c.a, c.b);
    const int got = order < 0 ? -1 : (order > 0 ? 1 : 0);
    EXPECT_EQ(got, c.expected) << "case " << i;
    const auto swapped = exact_direction_order(c.centre, c.b, c.a);
    const int got_swapped = swapped < 0 ? -1 : (swapped > 0 ? 1 : 0);
    EXPECT_EQ(got_swapped, -c.expected) << "swapped case " << i;
  }
}

TEST(RationalCycleDoubledArea, Cases) {
  struct Case {
    std::vector<RationalPoint> cycle;
    const char* area;
  };
  const std::vector<Case> cases = {
      {{rp("0", "0"), rp("1", "0"), rp("0", "1")}, "1"},
      {{rp("0", "0"), rp("0", "1"), rp("1", "0")}, "-1"},
      {{rp("0", "0"), rp("1/2", "0"), rp("1", "0")}, "0"},
      {{rp("0", "0"), rp("1/2", "0"), rp("1/2", "1/2"), rp("0", "1/2")}, "1/2"},
      {{}, "0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rational_cycle_doubled_area(c.cycle).get_str(), c.area) << testing::text(c.cycle);
  }
}

// Integer points take a 128-bit path; it must agree with plain rational arithmetic everywhere,
// also across the 2^60 boundary where the rational path takes over.
TEST(ExactDirectionOrder, IntegerPathAgreesWithRationals) {
  std::mt19937_64 random(3);
  const long big = long{1} << 60;
  const std::vector<long> picks = {0, 1, -1, 2, -3, big - 1, -(big - 1), big, -big, big + 5};
  std::uniform_int_distribution<std::size_t> pick(0, picks.size() - 1);
  std::uniform_int_distribution<int> denominator(1, 3);
  const auto value = [&]() -> ExactRational {
    return ExactRational(picks[pick(random)]) / denominator(random);
  };
  for (int i = 0; i < 4000; ++i) {
    const RationalPoint c{value(), value()}, a{value(), value()}, b{value(), value()};
    const ExactRational ux = a.x - c.x, uy = a.y - c.y, vx = b.x - c.x, vy = b.y - c.y;
    const auto upper = [](const ExactRational& x, const ExactRational& y) {
      return sgn(y) > 0 || (sgn(y) == 0 && sgn(x) >= 0);
    };
    int expected;
    if (upper(ux, uy) != upper(vx, vy)) {
      expected = upper(ux, uy) ? -1 : 1;
    } else {
      expected = -sgn(ExactRational(ux * vy - uy * vx));
    }
    const auto order = exact_direction_order(c, a, b);
    EXPECT_EQ(order < 0 ? -1 : (order > 0 ? 1 : 0), expected) << i;

    const std::vector<RationalPoint> cycle = {c, a, b, RationalPoint{a.x, b.y}};
    ExactRational area = 0;
    for (std::size_t k = 0; k < cycle.size(); ++k) {
      const RationalPoint& p = cycle[k];
      const RationalPoint& q = cycle[(k + 1) % cycle.size()];
      area += p.x * q.y - q.x * p.y;
    }
    EXPECT_EQ(rational_cycle_doubled_area(cycle), area) << i;
  }
}

}  // namespace
}  // namespace geom
