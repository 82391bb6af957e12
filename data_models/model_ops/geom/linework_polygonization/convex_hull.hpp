#pragma once

#include <span>
#include <vector>

#include "base/result.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

namespace geom::linework_polygonization {

// Counter-clockwise hull without collinear points, starting at the smallest x (smallest y among
// equals). No points give an empty hull; one or two distinct points are returned sorted.
base::Result<std::vector<KernelPoint>> convex_hull(std::span<const KernelPoint> points);

}  // namespace geom::linework_polygonization
