#include "data_models/model_ops/geom/planar_composition/planar_composition.hpp"
#include "data_models/model_ops/geom/ring_orientation.hpp"

namespace geom::planar_composition {
namespace {

GeomRing2D line_ring(std::vector<KernelPoint> points) {
  GeomRing2D ring;
  ring.segs.assign(points.size(), GeomPathSegmentLine{});
  ring.points = std::move(points);
  return ring;
}

}  // namespace

base::Result<std::vector<GeomPlanarRegion>> polygon_set_to_regions(PlanarPolygonSet set) {
  std::vector<GeomPlanarRegion> regions;
  regions.reserve(set.polygons.size());
  for (PlanarPolygon& polygon : set.polygons) {
    GeomPlanarRegion region;
    if (!polygon.holes.empty()) {
      std::vector<GeomRing2D> holes;
      holes.reserve(polygon.holes.size());
      for (auto& hole : polygon.holes) {
        auto oriented = orient_ring_points(std::move(hole), false);
        if (!oriented) return std::unexpected(std::move(oriented).error());
        holes.push_back(line_ring(std::move(*oriented)));
      }
      region.holes = std::move(holes);
    }
    auto outer = orient_ring_points(std::move(polygon.outer), true);
    if (!outer) return std::unexpected(std::move(outer).error());
    region.outer = line_ring(std::move(*outer));
    regions.push_back(std::move(region));
  }
  return regions;
}

}  // namespace geom::planar_composition
