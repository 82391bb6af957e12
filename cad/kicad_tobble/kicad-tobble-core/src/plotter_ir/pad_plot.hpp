#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/sexpr/tree.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/plotter_ir/plot_ops.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/plotter_ir/plot_units.hpp"

// A KiCad pad form as plotting operations in its footprint's frame: at most one copper shape
// and at most one hole.
namespace kicad {

inline constexpr std::string_view kFootprintOperationLimitMessage =
    "Footprint plotter operation exceeds configured limits";
inline constexpr std::string_view kFootprintPointLimitMessage =
    "Footprint plotter geometry exceeds max_points";

// The defaults are what the board plotter's pad pass passes under its default limits.
struct FootprintPlotLimits {
  std::uint64_t max_operations = 100'000;
  std::uint64_t max_points = 1'000'000;
  std::uint64_t max_depth = 128;
  std::uint64_t max_nodes = 1'000'000;
};

// The pad as the shape builders see it (nanometres, degrees).
struct PadGeometry {
  std::string pad_type;
  std::vector<std::string> layers;
  std::int64_t x = 0;
  std::int64_t y = 0;
  double angle = 0;
  std::int64_t size_x = 0;
  std::int64_t size_y = 0;
  std::int64_t solder_mask_margin = 0;
};

// The "drill" sub-form of a pad, millimetres.
struct PadDrill {
  std::optional<double> diameter;
  std::optional<double> width;
  std::optional<double> height;
  double offset_x = 0;
  double offset_y = 0;
  bool oval = false;
};

struct PadPlotOps {
  std::vector<FootprintPlotOp> shapes;
  std::vector<FootprintPlotOp> holes;
};

PlotResult<PadDrill> read_pad_drill(const sexpr::SexprNode& pad, const SourceLocation& at);
PlotResult<std::optional<double>> read_drill_height(const sexpr::SexprNode& drill,
                                                    const SourceLocation& at);
PlotResult<std::optional<FootprintPlotOp>> plot_pad_drill(const PadGeometry& hole,
                                                          const PadDrill& drill);
FootprintPlotOp make_pad_hole_op(const PadGeometry& hole, std::int64_t x, std::int64_t y,
                                 std::int64_t diameter, std::string_view hole_kind);

bool npth_hole_covers_pad(std::string_view pad_type, std::string_view shape, bool drill_present,
                          double drill_diameter, double size_x, double size_y);
PlotResult<std::pair<std::int64_t, std::int64_t>> rotate_vector_nm(std::int64_t x, std::int64_t y,
                                                                   double angle);
PlotResult<void> push_op_within_limit(std::vector<FootprintPlotOp>& ops, FootprintPlotOp op,
                                      std::uint64_t limit);
PlotResult<FootprintPlotOp> plot_roundrect_pad(const sexpr::SexprNode& pad,
                                               const PadGeometry& shape, std::uint64_t max_points);
PlotResult<FootprintPlotOp> plot_custom_pad(const sexpr::SexprNode& pad, const PadGeometry& shape,
                                            std::uint64_t max_points);

// The pad form at [first, last) of the source; the angle gets `rotation_offset` added.
PlotResult<PadPlotOps> plot_footprint_pad(std::string_view source, std::uint64_t first,
                                          std::uint64_t last, double default_solder_mask_margin,
                                          double rotation_offset,
                                          const FootprintPlotLimits& limits);

}  // namespace kicad
