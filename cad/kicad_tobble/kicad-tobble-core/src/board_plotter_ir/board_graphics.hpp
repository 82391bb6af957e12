#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/cursor.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/scalars.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/board_plotter_ir.hpp"

// Board-level graphics: the typed reading the plotter needs of a "gr_" form, and the pass
// that draws patterned lines and arcs as their pieces.
namespace kicad {

// The fields of a top-level graphic form the plotter reads.
struct BoardGraphicRecord {
  pcb::GraphicKind kind = pcb::GraphicKind::Other;
  std::optional<std::string> text;
  std::optional<std::string> layer;
  std::optional<pcb::Point2> at;
  std::optional<pcb::Point2> start;
  std::optional<pcb::Point2> mid;
  std::optional<pcb::Point2> end;
  std::optional<std::string> uuid;
  std::optional<std::string> stroke_type;
  sexpr::ByteSpan span;
};

pcb::Read<BoardGraphicRecord> read_board_graphic_record(std::string_view source,
                                                        const sexpr::ProjectedForm& form,
                                                        const PcbReadLimits& limits);

// True for a text, and for a line or arc whose stroke type word is present and neither
// "default" nor "solid".
bool board_graphic_is_plotted(const BoardGraphicRecord& record);

PlotResult<std::pair<std::int64_t, PlotStrokeType>> read_board_graphic_stroke(
    std::string_view source, std::uint64_t start, std::uint64_t end,
    const BoardPlotterLimits& limits);

PlotResult<std::vector<PlottedItem>> plot_board_graphics(std::string_view source,
                                                         std::vector<BoardGraphicRecord> records,
                                                         BoardPlotterBudget& budget,
                                                         const BoardPlotterLimits& limits);

}  // namespace kicad
