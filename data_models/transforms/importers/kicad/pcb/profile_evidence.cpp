#include <string>
#include "data_models/model_ops/geom/geom_types.hpp"

#include "data_models/transforms/importers/kicad/pcb/profile.hpp"

// What the import keeps of each Edge.Cuts item as read: its evidence object in the source's own
// terms (millimetres, Y down, tokens as written, byte span), the diagnostic of a locked item and
// whether the item is a plain outline primitive.
namespace kicad_import::profile {

namespace {

using base::JsonValue;
using kicad::pcb_file::GraphicKind;

std::string_view kind_text(GraphicKind kind) {
  switch (kind) {
    case GraphicKind::Text:
      return "text";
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
    case GraphicKind::Curve:
      return "curve";
    case GraphicKind::TextBox:
      return "text_box";
    case GraphicKind::Other:
      break;
  }
  return "other";
}

std::string_view form_name(GraphicKind kind) {
  switch (kind) {
    case GraphicKind::Line:
      return "gr_line";
    case GraphicKind::Rect:
      return "gr_rect";
    case GraphicKind::Arc:
      return "gr_arc";
    case GraphicKind::Circle:
      return "gr_circle";
    case GraphicKind::Poly:
      return "gr_poly";
    default:
      return "gr_curve";
  }
}

// [x, y] as read; a number that is not finite is null.
JsonValue point_array(const geom::FloatPoint2D& p) {
  return JsonValue::array({JsonValue::floating(p.x), JsonValue::floating(p.y)});
}

JsonValue owner_object(const EdgeCutsSourceGraphic& item,
                       const kicad::pcb_file::FootprintSheetAttrs* placement) {
  JsonValue owner = JsonValue::object();
  if (!item.footprint_index) {
    owner.append_member("kind", JsonValue::string("board"));
    return owner;
  }
  owner.append_member("kind", JsonValue::string("footprint"));
  owner.append_member("footprint_index", JsonValue::unsigned_integer(*item.footprint_index));
  owner.append_member("source_footprint_at", point_array({placement->x, placement->y}));
  owner.append_member("source_footprint_angle", JsonValue::floating(placement->angle));
  owner.append_member("source_footprint_layer", JsonValue::string(placement->layer));
  return owner;
}

}  // namespace

JsonValue polygon_points_evidence(std::span<const kicad::pcb_file::PolygonElement> items) {
  JsonValue list = JsonValue::array();
  for (const kicad::pcb_file::PolygonElement& element : items) {
    JsonValue entry = JsonValue::object();
    if (const geom::FloatPoint2D* point = std::get_if<geom::FloatPoint2D>(&element)) {
      entry.append_member("kind", JsonValue::string("xy"));
      entry.append_member("point", point_array(*point));
    } else {
      const auto& arc = std::get<kicad::pcb_file::PolygonArc>(element);
      entry.append_member("kind", JsonValue::string("arc"));
      entry.append_member("start", point_array(arc.start));
      entry.append_member("mid", point_array(arc.mid));
      entry.append_member("end", point_array(arc.end));
    }
    list.push_back(std::move(entry));
  }
  return list;
}

JsonValue edge_cuts_evidence(const EdgeCutsSourceGraphic& item,
                             const kicad::pcb_file::FootprintSheetAttrs* placement) {
  const kicad::pcb_file::KicadPcbGraphic& g = item.graphic;
  JsonValue evidence = JsonValue::object();
  evidence.append_member("owner", owner_object(item, placement));
  evidence.append_member("kind", JsonValue::string(std::string(kind_text(g.kind))));
  const std::pair<std::string_view, const std::optional<geom::FloatPoint2D>*> points[] = {
      {"at", &g.at}, {"start", &g.start}, {"mid", &g.mid}, {"end", &g.end}, {"center", &g.center}};
  for (const auto& [name, point] : points) {
    if (*point) evidence.append_member(std::string(name), point_array(**point));
  }
  if (!g.points.empty()) {
    JsonValue list = JsonValue::array();
    for (const geom::FloatPoint2D& p : g.points) list.push_back(point_array(p));
    evidence.append_member("points", std::move(list));
  }
  if (!g.elements.empty()) {
    evidence.append_member("polygon_points", polygon_points_evidence(g.elements));
  }
  if (g.layer) evidence.append_member("layer", JsonValue::string(*g.layer));
  if (g.stroke_type) evidence.append_member("stroke_kind", JsonValue::string(*g.stroke_type));
  if (g.fill) evidence.append_member("fill", JsonValue::string(*g.fill));
  if (g.uuid) evidence.append_member("uuid", JsonValue::string(*g.uuid));
  if (g.width_present) evidence.append_member("stroke_width_mm", JsonValue::floating(g.width));
  if (g.locked) evidence.append_member("locked", JsonValue::boolean(true));
  evidence.append_member("source_range",
                         JsonValue::array({JsonValue::unsigned_integer(g.span.start),
                                           JsonValue::unsigned_integer(g.span.end)}));
  return evidence;
}

pcb::PcbImportDiagnostic edge_cuts_lock_diagnostic(const EdgeCutsSourceGraphic& item) {
  const kicad::pcb_file::KicadPcbGraphic& g = item.graphic;
  pcb::PcbImportDiagnostic diagnostic;
  diagnostic.code = "KICAD_PROFILE_LOCK_OMITTED";
  diagnostic.severity = pcb::PcbImportSeverity::Warning;
  diagnostic.disposition = pcb::PcbImportDisposition::Recovered;
  diagnostic.outcome = pcb::PcbImportOutcome::Omitted;
  diagnostic.source_kind = "kicad.pcb." + std::string(form_name(g.kind));
  diagnostic.message =
      "The source profile edit lock is outside canonical board-profile geometry; the geometry "
      "was retained unlocked.";
  if (g.uuid) {
    diagnostic.source_uuid = *g.uuid;
  } else {
    diagnostic.authored_locator =
        "Edge.Cuts[" + std::to_string(g.span.start) + ".." + std::to_string(g.span.end) + "]";
  }
  diagnostic.owner = "board";
  diagnostic.layer = "Edge.Cuts";
  return diagnostic;
}

bool is_plain_edge_cuts_item(const kicad::pcb_file::KicadPcbGraphic& g) {
  if (g.stroke_type && *g.stroke_type != "default" && *g.stroke_type != "solid") return false;
  if (g.fill && *g.fill != "none" && *g.fill != "no") return false;
  for (const kicad::pcb_file::PolygonElement& element : g.elements) {
    if (std::holds_alternative<kicad::pcb_file::PolygonArc>(element)) return false;
  }
  if (g.at || g.radius || g.solder_mask_margin || g.net || g.layers || g.border) return false;
  return !g.text && g.unsupported_members.empty();
}

}  // namespace kicad_import::profile
