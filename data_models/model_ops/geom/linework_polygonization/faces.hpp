#pragma once

// Face extraction over noded linework: the pieces are walked as a planar graph and every bounded
// face comes back as a counter-clockwise cycle of exact points.

#include "base/result.hpp"
#include "data_models/model_ops/geom/linework_polygonization/linework_types.hpp"

#include <cstdint>
#include <vector>

namespace geom::faces {

// One enclosed cell: three or more distinct points, counter-clockwise, first not repeated.
using EnclosedCell = std::vector<RationalPoint>;

base::Result<std::vector<EnclosedCell>> extract_enclosed_cells(const NodedEdgeSet& edges,
                                                               std::uint64_t max_enclosed_cells);

}  // namespace geom::faces
