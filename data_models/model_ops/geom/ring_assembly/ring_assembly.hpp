#pragma once

// Rings and paths as directed traversals: reversing them, and joining open paths whose
// endpoints meet pairwise into closed rings. Endpoints meet only when both coordinates are
// equal; nothing is snapped or merged.

#include <vector>

#include "base/result.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

namespace geom {

// The same curve traversed from its end point to its start point: arcs flip their direction
// (centre, radii and major flag stay), a Bézier reverses its control points.
void reverse_in_place(GeomPathSegment2D& segment);

// The same closed curve, same start point, opposite direction. Accepts any ring.
void reverse_in_place(GeomRing2D& ring);

namespace ring_assembly {

// Joins the paths (taken over) into closed rings, in the order of each ring's first segment in
// the input; each ring starts at that segment's start point and runs its stored direction. The
// winding is not normalised.
base::Result<std::vector<GeomRing2D>> assemble_rings_from_paths(std::vector<GeomPath2D> paths);

}  // namespace ring_assembly
}  // namespace geom
