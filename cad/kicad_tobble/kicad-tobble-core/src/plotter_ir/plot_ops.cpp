#include "cad/kicad_tobble/kicad-tobble-core/src/plotter_ir/plot_ops.hpp"

namespace kicad {

bool is_pad_shape_op(const FootprintPlotOp& op) {
  return std::holds_alternative<plot_op::CirclePad>(op) ||
         std::holds_alternative<plot_op::OvalPad>(op) ||
         std::holds_alternative<plot_op::RectPad>(op) ||
         std::holds_alternative<plot_op::RoundRectPad>(op) ||
         std::holds_alternative<plot_op::PolygonPad>(op) ||
         std::holds_alternative<plot_op::TrapezoidPad>(op);
}

}  // namespace kicad
