#include <cstdlib>
#include <utility>
#include "data_models/model_ops/geom/geom_types.hpp"

#include "base/json_write.hpp"
#include "base/sha256.hpp"
#include "data_models/data_models/serialization/json_value_form.hpp"
#include "data_models/transforms/importers/kicad/pcb/graphics.hpp"
#include "data_models/transforms/importers/kicad/pcb/units.hpp"
#include "data_models/transforms/importers/pcb_support/import_support.hpp"

namespace kicad_import::graphics {

namespace {

using kicad::pcb_file::KicadPcbGraphic;

bool patterned(const KicadPcbGraphic& graphic) {
  return graphic.stroke_type && *graphic.stroke_type != "default" &&
         *graphic.stroke_type != "solid";
}

// The geometry's JSON value form; geometry made by the geometry builder always has one.
template <class T>
base::JsonValue value_form(const T& geometry) {
  auto value = pcb::json::to_json_value(geometry);
  if (!value) std::abort();
  return std::move(*value);
}

ImportResult<base::JsonValue> canonical_point(geom::FloatPoint2D p, bool mirror) {
  auto point = mm_point_to_nm(mirror ? -p.x : p.x, p.y);
  if (!point) return std::unexpected(std::move(point).error());
  return base::JsonValue::array(
      {base::JsonValue::integer(point->x), base::JsonValue::integer(point->y)});
}

pcb::JsonMap as_map(base::JsonObject members) {
  pcb::JsonMap map;
  for (auto& [key, value] : members) map.insert_or_assign(std::move(key), std::move(value));
  return map;
}

}  // namespace

base::JsonArray canonical_geometry_json(std::span<const GraphicGeometryItem> items) {
  base::JsonArray out;
  out.reserve(items.size());
  for (const GraphicGeometryItem& item : items) {
    if (const auto* area = std::get_if<geom::GeomArea2D>(&item)) {
      out.push_back(base::JsonValue::object(
          {{"kind", base::JsonValue::string("area")}, {"value", value_form(*area)}}));
    } else if (const auto* stroke = std::get_if<geom::GeomSweptPath2D>(&item)) {
      out.push_back(base::JsonValue::object(
          {{"kind", base::JsonValue::string("stroke")}, {"value", value_form(*stroke)}}));
    } else {
      const auto& arc = std::get<ArcPiece>(item);
      out.push_back(
          base::JsonValue::object({{"kind", base::JsonValue::string("arc")},
                                   {"value", value_form(arc.arc)},
                                   {"width_nm", base::JsonValue::integer(arc.width_nm)}}));
    }
  }
  return out;
}

ImportResult<std::string> canonical_geometry_sha256(std::span<const GraphicGeometryItem> items) {
  return base::sha256_hex(
      base::json_compact_text(base::JsonValue::array(canonical_geometry_json(items))));
}

KicadImportError area_fingerprint_error(const std::string& message) {
  return KicadImportError::invalid_input("graphic area fingerprint: " + message);
}

ImportResult<GraphicSourceMaps> import_graphic(const KicadPcbGraphic& graphic,
                                               std::span<const GraphicGeometryItem> items,
                                               std::uint64_t index,
                                               std::optional<std::uint64_t> footprint_index,
                                               GraphicOwner owner, bool mirror) {
  const std::optional<std::string_view> source_name = kind_source_name(graphic.kind);
  if (!source_name)
    return std::unexpected(KicadImportError::unsupported_mapping("graphic evidence kind"));
  const std::string kind =
      std::string(owner == GraphicOwner::Board ? "gr_" : "fp_") + std::string(*source_name);
  base::JsonObject context = {{"source_cad", base::JsonValue::string("kicad")},
                              {"kind", base::JsonValue::string(kind)},
                              {"index", base::JsonValue::unsigned_integer(index)},
                              {"lock", base::JsonValue::boolean(graphic.locked)}};
  if (graphic.uuid) context.emplace_back("uuid", base::JsonValue::string(*graphic.uuid));
  if (owner == GraphicOwner::Footprint && footprint_index) {
    context.emplace_back("footprint_index", base::JsonValue::unsigned_integer(*footprint_index));
  }
  auto layer = graphic_source_layer(graphic);
  if (!layer) return std::unexpected(std::move(layer).error());
  context.emplace_back("source_layer", base::JsonValue::string(std::string(*layer)));
  context.emplace_back("stroke_kind",
                       base::JsonValue::string(graphic.stroke_type.value_or("default")));
  if (patterned(graphic)) {
    if (!graphic.start) {
      return std::unexpected(
          KicadImportError::invalid_input("patterned graphic source start is absent"));
    }
    if (!graphic.end) {
      return std::unexpected(
          KicadImportError::invalid_input("patterned graphic source end is absent"));
    }
    auto start = canonical_point(*graphic.start, mirror);
    if (!start) return std::unexpected(std::move(start).error());
    context.emplace_back("source_start_point_nm", std::move(*start));
    auto end = canonical_point(*graphic.end, mirror);
    if (!end) return std::unexpected(std::move(end).error());
    context.emplace_back("source_end_point_nm", std::move(*end));
    auto digest = canonical_geometry_sha256(items);
    if (!digest) return std::unexpected(std::move(digest).error());
    context.emplace_back("canonical_geometry_sha256", base::JsonValue::string(std::move(*digest)));
  }
  if (graphic.mid) {
    context.emplace_back("mid_point_mm", base::JsonValue::object(
                                             {{"x", base::JsonValue::floating(graphic.mid->x)},
                                              {"y", base::JsonValue::floating(graphic.mid->y)}}));
  }
  auto filled = graphic_fill_from_source(graphic);
  if (!filled) return std::unexpected(std::move(filled).error());
  if (graphic.kind == kicad::pcb_file::GraphicKind::Poly && *filled) {
    bool plain = true;
    base::JsonArray points;
    for (const kicad::pcb_file::PolygonElement& element : graphic.elements) {
      const auto* point = std::get_if<geom::FloatPoint2D>(&element);
      if (!point) {
        plain = false;
        break;
      }
    }
    if (plain) {
      points.reserve(graphic.elements.size());
      for (const kicad::pcb_file::PolygonElement& element : graphic.elements) {
        auto point = canonical_point(std::get<geom::FloatPoint2D>(element), mirror);
        if (!point) return std::unexpected(std::move(point).error());
        points.push_back(std::move(*point));
      }
      context.emplace_back("source_polygon_points_nm", base::JsonValue::array(std::move(points)));
      std::vector<const geom::GeomArea2D*> areas;
      for (const GraphicGeometryItem& item : items) {
        if (const auto* area = std::get_if<geom::GeomArea2D>(&item)) areas.push_back(area);
      }
      auto digest = pcb::import_digest::area_list_sha256_hex(std::move(areas));
      if (!digest) return std::unexpected(area_fingerprint_error(digest.error()));
      context.emplace_back("canonical_area_sha256", base::JsonValue::string(std::move(*digest)));
    }
  }
  auto width = mm_to_nm(graphic.width_present ? graphic.width : 0.0);
  if (!width) return std::unexpected(std::move(width).error());
  base::JsonObject metadata = {{"kicad_graphic_kind", base::JsonValue::string(kind)},
                               {"is_filled", base::JsonValue::boolean(*filled)},
                               {"kicad_stroke_width_nm", base::JsonValue::integer(*width)}};
  return GraphicSourceMaps{.metadata = as_map(std::move(metadata)),
                           .native_ctx = as_map(std::move(context)),
                           .passthrough = std::nullopt};
}

}  // namespace kicad_import::graphics
