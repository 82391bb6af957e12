#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/layer_passes.hpp"

#include <algorithm>
#include <optional>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/footprint.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/header.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/plotter_ir/pad_plot.hpp"

namespace kicad {
namespace {

bool is_yes(const pcb_file::TypedTriState& flag) { return flag.has_value() && *flag; }

// The checks and charge that every kept pad or via record makes.
PlotResult<void> charge_layer_record(BoardPlotterBudget& budget,
                                     const std::optional<std::string>& uuid,
                                     const std::vector<std::string>* layers) {
  if (budget.operations_used >= budget.max_operations) {
    return std::unexpected(plot_limit_error(kOperationsLimit));
  }
  if (budget.points_used > budget.max_points) {
    return std::unexpected(plot_limit_error(kPointsLimit));
  }
  std::uint64_t bytes = uuid ? uuid->size() : 0;
  if (layers != nullptr) {
    for (const auto& layer : *layers) {
      if (__builtin_add_overflow(bytes, layer.size(), &bytes)) {
        return std::unexpected(plot_limit_error(kMetadataBytesLimit));
      }
    }
  }
  auto charged = budget.charge_metadata_bytes(bytes);
  if (!charged) return charged;
  budget.operations_used += 1;
  return {};
}

}  // namespace

PlotResult<std::vector<PadLayerSet>> plot_pad_layer_sets(const TypedPcbDocument& document,
                                                         const CopperConnectivityIndex& index,
                                                         const BoardPlotterLimits& limits,
                                                         BoardPlotterBudget& budget) {
  std::vector<pcb_file::TypedFootprint> footprints;
  footprints.reserve(document.footprints.size());
  for (const auto& footprint : document.footprints) {
    auto header = pcb_file::read_footprint_form(document.source, footprint, document.limits);
    if (!header) return std::unexpected(std::move(header).error());
    footprints.push_back(std::move(*header));
  }
  std::vector<PadLayerSet> out;
  if (!family::has(document.selection, family::kPads)) return out;
  // One reading of the header for all pads; its error still surfaces at the first kept pad.
  const auto general = pcb_file::read_pcb_general_settings(document);
  std::uint64_t visited = 0;
  for (const auto& entry : document.pads) {
    auto pad = pcb_file::read_pcb_pad_form_with_net(document, entry);
    if (visited++ >= limits.max_items) {
      return std::unexpected(plot_limit_error(kItemsLimit));
    }
    if (!pad) return std::unexpected(std::move(pad).error());
    if (!is_yes(pad->remove_unused_layers) && pad->kind != "np_thru_hole") continue;
    if (pad->footprint_index >= footprints.size()) {
      return std::unexpected(plot_error_unlocated(
          "Pad owner is absent", source_kind::kMissingFamilies, source_stage::kSemantic));
    }
    if (!general) return std::unexpected(general.error());
    const pcb_file::TypedFootprint& footprint = footprints[pad->footprint_index];
    const double margin = footprint.solder_mask_margin.value_or(general->pad_to_mask_clearance);
    const double rotation_offset = footprint.at_angle ? -*footprint.at_angle : 0.0;
    auto plotted =
        plot_footprint_pad(document.source, pad->span.start, pad->span.end, margin, rotation_offset,
                           FootprintPlotLimits{limits.max_operations, limits.max_points,
                                               limits.max_depth, limits.max_nodes});
    if (!plotted) return std::unexpected(std::move(plotted).error());
    const bool has_copper =
        std::any_of(plotted->shapes.begin(), plotted->shapes.end(), is_pad_shape_op);

    PadLayerSet record;
    record.pad_uuid = pad->uuid;
    record.footprint_index = pad->footprint_index;
    record.source_span_start = pad->span.start;
    record.source_span_end = pad->span.end;
    record.covered_by_hole = pad->kind == "np_thru_hole" && pad->shape == "circle" && pad->drill &&
                             pad->drill->diameter >= std::max(pad->size.x, pad->size.y);
    if (has_copper) {
      std::vector<std::string> kept = pad_kept_layers(index, *pad);
      const bool drop = kept.empty() && (!pad->layers.empty() || is_yes(pad->remove_unused_layers));
      if (!drop) record.layers = retain_copper_layer_names(std::move(kept));
    }
    auto charged =
        charge_layer_record(budget, record.pad_uuid, record.layers ? &*record.layers : nullptr);
    if (!charged) return std::unexpected(charged.error());
    out.push_back(std::move(record));
  }
  return out;
}

PlotResult<std::vector<ViaLayerSet>> plot_via_layer_sets(const TypedPcbDocument& document,
                                                         const CopperConnectivityIndex& index,
                                                         BoardPlotterBudget& budget) {
  std::vector<ViaLayerSet> out;
  if (!family::has(document.selection, family::kVias)) return out;
  for (const auto& form : document.vias) {
    auto via = pcb_file::read_pcb_via_form_with_net(document, form);
    if (!via) return std::unexpected(std::move(via).error());
    const bool candidate = is_yes(via->remove_unused_layers) || is_yes(via->start_end_only) ||
                           via->keep_end_layers.has_value() ||
                           via->zone_layer_connections.has_value();
    if (!candidate) continue;
    ViaLayerSet record;
    record.layers = retain_copper_layer_names(via_kept_layers(index, *via));
    record.via_uuid = via->uuid;
    record.source_span_start = via->span.start;
    record.source_span_end = via->span.end;
    auto charged = charge_layer_record(budget, record.via_uuid, &record.layers);
    if (!charged) return std::unexpected(charged.error());
    out.push_back(std::move(record));
  }
  return out;
}

}  // namespace kicad
