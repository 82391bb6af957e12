#include <algorithm>
#include <set>
#include <utility>

#include "data_models/model_ops/geom/ring_topology/ring_topology.hpp"
#include "data_models/transforms/importers/kicad/pcb/graphics.hpp"
#include "data_models/transforms/importers/kicad/pcb/shared_helpers.hpp"
#include "data_models/transforms/importers/kicad/pcb/units.hpp"

namespace kicad_import::graphics {

namespace {

using kicad::pcb::GraphicKind;
using kicad::pcb::KicadPcbGraphic;
using kicad::pcb::Point2;

bool patterned(const KicadPcbGraphic& graphic) {
  return graphic.stroke_type && *graphic.stroke_type != "default" &&
         *graphic.stroke_type != "solid";
}

pcb::PcbImportDiagnostic cosmetic_polygon_diagnostic(const KicadPcbGraphic& graphic,
                                                     std::string_view source_kind,
                                                     std::string_view owner, std::string_view layer,
                                                     std::string code, std::string message) {
  pcb::PcbImportDiagnostic diagnostic;
  diagnostic.code = std::move(code);
  diagnostic.severity = pcb::PcbImportSeverity::Warning;
  diagnostic.disposition = pcb::PcbImportDisposition::Recovered;
  diagnostic.outcome = pcb::PcbImportOutcome::Omitted;
  diagnostic.source_kind = std::string(source_kind);
  diagnostic.message = std::move(message);
  if (graphic.uuid && !graphic.uuid->empty()) {
    diagnostic.source_uuid = *graphic.uuid;
  } else {
    diagnostic.authored_locator =
        std::string(source_kind) + "@byte:" + std::to_string(graphic.span.start);
  }
  diagnostic.owner = std::string(owner);
  diagnostic.layer = std::string(layer);
  return diagnostic;
}

}  // namespace

pcb::PcbImportDiagnostic graphic_import_diagnostic(const KicadPcbGraphic& graphic,
                                                   std::uint64_t index, std::string_view layer,
                                                   std::string_view code,
                                                   pcb::PcbImportOutcome outcome,
                                                   std::string_view message) {
  pcb::PcbImportDiagnostic diagnostic;
  diagnostic.code = std::string(code);
  diagnostic.severity = pcb::PcbImportSeverity::Warning;
  diagnostic.disposition = pcb::PcbImportDisposition::Recovered;
  diagnostic.outcome = outcome;
  diagnostic.source_kind =
      "kicad.pcb.gr_" + std::string(kind_source_name(graphic.kind).value_or("graphic"));
  diagnostic.message = std::string(message);
  if (graphic.uuid && !graphic.uuid->empty()) {
    diagnostic.source_uuid = *graphic.uuid;
  } else {
    diagnostic.authored_locator = "graphic:" + std::to_string(index);
  }
  diagnostic.owner = "board";
  diagnostic.layer = std::string(layer);
  return diagnostic;
}

std::vector<pcb::PcbImportDiagnostic> copper_graphic_diagnostics(const KicadPcbGraphic& graphic,
                                                                 std::uint64_t index,
                                                                 std::string_view layer) {
  std::vector<pcb::PcbImportDiagnostic> diagnostics;
  if (graphic.locked) {
    diagnostics.push_back(graphic_import_diagnostic(
        graphic, index, layer, "KICAD_COPPER_GRAPHIC_LOCK_OMITTED", pcb::PcbImportOutcome::Omitted,
        "The source copper-graphic lock is editing evidence outside canonical PCB geometry; the "
        "geometry was retained unlocked."));
  }
  if (patterned(graphic)) {
    diagnostics.push_back(graphic_import_diagnostic(
        graphic, index, layer, "KICAD_COPPER_GRAPHIC_PATTERN_MATERIALIZED",
        pcb::PcbImportOutcome::Approximated,
        "The source copper-graphic stroke pattern was materialized as canonical geometry; the "
        "source editing style was not retained."));
  }
  return diagnostics;
}

ImportResult<bool> is_degenerate_cosmetic_polygon(const KicadPcbGraphic& graphic, bool mirror) {
  if (graphic.kind != GraphicKind::Poly) return false;
  auto filled = graphic_fill_from_source(graphic);
  if (!filled) return std::unexpected(std::move(filled).error());
  if (!*filled) return false;
  std::vector<geom::KernelPoint> points;
  points.reserve(graphic.elements.size());
  for (const kicad::pcb::PolygonElement& element : graphic.elements) {
    if (!std::holds_alternative<Point2>(element)) return false;
  }
  for (const kicad::pcb::PolygonElement& element : graphic.elements) {
    const Point2 p = std::get<Point2>(element);
    auto point = mm_point_to_nm(mirror ? -p.x : p.x, p.y);
    if (!point) return std::unexpected(std::move(point).error());
    if (points.empty() || points.back() != *point) points.push_back(*point);
  }
  if (points.size() >= 2 && points.front() == points.back()) points.pop_back();
  if (points.size() < 3) return true;
  const geom::KernelPoint first = points[0];
  return all_points_collinear(std::span(points).subspan(2), first,
                              static_cast<__int128>(points[1].x) - first.x,
                              static_cast<__int128>(points[1].y) - first.y);
}

pcb::PcbImportDiagnostic layer_list_split_diagnostic(const KicadPcbGraphic& graphic, bool footprint,
                                                     std::string_view owner) {
  const std::optional<std::string_view> kind = kind_source_name(graphic.kind);
  const std::string source_kind = std::string(footprint ? "kicad.pcb.fp_" : "kicad.pcb.gr_") +
                                  std::string(kind ? *kind : std::string_view("shape"));
  std::string layers;
  const std::size_t count = graphic.layers ? graphic.layers->size() : 0;
  for (std::size_t i = 0; i < count; ++i) layers += (i ? " " : "") + (*graphic.layers)[i];
  pcb::PcbImportDiagnostic diagnostic = cosmetic_polygon_diagnostic(
      graphic, source_kind, owner, layers, "KICAD_GRAPHIC_LAYER_LIST_SPLIT",
      "Graphic on a layer list was imported as one graphic on each of its " +
          std::to_string(count) + " listed layers.");
  diagnostic.severity = pcb::PcbImportSeverity::Info;
  diagnostic.outcome = pcb::PcbImportOutcome::Retained;
  // Only a list the diagnostic can carry is named; the message keeps the count.
  if (layers.size() > 256) diagnostic.layer.reset();
  return diagnostic;
}

pcb::PcbImportDiagnostic degenerate_cosmetic_polygon_diagnostic(const KicadPcbGraphic& graphic,
                                                                std::string_view source_kind,
                                                                std::string_view owner,
                                                                std::string_view layer) {
  return cosmetic_polygon_diagnostic(
      graphic, source_kind, owner, layer, "KICAD_DEGENERATE_COSMETIC_POLYGON_OMITTED",
      "Degenerate cosmetic polygon was omitted because it has no material area.");
}

pcb::PcbImportDiagnostic degenerate_cosmetic_circle_diagnostic(const KicadPcbGraphic& graphic,
                                                               std::string_view source_kind,
                                                               std::string_view owner,
                                                               std::string_view layer) {
  return cosmetic_polygon_diagnostic(
      graphic, source_kind, owner, layer, "KICAD_DEGENERATE_COSMETIC_CIRCLE_OMITTED",
      "Degenerate cosmetic circle was omitted because its radius is not positive.");
}

bool is_zero_radius_refusal(const KicadImportError& error) {
  return error.kind() == KicadImportError::Kind::InvalidInput &&
         error.text() == "graphic circle radius is not positive";
}

pcb::PcbImportDiagnostic invalid_cosmetic_polygon_diagnostic(const KicadPcbGraphic& graphic,
                                                             std::string_view source_kind,
                                                             std::string_view owner,
                                                             std::string_view layer) {
  return cosmetic_polygon_diagnostic(
      graphic, source_kind, owner, layer, "KICAD_INVALID_COSMETIC_POLYGON_OMITTED",
      "Invalid filled cosmetic polygon was omitted because its boundary self-intersects or "
      "touches.");
}

ImportResult<bool> is_plain_simple_copper_polygon(const KicadPcbGraphic& graphic,
                                                  std::span<const GraphicGeometryItem> items) {
  if (graphic.kind != GraphicKind::Poly || graphic.locked || patterned(graphic)) return false;
  if (graphic.width_present && graphic.width != 0.0) return false;
  if (graphic.layers || graphic.net || graphic.radius || graphic.solder_mask_margin ||
      graphic.border || graphic.text || graphic.at || !graphic.unsupported_members.empty()) {
    return false;
  }
  std::vector<Point2> plain;
  for (const kicad::pcb::PolygonElement& element : graphic.elements) {
    const auto* point = std::get_if<Point2>(&element);
    if (!point) return false;
    plain.push_back(*point);
  }
  if (items.size() != 1) return false;
  const auto* area = std::get_if<geom::GeomArea2D>(&items.front());
  const auto* region = area ? std::get_if<geom::GeomPlanarRegion>(area) : nullptr;
  if (!region || region->holes) return false;
  auto points = mm_points_to_nm(plain);
  if (!points) return std::unexpected(std::move(points).error());
  if (points->size() >= 2 && points->front() == points->back()) points->pop_back();
  if (points->size() < 3) return false;
  std::set<std::pair<std::int64_t, std::int64_t>> distinct;
  for (const geom::KernelPoint& p : *points) {
    if (!distinct.emplace(p.x, p.y).second) return false;
  }
  return geom::ring_topology::validate_simple_polygon(*points).has_value();
}

}  // namespace kicad_import::graphics
