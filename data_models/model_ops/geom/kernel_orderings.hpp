#pragma once

// The fixed orders in which the kernel sorts its records. Each is a strict "less than" for the
// platform's in-place sorts; which sorts must be stable is said beside each order.

#include "data_models/model_ops/geom/linework_polygonization/linework_types.hpp"
#include "data_models/model_ops/geom/rational_predicates.hpp"

#include <cstddef>
#include <span>
#include <utility>

namespace geom {

// Render edges of the filled-contour union: by min x only (unstable sort).
struct RenderEdgeOrder {
  template <class Edge>
  bool operator()(const Edge& a, const Edge& b) const {
    return a.min_x < b.min_x;
  }
};

// Linework edges: min_x, max_x, min_y, max_y (unstable sort).
struct LineworkEdgeBoundsOrder {
  bool operator()(const LineworkEdge& a, const LineworkEdge& b) const {
    if (a.min_x != b.min_x) return a.min_x < b.min_x;
    if (a.max_x != b.max_x) return a.max_x < b.max_x;
    if (a.min_y != b.min_y) return a.min_y < b.min_y;
    return a.max_y < b.max_y;
  }
};

// Polygon edges of one polygon: min x, then edge index (total).
struct PolygonEdgeOrder {
  template <class Edge>
  bool operator()(const Edge& a, const Edge& b) const {
    if (a.min_x != b.min_x) return a.min_x < b.min_x;
    return a.index < b.index;
  }
};

// Boundary edges: min x, boundary index, edge index (total). A boundary edge record carries its
// boundary's position (`boundary_index` or `boundary`) and either a nested polygon edge record
// (`edge`) or the polygon edge's members themselves.
namespace detail {
template <class BoundaryEdge>
auto boundary_position(const BoundaryEdge& e) {
  if constexpr (requires { e.boundary_index; }) {
    return e.boundary_index;
  } else {
    return e.boundary;
  }
}
template <class BoundaryEdge>
const auto& boundary_polygon_edge(const BoundaryEdge& e) {
  if constexpr (requires { e.edge; }) {
    return e.edge;
  } else {
    return e;
  }
}
}  // namespace detail

struct BoundaryEdgeOrder {
  template <class BoundaryEdge>
  bool operator()(const BoundaryEdge& a, const BoundaryEdge& b) const {
    const auto& ea = detail::boundary_polygon_edge(a);
    const auto& eb = detail::boundary_polygon_edge(b);
    if (ea.min_x != eb.min_x) return ea.min_x < eb.min_x;
    const auto ba = detail::boundary_position(a);
    const auto bb = detail::boundary_position(b);
    if (ba != bb) return ba < bb;
    return ea.index < eb.index;
  }
};

// Integer points: x, then y (unstable sort; equal points end up adjacent).
struct IntegerPointOrder {
  template <class Point>
  bool operator()(const Point& a, const Point& b) const {
    if (a.x != b.x) return a.x < b.x;
    return a.y < b.y;
  }
};

// Oriented segments: x0, y0, x1, y1 (stable sort).
struct SegmentOrder {
  bool operator()(const LineworkSegment& a, const LineworkSegment& b) const {
    if (a.x0 != b.x0) return a.x0 < b.x0;
    if (a.y0 != b.y0) return a.y0 < b.y0;
    if (a.x1 != b.x1) return a.x1 < b.x1;
    return a.y1 < b.y1;
  }
};

// Rational points: exact x, then exact y (stable sort).
struct RationalPointOrder {
  bool operator()(const RationalPoint& a, const RationalPoint& b) const { return a < b; }
};

// A rational point with its position; only the point is compared (stable sort).
struct IndexedPointOrder {
  bool operator()(const std::pair<RationalPoint, std::size_t>& a,
                  const std::pair<RationalPoint, std::size_t>& b) const {
    return a.first < b.first;
  }
};

// Neighbour vertex indices of one vertex, counter-clockwise by direction from the positive x
// axis (stable sort).
struct NeighbourOrder {
  const RationalPoint& centre;
  std::span<const RationalPoint> vertices;

  bool operator()(std::size_t a, std::size_t b) const {
    return exact_direction_order(centre, vertices[a], vertices[b]) < 0;
  }
};

}  // namespace geom
