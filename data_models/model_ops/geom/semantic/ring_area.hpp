#pragma once

#include "base/result.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

namespace geom::semantic {

// Curve-aware signed area of a ring accepted by `validate_ring_or_path` as closed: positive for
// a counter-clockwise ring. Straight and Bézier segments are summed exactly; arcs in doubles
// with a tracked error bound. Fails rather than guess when the sign cannot be established.
base::Result<double> ring_signed_area(const GeomRing2D& ring);

// Ring checks followed by the signed area.
base::Status validate_ring(const GeomRing2D& ring);
base::Result<double> validate_ring_with_area(const GeomRing2D& ring);

// Outer ring counter-clockwise, every hole clockwise, a present hole list non-empty. Holes are
// not tested against the outer ring or each other.
base::Status validate_region(const GeomPlanarRegion& region);

}  // namespace geom::semantic
