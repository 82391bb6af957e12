#include "data_models/transforms/importers/kicad/pcb/graphic_polygon.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

#include <unordered_set>
#include <vector>

#include "data_models/model_ops/geom/ring_assembly/ring_assembly.hpp"
#include "data_models/model_ops/geom/semantic/ring_area.hpp"
#include "data_models/model_ops/geom/semantic/ring_path_validation.hpp"
#include "data_models/model_ops/geom/semantic/validate_geometry.hpp"
#include "data_models/transforms/importers/kicad/pcb/three_point_arc.hpp"
#include "data_models/transforms/importers/kicad/pcb/units.hpp"

namespace kicad_import::graphic_polygon {

namespace {

using kicad::pcb_file::PolygonArc;

geom::FloatPoint2D mirrored(geom::FloatPoint2D p, bool mirror) {
  if (mirror) p.x = -p.x;
  return p;
}

struct PointHash {
  std::size_t operator()(const geom::KernelPoint& p) const {
    return std::hash<std::int64_t>()(p.x) * 31 + std::hash<std::int64_t>()(p.y);
  }
};

}  // namespace

KicadImportError invalid_input_from_message(std::string message) {
  return KicadImportError::invalid_input(std::move(message));
}

ImportResult<std::pair<geom::GeomPlanarRegion, geom::GeomPath2D>> polygon_from_source_points(
    std::span<const kicad::pcb_file::PolygonElement> items, bool mirror) {
  std::vector<geom::KernelPoint> points;
  std::vector<geom::GeomPathSegment2D> segs;
  for (const kicad::pcb_file::PolygonElement& item : items) {
    if (const geom::FloatPoint2D* plain = std::get_if<geom::FloatPoint2D>(&item)) {
      auto point = mm_point_to_nm(mirrored(*plain, mirror));
      if (!point) return std::unexpected(std::move(point).error());
      if (!points.empty() && points.back() == *point) continue;
      if (!points.empty()) segs.push_back(geom::GeomPathSegmentLine{});
      points.push_back(*point);
      continue;
    }
    const PolygonArc& arc = std::get<PolygonArc>(item);
    auto path = graphic_arc_path_from_three_points(
        mirrored(arc.start, mirror), mirrored(arc.mid, mirror), mirrored(arc.end, mirror));
    if (!path) return std::unexpected(std::move(path).error());
    if (points.empty() || points.back() != path->points.front()) {
      if (!points.empty()) segs.push_back(geom::GeomPathSegmentLine{});
      points.push_back(path->points.front());
    }
    points.insert(points.end(), path->points.begin() + 1, path->points.end());
    for (geom::GeomPathSegment2D& seg : path->segs) segs.push_back(std::move(seg));
  }
  if (points.empty())
    return std::unexpected(KicadImportError::invalid_input("empty curved polygon"));
  if (points.front() != points.back()) {
    segs.push_back(geom::GeomPathSegmentLine{});
    points.push_back(points.front());
  }
  if (auto valid = geom::semantic::validate_ring_or_path(points, segs, false); !valid) {
    return std::unexpected(KicadImportError::invalid_input("curved polygon: " + valid.error()));
  }
  if (points.size() < 3) {
    return std::unexpected(KicadImportError::unsupported_mapping(
        "curved polygon with fewer than two endpoints cannot form a canonical ring"));
  }
  geom::GeomRing2D ring{.points = {points.begin(), points.end() - 1}, .segs = segs};
  std::unordered_set<geom::KernelPoint, PointHash> seen;
  seen.reserve(ring.points.size());
  for (const geom::KernelPoint& p : ring.points) {
    if (!seen.insert(p).second) {
      return std::unexpected(KicadImportError::unsupported_mapping(
          "curved polygon with repeated bridge vertices requires hole decomposition"));
    }
  }
  auto area = geom::semantic::validate_ring_with_area(ring);
  if (!area) return std::unexpected(invalid_input_from_message(std::move(area).error()));
  if (*area == 0)
    return std::unexpected(KicadImportError::invalid_input("curved polygon has zero area"));
  if (*area < 0) geom::reverse_in_place(ring);
  geom::GeomPlanarRegion region{.holes = std::nullopt, .outer = std::move(ring)};
  if (auto valid = geom::semantic::validate_geometry(geom::GeomValue(geom::GeomArea2D(region)));
      !valid) {
    return std::unexpected(invalid_input_from_message(std::move(valid).error()));
  }
  return std::pair{std::move(region),
                   geom::GeomPath2D{.points = std::move(points), .segs = std::move(segs)}};
}

}  // namespace kicad_import::graphic_polygon
