#pragma once

// Exact numbers of the planar kernel: arbitrary-precision integers and reduced rationals,
// and the cross products that the exact predicates are built from. Nothing here rounds.

#include <gmpxx.h>

#include <cstdint>
#include <span>

#include "data_models/model_ops/geom/exact_cross_product.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

namespace geom {

// A rational number kept in lowest terms with a positive denominator (zero is 0/1). GMP's
// rational arithmetic canonicalizes every result, so equal values have equal representations.
using ExactRational = mpq_class;

// Makes the reduced rational numerator / denominator; the denominator must not be zero.
ExactRational make_rational(const mpz_class& numerator, const mpz_class& denominator);
ExactRational make_rational(__int128 numerator, __int128 denominator);

// A point of two exact rationals, ordered by x and then by y.
struct RationalPoint {
  ExactRational x;
  ExactRational y;

  friend bool operator==(const RationalPoint& a, const RationalPoint& b) {
    return a.x == b.x && a.y == b.y;
  }
  friend bool operator<(const RationalPoint& a, const RationalPoint& b) {
    const int cx = cmp(a.x, b.x);
    if (cx != 0) return cx < 0;
    return cmp(a.y, b.y) < 0;
  }
};

// a·d - b·c, reduced: the cross product of the vectors (a, b) and (c, d).
ExactRational exact_rational_cross(const ExactRational& a, const ExactRational& b,
                                   const ExactRational& c, const ExactRational& d);

// Twice the signed area of an integer polygon (counter-clockwise positive in the Y-up plane),
// summed as a fan about the first vertex, exact over the whole signed 64-bit range. No closing
// repeat is needed; fewer than three vertices give 0.
mpz_class exact_polygon_signed_area(std::span<const Coordinate2D> points);
mpz_class exact_polygon_signed_area(std::span<const KernelPoint> points);

}  // namespace geom
