#include "data_models/model_ops/geom/exact_cross_product.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "data_models/model_ops/geom/int128_mpz.hpp"

namespace geom {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

mpz_class reference_cross(const KernelPoint& a, const KernelPoint& b, const KernelPoint& o) {
  mpz_class ax = mpz_class(a.x) - mpz_class(o.x), ay = mpz_class(a.y) - mpz_class(o.y);
  mpz_class bx = mpz_class(b.x) - mpz_class(o.x), by = mpz_class(b.y) - mpz_class(o.y);
  return ax * by - ay * bx;
}

struct CrossCase {
  KernelPoint a, b, origin;
  int sign;
};

TEST(ExactCrossProduct, MatchesArbitraryPrecisionOverTheWholeRange) {
  const CrossCase cases[] = {
      {{1, 0}, {0, 1}, {0, 0}, 1},
      {{0, 1}, {1, 0}, {0, 0}, -1},
      {{2, 2}, {4, 4}, {0, 0}, 0},
      {{kMax, kMax}, {kMin, kMax}, {kMin, kMin}, 1},
      {{kMax, kMin}, {kMin, kMax}, {0, 0}, -1},
      {{kMax, kMax}, {kMin + 1, kMin + 1}, {0, 0}, 0},
      {{kMax, 0}, {0, kMax}, {kMin, kMin}, 1},
      {{kMin, kMin}, {kMax, kMax - 1}, {0, 0}, 1},
      {{kMax, kMax}, {kMax - 1, kMax}, {kMin, kMin}, 1},
  };
  for (const auto& c : cases) {
    const mpz_class expected = reference_cross(c.a, c.b, c.origin);
    EXPECT_EQ(exact_cross_product(c.a, c.b, c.origin), expected);
    EXPECT_EQ(exact_cross_product(c.a.x, c.a.y, c.b.x, c.b.y, c.origin.x, c.origin.y), expected);
    EXPECT_EQ(exact_cross_sign(c.a, c.b, c.origin), c.sign);
    EXPECT_EQ(sgn(expected), c.sign);
  }
}

TEST(ExactOrientationTest, CollinearIsFalseEitherWay) {
  EXPECT_FALSE(exact_orientation_test({1, 1}, {2, 2}, {0, 0}, true));
  EXPECT_FALSE(exact_orientation_test({1, 1}, {2, 2}, {0, 0}, false));
  EXPECT_TRUE(exact_orientation_test({1, 0}, {0, 1}, {0, 0}, true));
  EXPECT_FALSE(exact_orientation_test({1, 0}, {0, 1}, {0, 0}, false));
  EXPECT_TRUE(exact_orientation_test({0, 1}, {1, 0}, {0, 0}, false));
}

TEST(Int128Mpz, RoundTripsExtremes) {
  const __int128 values[] = {0,
                             1,
                             -1,
                             static_cast<__int128>(kMax) * kMax,
                             -(static_cast<__int128>(1) << 126),
                             static_cast<__int128>(static_cast<unsigned __int128>(1) << 127)};
  for (__int128 v : values) {
    __int128 back = 0;
    ASSERT_TRUE(mpz_to_int128(mpz_from_int128(v), back));
    EXPECT_TRUE(back == v);
  }
  __int128 out = 0;
  EXPECT_FALSE(mpz_to_int128(mpz_class(1) << 127, out));
}

}  // namespace
}  // namespace geom
