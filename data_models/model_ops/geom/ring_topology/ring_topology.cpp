#include "data_models/model_ops/geom/ring_topology/ring_topology.hpp"

#include <algorithm>

#include "data_models/model_ops/geom/topology_sorts.hpp"

namespace geom::ring_topology {
namespace {

bool in_range(std::int64_t v) { return v >= -kExactIntegerLimit && v <= kExactIntegerLimit; }

// Exact for coordinates within ±2^53: differences within 2^54, products within 2^108.
__int128 orient(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by, std::int64_t cx,
                std::int64_t cy) {
  return static_cast<__int128>(bx - ax) * (cy - ay) - static_cast<__int128>(by - ay) * (cx - ax);
}

int sign(__int128 v) { return (v > 0) - (v < 0); }

bool boxes_overlap_y(const PolygonEdge& e, const PolygonEdge& f) {
  return !(f.min_y > e.max_y || f.max_y < e.min_y);
}

// Proper crossing, endpoint touch, shared endpoint or collinear overlap of two edges whose
// bounding boxes overlap.
bool edges_touch(const PolygonEdge& p, const PolygonEdge& q) {
  const int d1 = sign(orient(p.x0, p.y0, p.x1, p.y1, q.x0, q.y0));
  const int d2 = sign(orient(p.x0, p.y0, p.x1, p.y1, q.x1, q.y1));
  if (d1 != 0 && d1 == d2) return false;
  const int d3 = sign(orient(q.x0, q.y0, q.x1, q.y1, p.x0, p.y0));
  if (d3 == 0) return true;
  const int d4 = sign(orient(q.x0, q.y0, q.x1, q.y1, p.x1, p.y1));
  return d4 == 0 || d3 != d4;
}

}  // namespace

std::span<const KernelPoint> without_closing_repeat(std::span<const KernelPoint> vertices) {
  if (vertices.size() >= 2 && vertices.front() == vertices.back()) {
    return vertices.first(vertices.size() - 1);
  }
  return vertices;
}

base::Result<std::vector<PolygonEdge>> prepare_polygon_edges(
    std::span<const KernelPoint> vertices) {
  const std::size_t n = vertices.size();
  if (n <= 2) return base::fail("polygon requires at least three vertices");
  for (const auto& v : vertices) {
    if (!in_range(v.x) || !in_range(v.y)) {
      return base::fail("polygon coordinate exceeds the exact-integer range");
    }
  }
  std::vector<PolygonEdge> edges;
  edges.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const KernelPoint& a = vertices[i];
    const KernelPoint& b = vertices[(i + 1) % n];
    if (a == b) return base::fail("polygon contains a zero-length edge");
    edges.push_back(PolygonEdge{a.x, a.y, b.x, b.y, static_cast<std::int64_t>(i),
                                std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y),
                                std::max(a.y, b.y)});
  }
  return edges;
}

base::Status validate_simple_polygon(std::span<const KernelPoint> vertices) {
  vertices = without_closing_repeat(vertices);
  auto prepared = prepare_polygon_edges(vertices);
  if (!prepared) return base::fail(std::move(prepared).error());
  std::vector<PolygonEdge>& edges = *prepared;
  const std::size_t n = vertices.size();

  for (std::size_t i = 0; i < n; ++i) {
    const KernelPoint& prev = vertices[(i + n - 1) % n];
    const KernelPoint& v = vertices[i];
    const KernelPoint& next = vertices[(i + 1) % n];
    const __int128 ux = v.x - prev.x, uy = v.y - prev.y;
    const __int128 cross = ux * (prev.y - next.y) - uy * (prev.x - next.x);
    const __int128 dot = ux * (next.x - v.x) + uy * (next.y - v.y);
    if (cross == 0 && dot < 0) return base::fail("adjacent polygon edges backtrack");
  }

  sort_polygon_edges(edges);
  const auto count = static_cast<std::int64_t>(n);
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const PolygonEdge& e = edges[i];
    for (std::size_t j = i + 1; j < edges.size() && edges[j].min_x <= e.max_x; ++j) {
      const PolygonEdge& f = edges[j];
      if (!boxes_overlap_y(e, f)) continue;
      const std::int64_t gap = e.index > f.index ? e.index - f.index : f.index - e.index;
      if (gap == 1 || gap == count - 1) continue;
      if (edges_touch(e, f)) return base::fail("nonadjacent polygon edges cross or touch");
    }
  }
  return base::ok();
}

base::Status validate_separate_boundaries(std::span<const std::vector<KernelPoint>> boundaries) {
  std::vector<BoundaryEdge> edges;
  for (std::size_t b = 0; b < boundaries.size(); ++b) {
    auto prepared = prepare_polygon_edges(without_closing_repeat(boundaries[b]));
    if (!prepared) return base::fail(std::move(prepared).error());
    for (const PolygonEdge& edge : *prepared) edges.push_back(BoundaryEdge{b, edge});
  }
  sort_boundary_edges(edges);
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const BoundaryEdge& e = edges[i];
    for (std::size_t j = i + 1; j < edges.size() && edges[j].edge.min_x <= e.edge.max_x; ++j) {
      const BoundaryEdge& f = edges[j];
      if (f.boundary == e.boundary) continue;
      if (!boxes_overlap_y(e.edge, f.edge)) continue;
      if (edges_touch(e.edge, f.edge)) {
        return base::fail("separate polygon boundaries cross or touch");
      }
    }
  }
  return base::ok();
}

base::Result<PolygonPointLocation> classify_point_in_polygon(std::span<const KernelPoint> vertices,
                                                             std::int64_t x, std::int64_t y) {
  if (!in_range(x) || !in_range(y)) {
    return base::fail("query point exceeds the exact-integer range");
  }
  auto prepared = prepare_polygon_edges(without_closing_repeat(vertices));
  if (!prepared) return std::unexpected(std::move(prepared).error());
  return classify_point_in_prepared_polygon(*prepared, x, y);
}

base::Result<PolygonPointLocation> classify_point_in_prepared_polygon(
    std::span<const PolygonEdge> edges, std::int64_t x, std::int64_t y) {
  if (!in_range(x) || !in_range(y)) {
    return base::fail("query point exceeds the exact-integer range");
  }
  bool inside = false;
  for (const PolygonEdge& e : edges) {
    const int c = sign(orient(e.x0, e.y0, e.x1, e.y1, x, y));
    if (c == 0 && e.min_x <= x && x <= e.max_x && e.min_y <= y && y <= e.max_y) {
      return PolygonPointLocation::Boundary;
    }
    if ((e.y0 > y) != (e.y1 > y)) {
      if ((e.y1 > e.y0 && c > 0) || (e.y1 < e.y0 && c < 0)) inside = !inside;
    }
  }
  return inside ? PolygonPointLocation::Inside : PolygonPointLocation::Outside;
}

}  // namespace geom::ring_topology
