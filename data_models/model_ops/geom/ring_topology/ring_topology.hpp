#pragma once

// Exact topology questions about integer polygons: simplicity, separation of several
// boundaries, and point location. Coordinates are limited to [−2^53, 2^53] so that every
// orientation product fits signed 128-bit arithmetic.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/result.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

namespace geom::ring_topology {

inline constexpr std::int64_t kExactIntegerLimit = std::int64_t{1} << 53;

struct PolygonEdge {
  std::int64_t x0 = 0;
  std::int64_t y0 = 0;
  std::int64_t x1 = 0;
  std::int64_t y1 = 0;
  std::int64_t index = 0;  // position of the start vertex
  std::int64_t min_x = 0;
  std::int64_t max_x = 0;
  std::int64_t min_y = 0;
  std::int64_t max_y = 0;
};

struct BoundaryEdge {
  std::size_t boundary = 0;  // position of the boundary in the input list
  PolygonEdge edge;
};

enum class PolygonPointLocation { Outside = 0, Inside = 1, Boundary = 2 };

// Edges of a closed polygon in ring order (the closing duplicate already dropped by the caller).
base::Result<std::vector<PolygonEdge>> prepare_polygon_edges(std::span<const KernelPoint> vertices);

// No backtracking at a vertex and no contact between nonadjacent edges. A repeated closing
// vertex is dropped first.
base::Status validate_simple_polygon(std::span<const KernelPoint> vertices);

// No contact at all between edges of different boundaries (a shared vertex included).
base::Status validate_separate_boundaries(std::span<const std::vector<KernelPoint>> boundaries);

base::Result<PolygonPointLocation> classify_point_in_polygon(std::span<const KernelPoint> vertices,
                                                             std::int64_t x, std::int64_t y);
// The same test against the polygon's edges as prepare_polygon_edges gives them (of the vertices
// without a closing repeat), for locating many points in one polygon.
base::Result<PolygonPointLocation> classify_point_in_prepared_polygon(
    std::span<const PolygonEdge> edges, std::int64_t x, std::int64_t y);

// The vertex list without one repeated closing vertex.
std::span<const KernelPoint> without_closing_repeat(std::span<const KernelPoint> vertices);

}  // namespace geom::ring_topology
