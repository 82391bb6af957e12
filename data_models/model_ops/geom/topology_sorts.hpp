#pragma once

// The in-place sorts that the ring topology sweeps and the planar composition steps run before
// they walk their records: by minimum x first, so a sweep can stop once min x passes max x.

#include <algorithm>
#include <vector>

#include "data_models/model_ops/geom/geom_types.hpp"
#include "data_models/model_ops/geom/kernel_orderings.hpp"

namespace geom {

namespace ring_topology {

// Polygon edges by min x, then edge index.
template <class PolygonEdge>
void sort_polygon_edges(std::vector<PolygonEdge>& edges) {
  std::sort(edges.begin(), edges.end(), PolygonEdgeOrder{});
}

// Boundary edges by min x, then boundary index, then edge index.
template <class BoundaryEdge>
void sort_boundary_edges(std::vector<BoundaryEdge>& edges) {
  std::sort(edges.begin(), edges.end(), BoundaryEdgeOrder{});
}

}  // namespace ring_topology

namespace planar_composition {

// Points by x, then y; equal points end up adjacent.
inline void sort_points(std::vector<KernelPoint>& points) {
  std::sort(points.begin(), points.end(), IntegerPointOrder{});
}

}  // namespace planar_composition
}  // namespace geom
