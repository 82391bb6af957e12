#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/plotter_general.hpp"

#include "cad/kicad_tobble/kicad-tobble-core/pcb/scalars.hpp"

namespace kicad {

pcb::Read<PlotGeneralSettings> read_plot_general_settings(const TypedPcbDocument& document) {
  PlotGeneralSettings settings;
  const std::string_view source = document.source;
  for (const auto& form : document.top_level_forms) {
    if (!form.head) continue;
    if (*form.head == "version") {
      PCB_TRY(version, pcb::form_integer(source, form));
      if (version) settings.version = *version;
    } else if (*form.head == "setup") {
      PCB_TRY(children, pcb::project_child_forms(source, form, document.limits.max_setup_items,
                                                 document.limits));
      PCB_TRY(clearance, pcb::child_finite_number(source, children, "pad_to_mask_clearance"));
      if (clearance) settings.pad_to_mask_clearance = *clearance;
    }
  }
  return settings;
}

}  // namespace kicad
