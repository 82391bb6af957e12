#pragma once

// Canonical form of planar results for comparisons: every ring rotated to start at its
// smallest point and run counter-clockwise (outer) or clockwise (hole), holes sorted, polygons
// sorted. Vertex order and start points of the solver are therefore irrelevant.

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "data_models/model_ops/geom/planar_boolean_types.hpp"

namespace geom::testing {

inline __int128 doubled_area(const std::vector<KernelPoint>& ring) {
  __int128 sum = 0;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const auto& p = ring[i];
    const auto& q = ring[(i + 1) % ring.size()];
    sum += static_cast<__int128>(p.x) * q.y - static_cast<__int128>(q.x) * p.y;
  }
  return sum;
}

// The ring rotated to start at its smallest point (by x, then y).
inline std::vector<KernelPoint> rotated_to_smallest(std::vector<KernelPoint> ring) {
  auto smallest = std::min_element(ring.begin(), ring.end(), [](const auto& a, const auto& b) {
    return a.x != b.x ? a.x < b.x : a.y < b.y;
  });
  std::rotate(ring.begin(), smallest, ring.end());
  return ring;
}

inline std::vector<KernelPoint> canonical_ring(std::vector<KernelPoint> ring, bool ccw) {
  if (ring.empty()) return ring;
  if ((doubled_area(ring) > 0) != ccw) std::reverse(ring.begin(), ring.end());
  return rotated_to_smallest(std::move(ring));
}

inline std::string ring_text(const std::vector<KernelPoint>& ring) {
  std::ostringstream out;
  out << "[";
  for (std::size_t i = 0; i < ring.size(); ++i) {
    out << (i ? " " : "") << "(" << ring[i].x << "," << ring[i].y << ")";
  }
  out << "]";
  return out.str();
}

// One line per polygon: the outer ring, then " hole " and each hole, all canonical.
inline std::vector<std::string> canonical_set(const PlanarPolygonSet& set) {
  std::vector<std::string> polygons;
  for (const auto& polygon : set.polygons) {
    std::vector<std::string> holes;
    for (const auto& hole : polygon.holes) holes.push_back(ring_text(canonical_ring(hole, false)));
    std::sort(holes.begin(), holes.end());
    std::string text = ring_text(canonical_ring(polygon.outer, true));
    for (const auto& hole : holes) text += " hole " + hole;
    polygons.push_back(text);
  }
  std::sort(polygons.begin(), polygons.end());
  return polygons;
}

// A ring on one line, "(x,y)(x,y)...", turned counter-clockwise (a clockwise one reversed)
// and rotated to start at its smallest point.
inline std::string compact_ring_text(std::vector<KernelPoint> ring) {
  if (doubled_area(ring) < 0) std::reverse(ring.begin(), ring.end());
  std::string out;
  for (const auto& p : rotated_to_smallest(std::move(ring))) {
    out += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
  }
  return out;
}

// Polygons on one line, each ring in compact form, sorted: "outer|hole|hole;outer".
inline std::string compact_set_text(const PlanarPolygonSet& set) {
  std::vector<std::string> polygons;
  for (const PlanarPolygon& polygon : set.polygons) {
    std::vector<std::string> holes;
    for (const auto& hole : polygon.holes) holes.push_back(compact_ring_text(hole));
    std::sort(holes.begin(), holes.end());
    std::string text = compact_ring_text(polygon.outer);
    for (const auto& h : holes) text += "|" + h;
    polygons.push_back(text);
  }
  std::sort(polygons.begin(), polygons.end());
  std::string out;
  for (const auto& p : polygons) out += (out.empty() ? "" : ";") + p;
  return out;
}

inline std::vector<KernelPoint> rect(std::int64_t x0, std::int64_t y0, std::int64_t x1,
                                     std::int64_t y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

}  // namespace geom::testing
