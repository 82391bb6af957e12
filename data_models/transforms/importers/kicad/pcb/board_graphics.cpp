#include "data_models/transforms/importers/kicad/pcb/board_graphics.hpp"

#include <utility>

#include "cad/kicad_tobble/kicad-tobble-core/source_error.hpp"
#include "data_models/model_ops/geom/semantic/validate_geometry.hpp"
#include "data_models/model_ops/pcb/authoring/board_items.hpp"
#include "data_models/transforms/importers/kicad/pcb/graphics.hpp"
#include "data_models/transforms/importers/kicad/pcb/zone_evidence.hpp"

namespace kicad_import::pad_import {

namespace {

using kicad::pcb::GraphicKind;
using kicad::pcb::KicadPcbGraphic;

std::unexpected<KicadImportError> refused(std::string_view text) {
  return std::unexpected(
      KicadImportError::authoring(pcb::authoring::BoardAuthoringError::refused(text)));
}

class BoardGraphics {
 public:
  BoardGraphics(pcb::authoring::PcbBoardBuilder& board,
                std::span<const kicad::BoardGraphicPlot> plotted,
                const import_hashmap::TextKeyedMap<pcb::UuidV7>& layers, const NetMaps& nets)
      : board_(board), plotted_(plotted), layers_(layers), nets_(nets) {}

  ImportStatus graphic(const KicadPcbGraphic& g, std::uint64_t index);
  ImportStatus single_layer_graphic(const KicadPcbGraphic& g, std::uint64_t index);
  std::uint64_t count() const { return count_; }
  std::vector<pcb::PcbImportDiagnostic>& diagnostics() { return diagnostics_; }

 private:
  const pcb::PcbLayerDefinition* layer_definition(const pcb::UuidV7& id) const {
    for (const pcb::PcbLayerDefinition& layer : *board_.board.construction.layer_registry) {
      if (layer.id == id) return &layer;
    }
    return nullptr;
  }
  ImportStatus piece(graphics::GraphicGeometryItem piece, bool copper, const pcb::UuidV7& layer,
                     const std::optional<pcb::UuidV7>& net,
                     const graphics::GraphicSourceMaps& evidence);

