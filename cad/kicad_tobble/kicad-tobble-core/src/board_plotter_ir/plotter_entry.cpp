#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/plotter_entry.hpp"

#include "cad/kicad_tobble/kicad-tobble-core/pcb/document_services.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/header.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/pad.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/board_graphics.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/board_texts.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/copper_connectivity.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/footprint_pass.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/layer_passes.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/plotter_read_limits.hpp"

namespace kicad {
namespace {

// Step 5: the pads' custom primitives against the decoded-input limits.
PlotResult<void> check_decoded_input(const TypedPcbDocument& document,
                                     const BoardPlotterLimits& limits) {
  std::uint64_t points = 0;
  std::uint64_t polygons = 0;
  for (const auto& entry : document.pads) {
    auto pad = pcb_file::read_pcb_pad_form_with_net(document, entry);
    if (!pad) return std::unexpected(std::move(pad).error());
    bool points_over = false;
    bool polygons_over = false;
    for (const auto& primitive : pad->custom.primitives) {
      if (__builtin_add_overflow(points, primitive.geometry.points.size(), &points)) {
        points_over = true;
      }
      if (primitive.head == "gr_poly" && __builtin_add_overflow(polygons, 1, &polygons)) {
        polygons_over = true;
      }
    }
    if (points_over || points > limits.max_input_points) {
      return std::unexpected(plot_limit_error(kInputPointsLimit));
    }
    if (polygons_over || polygons > limits.max_input_polygons) {
      return std::unexpected(plot_limit_error(kInputPolygonsLimit));
    }
  }
  return {};
}

}  // namespace

PlotResult<BoardPlotterIr> build_board_plotter_ir(const TypedPcbDocument& document,
                                                  const BoardPlotterLimits& limits) {
  if ((document.selection & kPlotterRequiredFamilies) != kPlotterRequiredFamilies) {
    return std::unexpected(
        plot_error_unlocated("Import facts require their selected source families",
                             source_kind::kInvalidValue, source_stage::kSemantic));
  }
  if (document.source.size() > limits.max_source_bytes) {
    return std::unexpected(plot_limit_error(kSourceBytesLimit));
  }
  const TypedPcbDocument working =
      pcb_file::narrow_pcb_document(document, derive_plotter_read_limits(limits));

  const PcbFamilyCounts& counts = working.counts;
  const std::uint64_t checked_counts[] = {
      counts.footprints,
      counts.graphics,
      counts.pads,
      counts.vias,
      counts.segments,
      counts.arcs,
      counts.footprint_properties,
      counts.footprint_texts,
      counts.zones,
  };
  for (const std::uint64_t count : checked_counts) {
    if (count > limits.max_items) return std::unexpected(plot_limit_error(kItemsLimit));
  }
  if (working.top_level_forms.size() > limits.max_nodes) {
    return std::unexpected(plot_limit_error(kNodesLimit));
  }

  if (family::has(working.selection, family::kPads)) {
    auto decoded = check_decoded_input(working, limits);
    if (!decoded) return std::unexpected(decoded.error());
  }
  auto general = pcb_file::read_pcb_general_settings(working);
  if (!general) return std::unexpected(std::move(general).error());
  if (!plot_integer_in_range(general->version)) {
    return std::unexpected(plot_error("Document version exceeds JavaScript safe-integer range",
                                      source_kind::kInvalidValue));
  }

  BoardPlotterBudget budget = BoardPlotterBudget::from_limits(limits);
  auto index = build_copper_connectivity_index(working);
  if (!index) return std::unexpected(std::move(index).error());

  BoardPlotterIr ir;
  auto pads = plot_pad_layer_sets(working, *index, limits, budget);
  if (!pads) return std::unexpected(std::move(pads).error());
  ir.pad_layer_sets = std::move(*pads);
  auto vias = plot_via_layer_sets(working, *index, budget);
  if (!vias) return std::unexpected(std::move(vias).error());
  ir.via_layer_sets = std::move(*vias);

  std::vector<BoardGraphicRecord> kept;
  if (family::has(working.selection, family::kGraphics)) {
    std::uint64_t read = 0;
    for (const auto& form : working.graphics) {
      auto record = pcb_file::read_pcb_graphic_form(working.source, form, working.limits);
      if (read++ >= limits.max_items) return std::unexpected(plot_limit_error(kItemsLimit));
      if (!record) return std::unexpected(std::move(record).error());
      if (board_graphic_is_plotted(*record)) kept.push_back(std::move(*record));
    }
  }

  auto variables = build_board_text_variables(working, kept, false, TextVariableMap{});
  if (!variables) return std::unexpected(std::move(variables).error());
  auto texts = plot_board_texts(working.source, kept, budget, *variables, limits);
  if (!texts) return std::unexpected(std::move(texts).error());
  for (auto& item : *texts) {
    if (auto* text = std::get_if<std::optional<BoardTextPlot>>(&item.value); text && *text) {
      ir.board_texts.push_back(std::move(**text));
    }
  }

  std::vector<BoardGraphicRecord> lines_and_arcs;
  for (auto& record : kept) {
    if (record.kind != pcb_file::GraphicKind::Text) lines_and_arcs.push_back(std::move(record));
  }
  auto graphics = plot_board_graphics(working.source, std::move(lines_and_arcs), budget, limits);
  if (!graphics) return std::unexpected(std::move(graphics).error());
  for (auto& item : *graphics) {
    if (auto* graphic = std::get_if<std::optional<BoardGraphicPlot>>(&item.value);
        graphic && *graphic) {
      ir.board_graphics.push_back(std::move(**graphic));
    }
  }

  const FootprintPassContext context{working.source, &working, limits};
  auto footprints = plot_footprints(context, budget, ir.issues);
  if (!footprints) return std::unexpected(std::move(footprints).error());
  ir.footprints = std::move(*footprints);

  ir.source_text = document.source;
  return ir;
}

}  // namespace kicad
