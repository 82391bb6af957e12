#include "data_models/transforms/importers/kicad/pcb/conversion_support.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

#include <utility>

#include "data_models/model_ops/pcb/bridged_polygon.hpp"
#include "data_models/transforms/importers/kicad/pcb/units.hpp"

namespace kicad_import::footprint_text {

ImportResult<LocalOutline> localize_cache_polygons(const CachedOutline& outline,
                                                   const std::optional<TextFrame>& frame) {
  LocalOutline local;
  local.reserve(outline.size());
  for (const auto& polygon : outline) {
    auto& contours = local.emplace_back();
    contours.reserve(polygon.size());
    for (const auto& contour : polygon) {
      auto& points = contours.emplace_back();
      points.reserve(contour.size());
      for (const geom::FloatPoint2D& p : contour) {
        double x = p.x;
        double y = p.y;
        if (frame) {
          const double dx = p.x - frame->origin_x;
          const double dy = p.y - frame->origin_y;
          x = frame->cos * dx - frame->sin * dy;
          y = frame->sin * dx + frame->cos * dy;
        }
        auto nx = mm_to_nm(x);
        if (!nx) return std::unexpected(std::move(nx).error());
        auto ny = mm_to_nm(y);
        if (!ny) return std::unexpected(std::move(ny).error());
        points.push_back({*nx, *ny});
      }
    }
  }
  return local;
}

}  // namespace kicad_import::footprint_text

namespace kicad_import::stroke_text {

ImportResult<std::vector<geom::KernelPoint>> stroke_points_to_nm(
    std::span<const geom::FloatPoint2D> points, bool mirror) {
  std::vector<geom::KernelPoint> out;
  out.reserve(points.size());
  for (const geom::FloatPoint2D& p : points) {
    auto x = mm_to_nm(p.x);
    if (!x) return std::unexpected(std::move(x).error());
    auto y = mm_to_nm(p.y);
    if (!y) return std::unexpected(std::move(y).error());
    out.push_back({mirror ? -*x : *x, -*y});
  }
  return out;
}

}  // namespace kicad_import::stroke_text

namespace kicad_import::graphics {

ImportResult<std::vector<geom::KernelPoint>> plain_polygon_points_to_nm(
    std::span<const kicad::pcb_file::PolygonElement> items, bool mirror) {
  return mm_points_to_nm(mirror_plain_polygon_points(items, mirror));
}

std::vector<geom::FloatPoint2D> mirror_plain_polygon_points(
    std::span<const kicad::pcb_file::PolygonElement> items, bool mirror) {
  std::vector<geom::FloatPoint2D> points;
  points.reserve(items.size());
  for (const kicad::pcb_file::PolygonElement& item : items) {
    const geom::FloatPoint2D p = std::get<geom::FloatPoint2D>(item);
    points.push_back({mirror ? -p.x : p.x, p.y});
  }
  return points;
}

std::vector<const geom::GeomArea2D*> area_pieces(std::span<const GraphicGeometryItem> items) {
  std::vector<const geom::GeomArea2D*> areas;
  for (const GraphicGeometryItem& item : items) {
    if (const auto* area = std::get_if<geom::GeomArea2D>(&item)) areas.push_back(area);
  }
  return areas;
}

}  // namespace kicad_import::graphics

namespace kicad_import::zones {

ImportResult<base::JsonArray> hatch_position_evidence(
    std::span<const kicad::pcb_file::TypedZoneLayerProperty> positions) {
  base::JsonArray evidence;
  evidence.reserve(positions.size());
  for (const kicad::pcb_file::TypedZoneLayerProperty& position : positions) {
    auto x = mm_to_nm(position.hatch_position.x);
    if (!x) return std::unexpected(std::move(x).error());
    auto y = mm_to_nm(position.hatch_position.y);
    if (!y) return std::unexpected(std::move(y).error());
    evidence.push_back(base::JsonValue::object(
        {{"layer", base::JsonValue::string(position.layer)},
         {"hatch_position_nm",
          base::JsonValue::array({base::JsonValue::integer(*x), base::JsonValue::integer(*y)})}}));
  }
  return evidence;
}

}  // namespace kicad_import::zones

namespace kicad_import::text {

ImportResult<std::vector<geom::GeomPlanarRegion>> bridge_text_contours(
    std::vector<std::vector<geom::KernelPoint>> contours) {
  auto regions = pcb::bridged_polygon::build_bridged_polygons(std::move(contours), false);
  if (!regions) return std::unexpected(KicadImportError::invalid_input(std::move(regions).error()));
  return std::move(*regions);
}

}  // namespace kicad_import::text
