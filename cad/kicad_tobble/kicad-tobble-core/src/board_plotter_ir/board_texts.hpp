#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/document.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/sexpr/tree.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/board_graphics.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/text_cache.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/text_variables.hpp"

// Free board texts ("gr_text"): their effects, variables, operations, cached outlines and
// knockout, and the pass that plots them under the budget.
namespace kicad {

struct TextEffects {
  std::optional<double> thickness;
  std::vector<std::string> justify;
  std::string color = "#000000";
  std::optional<std::string> face;
  double width = 1.27;
  double height = 1.27;
  double line_spacing = 1;
  bool bold = false;
  bool italic = false;
};

PlotResult<TextEffects> read_text_effects(const sexpr::SexprNode& form);

// The stroke thickness a text is drawn with (millimetres).
double text_stroke_thickness(const TextEffects& effects);

// A board `property` form as its (name, value).
pcb_file::Read<std::pair<std::string, std::string>> read_board_property_pair(
    std::string_view source, const sexpr::ProjectedForm& form);

PlotResult<TextVariableMap> build_board_text_variables(
    const TypedPcbDocument& document, const std::vector<BoardGraphicRecord>& records, bool always,
    const TextVariableMap& base);

PlotResult<TextPlotOp> make_board_text_op(const TextEffects& effects, double x, double y,
                                          std::string text, double angle);

PlotResult<void> attach_board_text_geometry(TextPlotOp& op, const TextEffects& effects,
                                            std::optional<BoardTextCache> cache,
                                            std::uint64_t max_points,
                                            const BoardPlotterLimits& limits, bool knockout);

PlotResult<std::vector<PlottedItem>> plot_board_texts(std::string_view source,
                                                      const std::vector<BoardGraphicRecord>& items,
                                                      BoardPlotterBudget& budget,
                                                      const TextVariableMap& text_variables,
                                                      const BoardPlotterLimits& limits);

}  // namespace kicad
