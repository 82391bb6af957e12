#pragma once

#include <cstdint>
#include <optional>

#include <gmpxx.h>

#include "data_models/model_ops/geom/geom_types.hpp"

namespace geom {

// (a − e)·(d − f) − (b − f)·(c − e) in 128 bits when every difference lies below 2^62 in
// magnitude (the products then stay under 2^124 and their difference under 2^125); nothing
// beyond, where only arbitrary precision holds the result.
inline std::optional<__int128> small_cross_product(std::int64_t a, std::int64_t b, std::int64_t c,
                                                   std::int64_t d, std::int64_t e, std::int64_t f) {
  const __int128 ax = static_cast<__int128>(a) - e;
  const __int128 ay = static_cast<__int128>(b) - f;
  const __int128 bx = static_cast<__int128>(c) - e;
  const __int128 by = static_cast<__int128>(d) - f;
  constexpr __int128 kFast = static_cast<__int128>(1) << 62;
  if (ax > -kFast && ax < kFast && ay > -kFast && ay < kFast && bx > -kFast && bx < kFast &&
      by > -kFast && by < kFast) {
    return ax * by - ay * bx;
  }
  return std::nullopt;
}

// (a − origin) × (b − origin) in 128 bits under the same bound.
inline std::optional<__int128> small_cross_product(const KernelPoint& a, const KernelPoint& b,
                                                   const KernelPoint& origin) {
  return small_cross_product(a.x, a.y, b.x, b.y, origin.x, origin.y);
}

// (a − origin) × (b − origin), exact over the whole signed 64-bit range: differences take 65
// bits, their products 130 and the difference of products 131, so the result is arbitrary
// precision.
mpz_class exact_cross_product(const KernelPoint& a, const KernelPoint& b,
                              const KernelPoint& origin);

// The same on six scalars: (a − e)·(d − f) − (b − f)·(c − e).
mpz_class exact_cross_product(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d,
                              std::int64_t e, std::int64_t f);

// Sign (−1, 0, 1) of `exact_cross_product`, without building an arbitrary-precision value when
// the operands allow.
int exact_cross_sign(const KernelPoint& a, const KernelPoint& b, const KernelPoint& origin);

// With `positive`: whether b lies strictly counter-clockwise of a seen from origin (the cross
// product is > 0); otherwise whether it is < 0. Collinear points give false either way.
bool exact_orientation_test(const KernelPoint& a, const KernelPoint& b, const KernelPoint& origin,
                            bool positive);

}  // namespace geom
