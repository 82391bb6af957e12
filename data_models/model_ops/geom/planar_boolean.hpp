#pragma once

// The single-request entry of the planar boolean engine: a batch of one.

#include "base/result.hpp"
#include "data_models/model_ops/geom/planar_boolean_types.hpp"

namespace geom::planar_boolean {

// The union of the request's subject rings and stroke outlines minus the union of its clip
// rings, or the batch's message unchanged.
base::Result<PlanarPolygonSet> solve(const PlanarBooleanRequest& request);

}  // namespace geom::planar_boolean
