#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/document.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/footprint.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/footprint_text.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/footprint_items.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/text_variables.hpp"

// The footprint pass: one entry per footprint with its placement, identity texts and its
// drawn fields and free texts.
namespace kicad {

using FootprintTextRecord = pcb_file::TypedFootprintText;

struct CollectedFootprint {
  pcb_file::TypedFootprint footprint;
  std::vector<FootprintTextRecord> properties;
  std::vector<FootprintTextRecord> texts;
  // Declaration start to (kind word, index among the children of that kind).
  std::map<std::uint64_t, std::pair<std::string, std::uint64_t>> declaration_index;
};

struct FootprintPassContext {
  std::string_view source;
  const TypedPcbDocument* document = nullptr;
  BoardPlotterLimits limits;
};

struct FootprintPlotContext {
  std::string_view source;
  const CollectedFootprint* footprint = nullptr;
  const TextVariableMap* variables = nullptr;
  std::int64_t x_nm = 0;
  std::int64_t y_nm = 0;
  double rotation_deg = 0;
  BoardPlotterLimits limits;
};

PlotResult<std::vector<CollectedFootprint>> collect_footprint_sources(
    const TypedPcbDocument& document, const BoardPlotterLimits& limits,
    std::vector<KicadSourceError>& issues);

PlotResult<FootprintPlotEntry> plot_footprint(const FootprintPassContext& context,
                                              const CollectedFootprint& footprint,
                                              BoardPlotterBudget& budget);

PlotResult<std::vector<PlottedItem>> plot_footprints(const FootprintPassContext& context,
                                                     BoardPlotterBudget& budget,
                                                     std::vector<KicadSourceError>& issues);

std::string_view footprint_text_source_role(std::string_view name, bool from_property);

PlotResult<void> build_footprint_text_geometry(TextPlotOp& op, const FootprintTextRecord& record,
                                               bool knockout, const FootprintPlotContext& context,
                                               const BoardPlotterBudget& budget);

PlotResult<void> emit_footprint_text_item(const FootprintIdentity& footprint,
                                          const FootprintTextSource& source, TextPlotOp op,
                                          BoardPlotterBudget& budget,
                                          std::vector<FootprintPlotItem>& items);

PlotResult<void> plot_footprint_fields(const CollectedFootprint& footprint,
                                       const FootprintPlotContext& context,
                                       BoardPlotterBudget& budget,
                                       std::vector<FootprintPlotItem>& items);
PlotResult<void> plot_footprint_texts(const CollectedFootprint& footprint,
                                      const FootprintPlotContext& context,
                                      BoardPlotterBudget& budget,
                                      std::vector<FootprintPlotItem>& items);

}  // namespace kicad
