#include "data_models/transforms/importers/kicad/pcb/routes.hpp"

#include <cmath>
#include <utility>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/track.hpp"
#include "data_models/model_ops/pcb/authoring/board_items.hpp"
#include "data_models/transforms/importers/kicad/pcb/route_layers.hpp"
#include "data_models/transforms/importers/kicad/pcb/three_point_arc.hpp"
#include "data_models/transforms/importers/kicad/pcb/units.hpp"

namespace kicad_import {

namespace {

using pcb::authoring::PcbBoardBuilder;

// The mask policy of a route that names a solder-mask layer: a manual expansion of its own margin,
// else the board's.
ImportResult<std::optional<pcb::PcbPrimitiveMaskPastePolicy>> mask_policy(
    const ResolvedRouteLayer& layer, const kicad::pcb_file::KicadPcbSegment& route,
    double board_margin_mm) {
  if (!layer.mask_layer) return std::optional<pcb::PcbPrimitiveMaskPastePolicy>();
  auto margin = mm_to_nm(route.solder_mask_margin.value_or(board_margin_mm));
  if (!margin) return std::unexpected(std::move(margin).error());
  return pcb::PcbPrimitiveMaskPastePolicy{.soldermask =
                                              pcb::PcbManualMaskExpansion{.expansion_nm = *margin}};
}

pcb::PcbImportDiagnostic point_route_diagnostic(const RouteIdentity& route, bool source_equal) {
  pcb::PcbImportDiagnostic d = route_lock_omitted_diagnostic(route);
  d.code = "KICAD_POINT_ROUTE_RETAINED_AS_COPPER";
  d.outcome = pcb::PcbImportOutcome::Retained;
  d.message = source_equal
                  ? "Zero-length round-capped route was retained as a copper disk on its actual "
                    "layer and net."
                  : "Route endpoints coincide at canonical integer precision; its round-cap "
                    "copper was retained as a disk on the actual layer and net.";
  return d;
}

// The lock and margin notes of a retained route.
void retained_notes(const RouteIdentity& route, const kicad::pcb_file::KicadPcbSegment& form,
                    const ResolvedRouteLayer& layer, std::vector<pcb::PcbImportDiagnostic>& out) {
  if (!layer.mask_layer && form.solder_mask_margin) {
    out.push_back(route_mask_margin_omitted_diagnostic(route));
  }
  if (form.locked) out.push_back(route_lock_omitted_diagnostic(route));
}

struct RouteContext {
  PcbBoardBuilder& board;
  const kicad::TypedPcbDocument& document;
  const import_hashmap::TextKeyedMap<pcb::UuidV7>& layers;
  const NetMaps& nets;
  double board_margin_mm = 0;
  RouteImport& result;
};

ImportStatus import_segment(RouteContext& c, const kicad::ProjectedForm& form, std::uint64_t i) {
  auto read = kicad::pcb_file::read_pcb_segment_form(c.document.source, form, c.document.limits);
  if (!read) return std::unexpected(KicadImportError::from_source_error(std::move(read).error()));
  kicad::pcb_file::KicadPcbSegment& segment = *read;
  segment.net = kicad::resolve_pcb_net_ref(c.document.net_table, segment.net);
  const RouteIdentity route{"segment", &segment.uuid, i, &segment.layer};
  auto layer = resolve_route_layers(segment.layer, segment.layers, c.layers);
  if (!layer) {
    c.result.diagnostics.push_back(route_layer_omitted_diagnostic(route, std::move(layer).error()));
    return {};
  }
  auto start = mm_point_to_nm(segment.start);
  if (!start) return std::unexpected(std::move(start).error());
  auto end = mm_point_to_nm(segment.end);
  if (!end) return std::unexpected(std::move(end).error());
  if (!segment.width) return std::unexpected(route_width_absent_error());
  if (!std::isfinite(*segment.width) || !(*segment.width > 0)) {
    return std::unexpected(
        KicadImportError::invalid_input("route width must be finite and positive"));
  }
  auto width = mm_to_nm(*segment.width);
  if (!width) return std::unexpected(std::move(width).error());
  auto net = resolve_item_net(segment.net, c.nets);
  if (!net) return std::unexpected(std::move(net).error());
  auto policy = mask_policy(*layer, segment, c.board_margin_mm);
  if (!policy) return std::unexpected(std::move(policy).error());
  if (*width == 0) {
    c.result.diagnostics.push_back(route_geometry_omitted_diagnostic(route));
    return {};
  }
  if (*start == *end) {
    auto radius = mm_to_nm(*segment.width / 2.0);
    if (!radius) return std::unexpected(std::move(radius).error());
    if (*radius == 0) {
      c.result.diagnostics.push_back(route_geometry_omitted_diagnostic(route));
      return {};
    }
    auto added = pcb::authoring::add_copper_region(
        c.board, {.layer = layer->layer_ref,
                  .net = *net,
                  .area = geom::GeomDisk2D{.center = {start->x, start->y}, .radius = *radius},
                  .mask_paste_policy = std::move(*policy)});
    if (!added) return std::unexpected(KicadImportError::authoring(std::move(added).error()));
    const bool source_equal = segment.start.x == segment.end.x && segment.start.y == segment.end.y;
    c.result.diagnostics.push_back(point_route_diagnostic(route, source_equal));
  } else {
    auto added = pcb::authoring::add_copper_path(
        c.board, {.layer = layer->layer_ref,
                  .net = *net,
                  .path = {.points = {*start, *end}, .segs = {geom::GeomPathSegmentLine{}}},
                  .width_nm = *width,
                  .mask_paste_policy = std::move(*policy)});
    if (!added) return std::unexpected(KicadImportError::authoring(std::move(added).error()));
  }
  ++c.result.retained;
  retained_notes(route, segment, *layer, c.result.diagnostics);
  return {};
}

ImportStatus import_arc(RouteContext& c, const kicad::ProjectedForm& form, std::uint64_t i) {
  auto read = kicad::pcb_file::read_pcb_arc_track_form(c.document.source, form, c.document.limits);
  if (!read) return std::unexpected(KicadImportError::from_source_error(std::move(read).error()));
  kicad::pcb_file::KicadPcbArcTrack& arc = *read;
  arc.net = kicad::resolve_pcb_net_ref(c.document.net_table, arc.net);
  const RouteIdentity route{"arc", &arc.uuid, i, &arc.layer};
  auto layer = resolve_route_layers(arc.layer, arc.layers, c.layers);
  if (!layer) {
    c.result.diagnostics.push_back(route_layer_omitted_diagnostic(route, std::move(layer).error()));
    return {};
  }
  auto geometry = routed_arc_from_three_points(arc.start, arc.mid, arc.end);
  if (!geometry) return std::unexpected(std::move(geometry).error());
  if (!arc.width) return std::unexpected(route_width_absent_error());
  auto width = mm_to_nm(*arc.width);
  if (!width) return std::unexpected(std::move(width).error());
  auto net = resolve_item_net(arc.net, c.nets);
  if (!net) return std::unexpected(std::move(net).error());
  auto policy = mask_policy(*layer, arc, c.board_margin_mm);
  if (!policy) return std::unexpected(std::move(policy).error());
  auto added = pcb::authoring::add_copper_arc(c.board, {.layer = layer->layer_ref,
                                                        .net = *net,
                                                        .arc = *geometry,
                                                        .width_nm = *width,
                                                        .mask_paste_policy = std::move(*policy)});
  if (!added) return std::unexpected(KicadImportError::authoring(std::move(added).error()));
  ++c.result.retained;
  retained_notes(route, arc, *layer, c.result.diagnostics);
  return {};
}

}  // namespace

KicadImportError route_width_absent_error() {
  return KicadImportError::invalid_input("route width is absent");
}

ImportResult<RouteImport> import_routes(PcbBoardBuilder& board,
                                        const pad_import::SourceFacts& facts,
                                        const import_hashmap::TextKeyedMap<pcb::UuidV7>& layers,
                                        const NetMaps& nets) {
  RouteImport result;
  RouteContext context{board, facts.document, layers, nets, facts.general.pad_to_mask_clearance,
                       result};
  const kicad::TypedPcbDocument& document = facts.document;
  for (std::size_t i = 0; i < document.segments.size(); ++i) {
    TARN_TRY_STATUS(import_segment(context, document.segments[i], i));
  }
  for (std::size_t i = 0; i < document.arcs.size(); ++i) {
    TARN_TRY_STATUS(import_arc(context, document.arcs[i], i));
  }
  return result;
}

}  // namespace kicad_import
