#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/json_value.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/polygon_points.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/zone.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"
#include "data_models/transforms/importers/kicad/pcb/graphics.hpp"

// List conversions of the graphics, text and zone import: each walks its input in order and stops
// at the first failing element, dropping what it built.
namespace kicad_import::footprint_text {

// The frame of a text owning a render cache: its origin (millimetres) and the sine and cosine of
// its angle.
struct TextFrame {
  double origin_x = 0;
  double origin_y = 0;
  double sin = 0;
  double cos = 1;
};

// Polygons of contours of millimetre points.
using CachedOutline = std::vector<std::vector<std::vector<geom::FloatPoint2D>>>;
using LocalOutline = std::vector<std::vector<std::vector<geom::KernelPoint>>>;

// With a frame, each point relative to the origin turned by the frame's angle; then nanometres. No
// axis is negated.
ImportResult<LocalOutline> localize_cache_polygons(const CachedOutline& outline,
                                                   const std::optional<TextFrame>& frame);

}  // namespace kicad_import::footprint_text

namespace kicad_import::stroke_text {

// (X, -Y), or (-X, -Y) mirrored.
ImportResult<std::vector<geom::KernelPoint>> stroke_points_to_nm(
    std::span<const geom::FloatPoint2D> points, bool mirror);

}  // namespace kicad_import::stroke_text

namespace kicad_import::graphics {

// Plain polygon points, X negated when mirrored, then the point rule (Y negated).
ImportResult<std::vector<geom::KernelPoint>> plain_polygon_points_to_nm(
    std::span<const kicad::pcb_file::PolygonElement> items, bool mirror);
// Plain polygon points with X negated when mirrored; no change of unit.
std::vector<geom::FloatPoint2D> mirror_plain_polygon_points(
    std::span<const kicad::pcb_file::PolygonElement> items, bool mirror);
// The filled-area pieces, in order.
std::vector<const geom::GeomArea2D*> area_pieces(std::span<const GraphicGeometryItem> items);

}  // namespace kicad_import::graphics

namespace kicad_import::zones {

// The keys of a map keyed by KiCad layer name that end with ".Cu", in the map's order.
template <class LayerMap>
std::vector<std::string> board_copper_layer_names(const LayerMap& layers) {
  std::vector<std::string> names;
  for (const auto& [name, entry] : layers) {
    if (std::string_view(name).ends_with(".Cu")) names.emplace_back(name);
  }
  return names;
}

// {"layer": name, "hatch_position_nm": [X, Y]} per position; nothing negated.
ImportResult<base::JsonArray> hatch_position_evidence(
    std::span<const kicad::pcb_file::TypedZoneLayerProperty> positions);

}  // namespace kicad_import::zones

namespace kicad_import::text {

// The contours of one text as bridged regions, one per outer contour; the builder's refusal is
// invalid input with its own text.
ImportResult<std::vector<geom::GeomPlanarRegion>> bridge_text_contours(
    std::vector<std::vector<geom::KernelPoint>> contours);

}  // namespace kicad_import::text
