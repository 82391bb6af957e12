#include "data_models/transforms/importers/kicad/pcb/zone_outline.hpp"

#include <utility>

#include "data_models/model_ops/geom/ring_assembly/ring_assembly.hpp"
#include "data_models/model_ops/geom/semantic/ring_area.hpp"
#include "data_models/model_ops/geom/semantic/ring_path_validation.hpp"
#include "data_models/transforms/importers/kicad/pcb/units.hpp"

namespace kicad_import::zone_outline {

namespace {

KicadImportError outline_error(const std::string& message) {
  return KicadImportError::invalid_input("authored zone outline: " + message);
}

std::vector<geom::KernelPoint> cleaned(std::vector<geom::KernelPoint> points) {
  std::vector<geom::KernelPoint> out;
  out.reserve(points.size());
  for (const geom::KernelPoint& p : points) {
    if (out.empty() || out.back() != p) out.push_back(p);
  }
  if (out.size() > 1 && out.back() == out.front()) out.pop_back();
  return out;
}

// The ring through the points, turned counter-clockwise (`outer`) or clockwise.
ImportResult<geom::GeomRing2D> oriented_ring(std::vector<geom::KernelPoint> points, bool outer) {
  geom::GeomRing2D ring{.points = std::move(points), .segs = {}};
  ring.segs.assign(ring.points.size(), geom::GeomPathSegmentLine{});
  if (auto valid = geom::semantic::validate_ring_or_path(ring.points, ring.segs, true); !valid) {
    return std::unexpected(outline_error(valid.error()));
  }
  auto area = geom::semantic::ring_signed_area(ring);
  if (!area) return std::unexpected(outline_error(area.error()));
  if (outer ? !(*area > 0) : *area > 0) geom::reverse_in_place(ring);
  return ring;
}

}  // namespace

ImportResult<geom::GeomPlanarRegion> checked_zone_outline(const kicad::pcb_file::TypedZone& zone) {
  if (zone.polygons.empty()) {
    return std::unexpected(KicadImportError::invalid_input("zone has no authored outline"));
  }
  std::vector<std::vector<geom::KernelPoint>> polygons;
  polygons.reserve(zone.polygons.size());
  for (const kicad::pcb_file::TypedZonePolygon& polygon : zone.polygons) {
    auto points = mm_points_to_nm(polygon.points);
    if (!points) return std::unexpected(std::move(points).error());
    polygons.push_back(cleaned(std::move(*points)));
  }
  geom::GeomPlanarRegion region;
  auto outer = oriented_ring(std::move(polygons.front()), true);
  if (!outer) return std::unexpected(std::move(outer).error());
  region.outer = std::move(*outer);
  for (std::size_t i = 1; i < polygons.size(); ++i) {
    auto hole = oriented_ring(std::move(polygons[i]), false);
    if (!hole) return std::unexpected(std::move(hole).error());
    if (!region.holes) region.holes.emplace();
    region.holes->push_back(std::move(*hole));
  }
  if (auto valid = geom::semantic::validate_region(region); !valid) {
    return std::unexpected(outline_error(valid.error()));
  }
  return region;
}

}  // namespace kicad_import::zone_outline
