#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/sexpr/tree.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/board_plotter_ir.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/plotter_ir/point_lists.hpp"

// The render cache of a parsed text form, its installation into a text operation, and
// knockout text (the glyph outlines cut out of a box around the text).
namespace kicad {

struct BoardTextCache {
  std::vector<std::vector<ContourF>> polygons;  // millimetres as written
  std::optional<std::string> text;
  double angle = 0;
};

PlotResult<std::optional<BoardTextCache>> read_text_cache_form(const sexpr::SexprNode& form,
                                                               std::uint64_t max_points,
                                                               std::uint64_t max_cache_polygons,
                                                               std::uint64_t max_cache_contours);

PlotResult<void> install_text_cache(TextPlotOp& op, BoardTextCache cache, bool cache_face_absent,
                                    std::uint64_t max_points, bool knockout_follows);
PlotResult<void> install_footprint_text_cache(TextPlotOp& op, BoardTextCache cache,
                                              bool cache_face_absent, std::uint64_t max_points,
                                              bool knockout_follows, bool footprint_local,
                                              const PlotPlacement& placement);

PlotResult<void> check_text_knockout_budget(const std::vector<PlotPolygon>& polygons,
                                            std::uint64_t max_points,
                                            std::uint64_t max_cache_contours);
PlotResult<void> apply_text_knockout(TextPlotOp& op, std::int64_t margin_nm,
                                     std::uint64_t max_points, std::uint64_t max_cache_contours);

// Same check on millimetre polygons (contours of at least 3 points count).
PlotResult<void> check_text_knockout_budget_mm(const std::vector<std::vector<ContourF>>& polygons,
                                               std::uint64_t max_points,
                                               std::uint64_t max_cache_contours);

// The usability test shared by board and footprint texts.
bool text_cache_usable(const BoardTextCache& cache, std::string_view text, double angle);

}  // namespace kicad
