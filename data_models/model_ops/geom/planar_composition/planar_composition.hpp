#pragma once

// Filling a mixture of shapes as one: rings and round strokes united into canonical planar
// regions (outer rings counter-clockwise, holes clockwise, straight segments).

#include <cstdint>
#include <span>
#include <vector>

#include "base/result.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"
#include "data_models/model_ops/geom/planar_boolean_types.hpp"

namespace geom::planar_composition {

// One region per polygon, in order; holes are oriented before their outer boundary, and a
// polygon without holes gets an absent hole list.
base::Result<std::vector<GeomPlanarRegion>> polygon_set_to_regions(PlanarPolygonSet set);

// Every ring and stroke is checked and flattened within `tolerance`, then united in one planar
// request whose maximum input error is the same tolerance. Strokes of positive width must have
// round caps and joins; zero-width strokes are hairlines and add nothing.
base::Result<std::vector<GeomPlanarRegion>> compose_union(std::span<const GeomRing2D> rings,
                                                          std::span<const GeomSweptPath2D> strokes,
                                                          std::int64_t tolerance);

}  // namespace geom::planar_composition
