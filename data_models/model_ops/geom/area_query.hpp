#pragma once

// Extent and point containment of filled area shapes: analytic shapes in closed form,
// trapezoids and chamfered rectangles through their exactly doubled corner polygons, regions
// through their flattened rings.

#include <cstdint>
#include <span>

#include "base/result.hpp"
#include "data_models/model_ops/geom/affine.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

namespace geom::area {

// The integer box that holds the area; `maximum_error` matters only for regions, whose box
// grows by it on every side (saturating at the signed 64-bit limits).
base::Result<GeomBounds2D> bounds(const GeomArea2D& area, std::int64_t maximum_error);

// (cx − r, cy − r, cx + r, cy + r), each within signed 64 bits.
base::Result<GeomBounds2D> circle_bounds(const Coordinate2D& center, std::int64_t radius);

// The box of the given extents about the centre, halves rounded outwards.
base::Result<GeomBounds2D> box_bounds(const Coordinate2D& center, std::int64_t extent_x,
                                      std::int64_t extent_y);

// Whether the point lies in the area or within `tolerance` of it (negative counts as 0).
base::Result<bool> contains_point(const GeomArea2D& area, FloatPoint2D point, double tolerance,
                                  std::int64_t maximum_error);

// Whether the point is inside a polygon given at twice the scale, or within the tolerance of
// its boundary.
bool doubled_polygon_covers_point(FloatPoint2D point, std::span<const FloatPoint2D> doubled,
                                  double tolerance);

}  // namespace geom::area
