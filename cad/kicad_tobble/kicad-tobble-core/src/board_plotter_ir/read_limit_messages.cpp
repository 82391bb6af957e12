#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/read_limit_messages.hpp"

#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/plotter_budget.hpp"

namespace kicad {

KicadSourceError reword_read_limit_error(KicadSourceError error) {
  const std::string_view message = error.message;
  if (message.find("max_zone_polygons") != std::string_view::npos) {
    return plot_limit_error(kInputPolygonsLimit);
  }
  if (message.find("max_zone_points") != std::string_view::npos ||
      message.find("max_graphic_points") != std::string_view::npos) {
    return plot_limit_error(kInputPointsLimit);
  }
  return error;
}

}  // namespace kicad
