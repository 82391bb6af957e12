#pragma once

// Exact decisions on points with rational coordinates: the angular order of directions about a
// centre and the winding of a closed cycle. No floating point takes part.

#include "data_models/model_ops/geom/exact_numbers.hpp"

#include <compare>
#include <span>

namespace geom {

// Orders the direction centre→a against centre→b by angle, counter-clockwise from the positive
// x axis, 0 inclusive to 360 exclusive. Equal only when both point the same way.
std::weak_ordering exact_direction_order(const RationalPoint& centre, const RationalPoint& a,
                                         const RationalPoint& b);

// Twice the signed area of the closed polygon V0 … Vn-1 (positive counter-clockwise).
ExactRational rational_cycle_doubled_area(std::span<const RationalPoint> cycle);

}  // namespace geom