  pcb::authoring::PcbBoardBuilder& board_;
  std::span<const kicad::BoardGraphicPlot> plotted_;
  const import_hashmap::TextKeyedMap<pcb::UuidV7>& layers_;
  const NetMaps& nets_;
  std::vector<pcb::PcbImportDiagnostic> diagnostics_;
  std::uint64_t count_ = 0;
};

ImportStatus BoardGraphics::graphic(const KicadPcbGraphic& g, std::uint64_t index) {
  if (g.kind == GraphicKind::Text || g.kind == GraphicKind::TextBox) return {};
  if (!g.layers) return single_layer_graphic(g, index);
  auto copies = graphics::graphic_per_listed_layer(g, [&](std::string_view name) {
    return import_hashmap::get_by_string(layers_, std::string(name)) != nullptr;
  });
  if (!copies) return std::unexpected(std::move(copies).error());
  diagnostics_.push_back(graphics::layer_list_split_diagnostic(g, false, "board"));
  for (const KicadPcbGraphic& copy : *copies) TARN_TRY_STATUS(single_layer_graphic(copy, index));
  return {};
}

ImportStatus BoardGraphics::single_layer_graphic(const KicadPcbGraphic& g, std::uint64_t index) {
  if (g.layer == "Edge.Cuts") return {};
  if (!g.layer) return std::unexpected(KicadImportError::invalid_input("graphic layer is absent"));
  const std::string& layer_name = *g.layer;
  const bool copper = layer_name.size() >= 3 && layer_name.ends_with(".Cu");
  if (!copper) {
    auto degenerate = graphics::is_degenerate_cosmetic_polygon(g, false);
    if (!degenerate) return std::unexpected(std::move(degenerate).error());
    if (*degenerate) {
      diagnostics_.push_back(graphics::degenerate_cosmetic_polygon_diagnostic(
          g, "kicad.pcb.gr_poly", "board", layer_name));
      return {};
    }
  }
  std::optional<pcb::UuidV7> net;
  if (g.net && (g.net->code || g.net->name)) {
    auto resolved = resolve_item_net(*g.net, nets_);
    if (!resolved) return std::unexpected(std::move(resolved).error());
    net = *resolved;
    if (net && !copper) {
      return std::unexpected(KicadImportError::net_assigned_non_copper_graphic());
    }
  }
  const pcb::UuidV7* layer = import_hashmap::get_by_string(layers_, layer_name);
  if (!layer) {
    return std::unexpected(KicadImportError::invalid_input(
        "graphic layer " + debug_quoted(layer_name) + " is not registered"));
  }
  auto plotted = graphics::patterned_graphic_plot_record(g, plotted_);
  if (!plotted) return std::unexpected(std::move(plotted).error());
  const bool plain = !copper && graphics::is_plain_graphic(g);
  auto pieces = graphics::graphic_kind_geometry(g, false, *plotted, plain);
  if (!pieces) {
    if (!copper && g.kind == GraphicKind::Poly) {
      auto filled = graphics::graphic_fill_from_source(g);
      if (!filled) return std::unexpected(std::move(filled).error());
      if (*filled && graphics::is_polygon_boundary_refusal(pieces.error())) {
        diagnostics_.push_back(graphics::invalid_cosmetic_polygon_diagnostic(g, "kicad.pcb.gr_poly",
                                                                             "board", layer_name));
        return {};
      }
    }
    return std::unexpected(KicadImportError::located(
        "board graphic " + std::to_string(index) + " " + std::string(graphics::kind_name(g.kind)) +
            ", UUID " + debug_optional(g.uuid) + ", layer " + debug_optional(g.layer),
        std::move(pieces).error()));
  }
  graphics::GraphicSourceMaps evidence;
  if (copper) {
    for (pcb::PcbImportDiagnostic& d : graphics::copper_graphic_diagnostics(g, index, layer_name)) {
      diagnostics_.push_back(std::move(d));
    }
  } else if (!plain) {
    auto maps = graphics::import_graphic(g, *pieces, index, std::nullopt,
                                         graphics::GraphicOwner::Board, false);
    if (!maps) return std::unexpected(std::move(maps).error());
    evidence = std::move(*maps);
  }
  for (graphics::GraphicGeometryItem& item : *pieces) {
    TARN_TRY_STATUS(piece(std::move(item), copper, *layer, net, evidence));
  }
  return {};
}

ImportStatus BoardGraphics::piece(graphics::GraphicGeometryItem piece, bool copper,
                                  const pcb::UuidV7& layer, const std::optional<pcb::UuidV7>& net,
                                  const graphics::GraphicSourceMaps& evidence) {
  pcb::PcbBoard& board = board_.board;
  if (auto* area = std::get_if<geom::GeomArea2D>(&piece)) {
    auto added = copper ? pcb::authoring::add_copper_region(
                              board_, {.layer = layer, .net = net, .area = std::move(*area)})
                        : pcb::authoring::add_board_graphic_area(
                              board_, {.layer = layer,
                                       .area = std::move(*area),
                                       .metadata = evidence.metadata,
                                       .native_ctx = evidence.native_ctx,
                                       .passthrough = evidence.passthrough});
    if (!added) return std::unexpected(KicadImportError::authoring(std::move(added).error()));
  } else if (auto* path = std::get_if<geom::GeomSweptPath2D>(&piece)) {
    if (copper) {
      auto added = pcb::authoring::add_copper_path(
          board_,
          {.layer = layer, .net = net, .path = std::move(path->path), .width_nm = path->width});
      if (!added) return std::unexpected(KicadImportError::authoring(std::move(added).error()));
    } else {
      const pcb::PcbLayerDefinition* definition = layer_definition(layer);
      if (!definition) return refused("graphic layer does not resolve on this board");
      auto checked = pcb::authoring::validate_graphic_swept_path(
          std::move(*path), pcb::authoring::is_copper_layer_key(definition->layer_key.text()));
      if (!checked) return std::unexpected(KicadImportError::authoring(std::move(checked).error()));
      if (!board.graphics) board.graphics.emplace();
      board.graphics->push_back(pcb::PcbBoardGraphicSweptPath{.geom = std::move(*checked),
                                                              .id = board_.allocator().next(),
                                                              .layer_ref = layer,
                                                              .metadata = evidence.metadata,
                                                              .native_ctx = evidence.native_ctx,
                                                              .owner_type = "board",
                                                              .passthrough = evidence.passthrough});
    }
  } else {
    const graphics::ArcPiece& arc = std::get<graphics::ArcPiece>(piece);
    const pcb::PcbLayerDefinition* definition = layer_definition(layer);
    if (!definition) return refused("graphic layer does not resolve on this board");
    if (arc.width_nm < 0) return refused("graphic arc stroke width must not be negative");
    if (arc.width_nm == 0 && pcb::authoring::is_copper_layer_key(definition->layer_key.text())) {
      return refused("graphic arc stroke width must be positive on copper layers");
    }
    if (!geom::semantic::validate_geometry(geom::GeomValue(arc.arc))) {
      return refused("invalid graphic arc");
    }
    if (!board.graphics) board.graphics.emplace();
    board.graphics->push_back(pcb::PcbBoardGraphicArc{.geom = arc.arc,
                                                      .id = board_.allocator().next(),
                                                      .layer_ref = layer,
                                                      .line_width_nm = arc.width_nm,
                                                      .metadata = evidence.metadata,
                                                      .native_ctx = evidence.native_ctx,
                                                      .owner_type = "board",
                                                      .passthrough = evidence.passthrough});
  }
  ++count_;
  return {};
}

}  // namespace

ImportResult<std::uint64_t> import_board_graphics(
    pcb::authoring::PcbBoardBuilder& board, const kicad::TypedPcbDocument& document,
    std::span<const kicad::BoardGraphicPlot> plotted,
    const import_hashmap::TextKeyedMap<pcb::UuidV7>& layers, const NetMaps& nets,
    std::vector<pcb::PcbImportDiagnostic>& diagnostics) {
  BoardGraphics stage(board, plotted, layers, nets);
  if (kicad::family::has(document.selection, kicad::family::kGraphics)) {
    for (std::size_t i = 0; i < document.graphics.size(); ++i) {
      auto graphic =
          kicad::pcb::read_pcb_graphic_form(document.source, document.graphics[i], document.limits);
      if (!graphic) {
        return std::unexpected(KicadImportError::from_source_error(std::move(graphic).error()));
      }
      TARN_TRY_STATUS(stage.graphic(*graphic, i));
    }
  }
  for (pcb::PcbImportDiagnostic& d : stage.diagnostics()) diagnostics.push_back(std::move(d));
  return stage.count();
}

}  // namespace kicad_import::pad_import
