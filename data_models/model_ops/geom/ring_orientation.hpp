#pragma once

// Orienting a plain vertex list to a requested winding by its exact signed area, and the exact
// big-integer offsets that the curve-aware ring area is computed from.

#include <gmpxx.h>

#include <span>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

namespace geom {

// Returns the list unchanged when its winding already matches (true: counter-clockwise in the
// Y-up plane), else the whole list reversed (the first point becomes the last).
base::Result<std::vector<KernelPoint>> orient_ring_points(std::vector<KernelPoint> points,
                                                          bool counter_clockwise);

namespace semantic {

// An exact offset of a point from an origin.
using ExactOffsetPair = std::pair<mpz_class, mpz_class>;

// Appends (x − ox, y − oy) as big integers for every point, in order.
void append_exact_offsets(std::span<const KernelPoint> points, const mpz_class& origin_x,
                          const mpz_class& origin_y, std::vector<ExactOffsetPair>& out);

}  // namespace semantic
}  // namespace geom
