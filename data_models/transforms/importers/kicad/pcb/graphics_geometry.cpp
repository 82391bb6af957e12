#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

#include "data_models/model_ops/geom/ring_topology/ring_topology.hpp"
#include "data_models/model_ops/pcb/bridged_polygon.hpp"
#include "data_models/transforms/importers/kicad/pcb/graphic_polygon.hpp"
#include "data_models/transforms/importers/kicad/pcb/graphics.hpp"
#include "data_models/transforms/importers/kicad/pcb/source_arcs.hpp"
#include "data_models/transforms/importers/kicad/pcb/three_point_arc.hpp"
#include "data_models/transforms/importers/kicad/pcb/units.hpp"

namespace kicad_import::graphics {

namespace {

using kicad::pcb::GraphicKind;
using kicad::pcb::KicadPcbGraphic;
using kicad::pcb::Point2;

KicadImportError invalid(std::string text) {
  return KicadImportError::invalid_input(std::move(text));
}
KicadImportError unsupported(std::string text) {
  return KicadImportError::unsupported_mapping(std::move(text));
}

bool patterned(const KicadPcbGraphic& graphic) {
  return graphic.stroke_type && *graphic.stroke_type != "default" &&
         *graphic.stroke_type != "solid";
}

Point2 mirrored(Point2 p, bool mirror) { return mirror ? Point2{-p.x, p.y} : p; }

geom::GeomSweptPath2D stroke_of(geom::GeomPath2D path, std::int64_t width) {
  return {.cap = geom::GeomSweptPathCap::round,
          .join = geom::GeomSweptPathJoin::round,
          .path = std::move(path),
          .width = width};
}

KicadImportError missing_point() { return invalid("graphic is missing a required point"); }

ImportResult<geom::KernelPoint> convert(Point2 p, bool mirror) {
  return mm_point_to_nm(mirrored(p, mirror));
}

// A Rect or all-plain Poly: the bridged regions when filled, then the closed outline as a stroke.
ImportStatus outline_rule(std::vector<Point2> points, bool filled, std::int64_t width,
                          std::vector<GraphicGeometryItem>& items) {
  if (filled) {
    auto areas = graphic_polygon::bridged_areas_from_points(points);
    if (!areas) return std::unexpected(std::move(areas).error());
    for (geom::GeomArea2D& area : *areas) items.emplace_back(std::move(area));
  }
  auto converted = mm_points_to_nm(points);
  if (!converted) return std::unexpected(std::move(converted).error());
  auto path = path_from_points(std::move(*converted), true);
  if (!path) return std::unexpected(std::move(path).error());
  if (width > 0) items.emplace_back(stroke_of(std::move(*path), width));
  return {};
}

ImportStatus line_items(const KicadPcbGraphic& g, bool mirror, bool filled, std::int64_t width,
                        std::vector<GraphicGeometryItem>& items) {
  if (filled) return std::unexpected(unsupported("filled line graphic"));
  if (!g.start || !g.end) return std::unexpected(missing_point());
  auto start = convert(*g.start, mirror);
  if (!start) return std::unexpected(std::move(start).error());
  auto end = convert(*g.end, mirror);
  if (!end) return std::unexpected(std::move(end).error());
  if (*start == *end) {
    items.emplace_back(geom::GeomArea2D(
        geom::GeomDisk2D{.center = {start->x, start->y}, .radius = width - width / 2}));
    return {};
  }
  auto path = path_from_points({*start, *end}, false);
  if (!path) return std::unexpected(std::move(path).error());
  items.emplace_back(stroke_of(std::move(*path), width));
  return {};
}

ImportStatus arc_items(const KicadPcbGraphic& g, bool mirror, bool filled, bool plain,
                       std::int64_t width, std::vector<GraphicGeometryItem>& items) {
  if (filled) return std::unexpected(unsupported("filled arc graphic"));
  auto layer = graphic_source_layer(g);
  if (!layer) return std::unexpected(std::move(layer).error());
  if (layer->size() >= 3 && layer->ends_with(".Cu")) {
    if (!g.start || !g.mid || !g.end) return std::unexpected(missing_point());
    auto path = graphic_arc_path_from_three_points(
        mirrored(*g.start, mirror), mirrored(*g.mid, mirror), mirrored(*g.end, mirror));
    if (!path) return std::unexpected(std::move(path).error());
    items.emplace_back(stroke_of(std::move(*path), width));
    return {};
  }
  if (!g.start) return std::unexpected(invalid("arc source start is absent"));
  if (!g.mid) return std::unexpected(invalid("arc source mid is absent"));
  if (!g.end) return std::unexpected(invalid("arc source end is absent"));
  auto arc = plain ? pcb_owner_arc_from_source(*g.start, *g.mid, *g.end, mirror)
                   : three_point_arc_from_source(*g.start, *g.mid, *g.end, mirror);
  if (!arc) return std::unexpected(std::move(arc).error());
  if (std::fabs(arc->sweep_angle) != 360.0) {
    items.emplace_back(ArcPiece{.arc = *arc, .width_nm = width});
    return {};
  }
  if (g.locked || g.net || g.radius || g.layers) {
    return std::unexpected(unsupported(
        "full-circle source arc editing/options require separate source representation"));
  }
  auto path = circle_path({arc->center.x, arc->center.y}, arc->rx);
  if (!path) return std::unexpected(std::move(path).error());
  items.emplace_back(stroke_of(std::move(*path), width));
  return {};
}

ImportStatus circle_items(const KicadPcbGraphic& g, bool mirror, bool filled, std::int64_t width,
                          std::vector<GraphicGeometryItem>& items) {
  if (!g.center || !g.end) return std::unexpected(missing_point());
  const Point2 c = mirrored(*g.center, mirror);
  const Point2 e = mirrored(*g.end, mirror);
  auto radius = mm_to_nm(std::hypot(e.x - c.x, e.y - c.y));
  if (!radius) return std::unexpected(std::move(radius).error());
  if (*radius < 1) return std::unexpected(invalid("graphic circle radius is not positive"));
  auto centre = mm_point_to_nm(c);
  if (!centre) return std::unexpected(std::move(centre).error());
  if (filled) {
    items.emplace_back(
        geom::GeomArea2D(geom::GeomDisk2D{.center = {centre->x, centre->y}, .radius = *radius}));
  }
  auto path = circle_path(*centre, *radius);
  if (!path) return std::unexpected(std::move(path).error());
  if (width > 0) items.emplace_back(stroke_of(std::move(*path), width));
  return {};
}

bool all_plain(const KicadPcbGraphic& g) {
  return std::all_of(g.elements.begin(), g.elements.end(), [](const kicad::pcb::PolygonElement& e) {
    return std::holds_alternative<Point2>(e);
  });
}

std::vector<Point2> plain_points(const KicadPcbGraphic& g, bool mirror) {
  std::vector<Point2> points;
  points.reserve(g.elements.size());
  for (const kicad::pcb::PolygonElement& element : g.elements) {
    points.push_back(mirrored(std::get<Point2>(element), mirror));
  }
  return points;
}

ImportStatus poly_items(const KicadPcbGraphic& g, bool mirror, bool filled, std::int64_t width,
                        std::vector<GraphicGeometryItem>& items) {
  if (all_plain(g)) return outline_rule(plain_points(g, mirror), filled, width, items);
  auto polygon = graphic_polygon::polygon_from_source_points(g.elements, mirror);
  if (!polygon) return std::unexpected(std::move(polygon).error());
  if (filled) items.emplace_back(geom::GeomArea2D(std::move(polygon->first)));
  if (width > 0) items.emplace_back(stroke_of(std::move(polygon->second), width));
  return {};
}

}  // namespace

std::string_view kind_name(GraphicKind kind) {
  switch (kind) {
    case GraphicKind::Text:
      return "Text";
    case GraphicKind::Line:
      return "Line";
    case GraphicKind::Rect:
      return "Rect";
    case GraphicKind::Arc:
      return "Arc";
    case GraphicKind::Circle:
      return "Circle";
    case GraphicKind::Poly:
      return "Poly";
    case GraphicKind::Curve:
      return "Curve";
    case GraphicKind::TextBox:
      return "TextBox";
    case GraphicKind::Other:
      break;
  }
  return "Other";
}

std::optional<std::string_view> kind_source_name(GraphicKind kind) {
  switch (kind) {
    case GraphicKind::Line:
      return "line";
    case GraphicKind::Rect:
      return "rect";
    case GraphicKind::Arc:
      return "arc";
    case GraphicKind::Circle:
      return "circle";
    case GraphicKind::Poly:
      return "poly";
    default:
      return std::nullopt;
  }
}

ImportResult<std::string_view> graphic_source_layer(const KicadPcbGraphic& graphic) {
  if (graphic.layers) {
    return std::unexpected(unsupported("plural graphic layer selection is not mapped"));
  }
  if (!graphic.layer) return std::unexpected(invalid("graphic layer is absent"));
  return std::string_view(*graphic.layer);
}

ImportResult<std::vector<KicadPcbGraphic>> graphic_per_listed_layer(
    const KicadPcbGraphic& graphic, const std::function<bool(std::string_view)>& importable) {
  const auto refused = [] {
    return std::unexpected(unsupported("plural graphic layer selection is not mapped"));
  };
  if (!graphic.layers) return refused();
  const std::vector<std::string>& names = *graphic.layers;
  if (std::find(names.begin(), names.end(), "Edge.Cuts") != names.end() ||
      std::none_of(names.begin(), names.end(),
                   [&](const std::string& name) { return importable(name); })) {
    return refused();
  }
  std::vector<KicadPcbGraphic> copies;
  copies.reserve(names.size());
  for (const std::string& name : names) {
    KicadPcbGraphic& copy = copies.emplace_back(graphic);
    copy.layers.reset();
    copy.layer = name;
    // The same name test the single-layer graphic paths use to tell copper.
    const bool copper = name.size() >= 3 && name.ends_with(".Cu");
    if (!copper) copy.net.reset();
    if (!copy.solder_mask_margin) continue;
    const double margin = *copy.solder_mask_margin;
    if (copper || !name.ends_with(".Mask")) {
      copy.solder_mask_margin.reset();
    } else if (!patterned(copy)) {
      const double width = (copy.width_present ? copy.width : 0.0) + 2.0 * margin;
      // A margin that shrinks the shape below its stroke stays and is refused as a margin.
      if (width >= 0.0) {
        copy.width_present = true;
        copy.width = width;
        copy.solder_mask_margin.reset();
      }
    }
  }
  return copies;
}

ImportResult<bool> graphic_fill_from_source(const KicadPcbGraphic& graphic) {
  auto layer = graphic_source_layer(graphic);
  if (!layer) return std::unexpected(std::move(layer).error());
  if (graphic.fill) {
    const std::string& token = *graphic.fill;
    if (token == "0" || token == "no" || token == "none" || token == "false") return false;
    if (token == "1" || token == "yes" || token == "true" || token == "solid") return true;
    return std::unexpected(unsupported("graphic fill " + token));
  }
  switch (graphic.kind) {
    case GraphicKind::Rect:
    case GraphicKind::Circle:
      return !graphic.width_present || std::round(graphic.width * 1'000'000.0) == 0.0;
    case GraphicKind::Poly:
      return *layer != "Edge.Cuts";
    default:
      return false;
  }
}

ImportResult<std::string> local_graphic_layer_key(std::string_view name, bool mirror,
                                                  const LocalLayerMap& layers) {
  std::string looked_up(name);
  if (mirror && looked_up.size() >= 2) {
    if (looked_up.starts_with("F.")) {
      looked_up[0] = 'B';
    } else if (looked_up.starts_with("B.")) {
      looked_up[0] = 'F';
    }
  }
  const std::string* key = import_hashmap::get_by_str(layers, looked_up);
  if (!key)
    return std::unexpected(invalid("local graphic layer " + looked_up + " is not registered"));
  if (!pcb::PcbLayerKey::check_pattern(*key)) {
    return std::unexpected(invalid("invalid canonical local graphic layer key"));
  }
  return *key;
}

ImportResult<const kicad::BoardGraphicPlot*> patterned_graphic_plot_record(
    const KicadPcbGraphic& graphic, std::span<const kicad::BoardGraphicPlot> records) {
  if (!patterned(graphic)) return nullptr;
  if (!graphic.uuid)
    return std::unexpected(unsupported("patterned board graphic without a source UUID"));
  const kicad::BoardGraphicPlot* found = nullptr;
  for (const kicad::BoardGraphicPlot& record : records) {
    if (record.uuid != *graphic.uuid) continue;
    if (found) {
      return std::unexpected(
          invalid("patterned graphic " + *graphic.uuid + " has duplicate plotted records"));
    }
    found = &record;
  }
  if (!found)
    return std::unexpected(
        invalid("patterned graphic " + *graphic.uuid + " has no plotted record"));
  return found;
}

ImportResult<std::vector<GraphicGeometryItem>> patterned_stroke_geometry(
    const KicadPcbGraphic& graphic, bool mirror, const kicad::BoardGraphicPlot* plotted) {
  if (graphic.kind != GraphicKind::Line && graphic.kind != GraphicKind::Arc) {
    return std::unexpected(
        unsupported("patterned " + std::string(kind_name(graphic.kind)) + " graphic stroke"));
  }
  if (mirror) {
    return std::unexpected(
        unsupported("patterned footprint graphic stroke requires local projection support"));
  }
  if (!plotted) {
    return std::unexpected(
        unsupported("patterned graphic stroke requires the native plot realization"));
  }
  std::vector<GraphicGeometryItem> items;
  for (const kicad::FootprintPlotOp& operation : plotted->operations) {
    const auto* segment = std::get_if<kicad::plot_op::Segment>(&operation);
    if (!segment) {
      return std::unexpected(
          invalid("patterned graphic realization contains a non-segment operation"));
    }
    if (segment->width < 1) {
      return std::unexpected(invalid("patterned graphic realization has a non-positive width"));
    }
    auto path = path_from_points({{segment->x0, -segment->y0}, {segment->x1, -segment->y1}}, false);
    if (!path) return std::unexpected(std::move(path).error());
    items.emplace_back(stroke_of(std::move(*path), segment->width));
  }
  if (items.empty()) return std::unexpected(invalid("patterned graphic realization is empty"));
  return items;
}

ImportResult<std::vector<GraphicGeometryItem>> graphic_kind_geometry(
    const KicadPcbGraphic& graphic, bool mirror, const kicad::BoardGraphicPlot* plotted,
    bool plain) {
  if (graphic.radius && !(*graphic.radius == 0.0)) {
    return std::unexpected(unsupported("rounded graphic rectangle mapping is not implemented"));
  }
  if (graphic.solder_mask_margin) {
    return std::unexpected(unsupported("graphic solder-mask margin mapping is not implemented"));
  }
  auto filled = graphic_fill_from_source(graphic);
  if (!filled) return std::unexpected(std::move(filled).error());
  auto width = mm_to_nm(graphic.width_present ? graphic.width : 0.0);
  if (!width) return std::unexpected(std::move(width).error());
  if (*width < 0) return std::unexpected(invalid("graphic stroke width is negative"));
  if (patterned(graphic)) return patterned_stroke_geometry(graphic, mirror, plotted);
  if (*width == 0 && !*filled) {
    return std::unexpected(
        unsupported("unfilled graphic without an explicit positive stroke width"));
  }
  std::vector<GraphicGeometryItem> items;
  switch (graphic.kind) {
    case GraphicKind::Line:
      TARN_TRY_STATUS(line_items(graphic, mirror, *filled, *width, items));
      break;
    case GraphicKind::Rect: {
      if (!graphic.start || !graphic.end) return std::unexpected(missing_point());
      const Point2 s = *graphic.start;
      const Point2 e = *graphic.end;
      // An open rectangle of no width or no height is drawn as its stroke alone: the stroked
      // segment between its corners (or a dot), as a line graphic over the same two points.
      if (!*filled && *width > 0 && (s.x == e.x || s.y == e.y)) {
        TARN_TRY_STATUS(line_items(graphic, mirror, false, *width, items));
        break;
      }
      TARN_TRY_STATUS(outline_rule({mirrored({s.x, s.y}, mirror), mirrored({e.x, s.y}, mirror),
                                    mirrored({e.x, e.y}, mirror), mirrored({s.x, e.y}, mirror)},
                                   *filled, *width, items));
      break;
    }
    case GraphicKind::Arc:
      TARN_TRY_STATUS(arc_items(graphic, mirror, *filled, plain, *width, items));
      break;
    case GraphicKind::Circle:
      TARN_TRY_STATUS(circle_items(graphic, mirror, *filled, *width, items));
      break;
    case GraphicKind::Poly:
      TARN_TRY_STATUS(poly_items(graphic, mirror, *filled, *width, items));
      break;
    default:
      return std::unexpected(unsupported("graphic kind " + std::string(kind_name(graphic.kind))));
  }
  return items;
}

bool is_simple_source_polygon(const KicadPcbGraphic& graphic) {
  if (!all_plain(graphic)) return false;
  auto points = mm_points_to_nm(plain_points(graphic, false));
  if (!points) return false;
  if (points->size() >= 2 && points->front() == points->back()) points->pop_back();
  if (points->size() < 3) return false;
  std::set<std::pair<std::int64_t, std::int64_t>> distinct;
  for (const geom::KernelPoint& p : *points) {
    if (!distinct.emplace(p.x, p.y).second) return false;
  }
  return geom::ring_topology::validate_simple_polygon(*points).has_value();
}

bool is_plain_graphic(const KicadPcbGraphic& graphic) {
  switch (graphic.kind) {
    case GraphicKind::Line:
    case GraphicKind::Rect:
    case GraphicKind::Arc:
    case GraphicKind::Circle:
    case GraphicKind::Poly:
      break;
    default:
      return false;
  }
  if (graphic.locked || patterned(graphic) || graphic.layers || graphic.net || graphic.radius ||
      graphic.solder_mask_margin || graphic.border || graphic.text || graphic.at ||
      !graphic.unsupported_members.empty()) {
    return false;
  }
  return graphic.kind != GraphicKind::Poly || is_simple_source_polygon(graphic);
}

ImportResult<geom::GeomPath2D> path_from_points(std::vector<geom::KernelPoint> points,
                                                bool closed) {
  std::vector<geom::KernelPoint> kept;
  kept.reserve(points.size() + 1);
  for (const geom::KernelPoint& p : points) {
    if (kept.empty() || kept.back() != p) kept.push_back(p);
  }
  if (closed) {
    if (kept.size() >= 2 && kept.front() == kept.back()) kept.pop_back();
    if (kept.size() < 3) return std::unexpected(invalid("graphic has too few distinct vertices"));
    kept.push_back(kept.front());
  } else if (kept.size() < 2) {
    return std::unexpected(invalid("graphic has too few distinct vertices"));
  }
  geom::GeomPath2D path;
  path.segs.assign(kept.size() - 1, geom::GeomPathSegmentLine{});
  path.points = std::move(kept);
  return path;
}

ImportResult<geom::GeomPath2D> circle_path(geom::KernelPoint c, std::int64_t r) {
  std::int64_t right = 0, left = 0, up = 0, down = 0;
  if (__builtin_add_overflow(c.x, r, &right) || __builtin_sub_overflow(c.x, r, &left) ||
      __builtin_add_overflow(c.y, r, &up) || __builtin_sub_overflow(c.y, r, &down)) {
    return std::unexpected(invalid("graphic circle extent overflow"));
  }
  geom::GeomPath2D path;
  path.points = {{right, c.y}, {c.x, up}, {left, c.y}, {c.x, down}, {right, c.y}};
  path.segs.assign(
      4,
      geom::GeomPathSegmentCircularArc{
          .center = c, .direction = geom::GeomDirection2D::counterClockwise, .major_arc = false});
  return path;
}

bool is_polygon_boundary_refusal(const KicadImportError& error) {
  if (error.kind() != KicadImportError::Kind::InvalidInput) return false;
  return error.text().starts_with("zone polygon geometry:") ||
         error.text() == "ambiguous zone bridge graph";
}

}  // namespace kicad_import::graphics

namespace kicad_import::graphic_polygon {

ImportResult<std::vector<geom::GeomArea2D>> bridged_areas_from_points(
    std::span<const kicad::pcb::Point2> points) {
  auto converted = mm_points_to_nm(points);
  if (!converted) return std::unexpected(std::move(converted).error());
  auto regions = pcb::bridged_polygon::build_bridged_polygons(*converted);
  if (!regions) return std::unexpected(KicadImportError::invalid_input(std::move(regions).error()));
  std::vector<geom::GeomArea2D> areas;
  areas.reserve(regions->size());
  for (geom::GeomPlanarRegion& region : *regions) areas.emplace_back(std::move(region));
  return areas;
}

}  // namespace kicad_import::graphic_polygon
