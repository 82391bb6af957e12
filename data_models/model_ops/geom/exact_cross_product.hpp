#pragma once

#include <cstdint>

#include <gmpxx.h>

#include "data_models/model_ops/geom/geom_types.hpp"

namespace geom {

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
