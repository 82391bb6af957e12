#include "data_models/model_ops/geom/ring_assembly/ring_assembly.hpp"

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "data_models/model_ops/geom/semantic/ring_area.hpp"
#include "data_models/model_ops/geom/semantic/ring_path_validation.hpp"

namespace geom {
namespace {

GeomDirection2D flipped(GeomDirection2D d) {
  return d == GeomDirection2D::clockwise ? GeomDirection2D::counterClockwise
                                         : GeomDirection2D::clockwise;
}

struct SegmentReverser {
  void operator()(GeomPathSegmentLine&) const {}
  void operator()(GeomPathSegmentCircularArc& s) const { s.direction = flipped(s.direction); }
  void operator()(GeomPathSegmentCircularArcByRadius& s) const {
    s.direction = flipped(s.direction);
  }
  void operator()(GeomPathSegmentEllipticalArc& s) const { s.direction = flipped(s.direction); }
  void operator()(GeomPathSegmentBezier& s) const {
    std::reverse(s.control_points.begin(), s.control_points.end());
  }
};

}  // namespace

void reverse_in_place(GeomPathSegment2D& segment) { std::visit(SegmentReverser{}, segment); }

void reverse_in_place(GeomRing2D& ring) {
  if (ring.points.size() > 2) std::reverse(ring.points.begin() + 1, ring.points.end());
  std::reverse(ring.segs.begin(), ring.segs.end());
  for (auto& segment : ring.segs) reverse_in_place(segment);
}

namespace ring_assembly {
namespace {

using PointKey = std::pair<std::int64_t, std::int64_t>;

struct AssemblySegment {
  KernelPoint start;
  KernelPoint end;
  GeomPathSegment2D segment;
  bool consumed = false;
};

std::string point_text(const PointKey& p) {
  return "(" + std::to_string(p.first) + ", " + std::to_string(p.second) + ")";
}

PointKey key(const KernelPoint& p) { return {p.x, p.y}; }

}  // namespace

base::Result<std::vector<GeomRing2D>> assemble_rings_from_paths(std::vector<GeomPath2D> paths) {
  for (std::size_t i = 0; i < paths.size(); ++i) {
    auto valid = semantic::validate_ring_or_path(paths[i].points, paths[i].segs, false);
    if (!valid) return base::fail("path " + std::to_string(i) + ": " + valid.error());
  }

  std::vector<AssemblySegment> segments;
  std::map<PointKey, std::vector<std::size_t>> endpoints;
  for (GeomPath2D& path : paths) {
    for (std::size_t k = 0; k < path.segs.size(); ++k) {
      const std::size_t index = segments.size();
      segments.push_back(
          AssemblySegment{path.points[k], path.points[k + 1], std::move(path.segs[k]), false});
      endpoints[key(path.points[k])].push_back(index);
      endpoints[key(path.points[k + 1])].push_back(index);
    }
  }

  for (const auto& [point, incident] : endpoints) {
    if (incident.size() > 2) {
      return base::fail("ambiguous endpoint junction at " + point_text(point) + ": " +
                        std::to_string(incident.size()) + " incident segments");
    }
  }
  for (const auto& [point, incident] : endpoints) {
    if (incident.size() != 2) {
      return base::fail("open or disconnected path at endpoint " + point_text(point));
    }
  }

  std::vector<GeomRing2D> rings;
  for (std::size_t cursor = 0; cursor < segments.size(); ++cursor) {
    if (segments[cursor].consumed) continue;
    GeomRing2D ring;
    const KernelPoint ring_start = segments[cursor].start;
    KernelPoint current = ring_start;
    std::size_t a = cursor;
    while (true) {
      AssemblySegment& taken = segments[a];
      taken.consumed = true;
      ring.points.push_back(current);
      if (current == taken.start) {
        current = taken.end;
      } else {
        reverse_in_place(taken.segment);
        current = taken.start;
      }
      ring.segs.push_back(std::move(taken.segment));
      if (current == ring_start) break;
      // Every endpoint has exactly two entries, so exactly one of them is still unconsumed.
      const auto& incident = endpoints.at(key(current));
      a = segments[incident[0]].consumed ? incident[1] : incident[0];
    }
    auto valid = semantic::validate_ring(ring);
    if (!valid) return base::fail("assembled ring: " + valid.error());
    rings.push_back(std::move(ring));
  }
  return rings;
}

}  // namespace ring_assembly
}  // namespace geom
