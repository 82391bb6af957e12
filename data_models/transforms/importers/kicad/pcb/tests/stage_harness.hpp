#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/plotter_entry.hpp"
#include "data_models/transforms/importers/kicad/pcb/profiling.hpp"
#include "data_models/transforms/importers/kicad/pcb/source_facts.hpp"
#include "data_models/transforms/importers/kicad/pcb/stages.hpp"

// Runs the import stages of a board text one by one, for the tests of the later stages. The
// component stage is stood in for by the one result later stages read of it: the board plotter's
// output, made with the plotter limits the import passes.
namespace kicad_import::testing_stages {

// Source facts, construction and connectivity defaults: what the later stages start from.
inline ImportStatus run_first_stages(ImportSession& session) {
  for (auto* stage :
       {&stages::source_context, &stages::construction, &stages::connectivity_defaults}) {
    if (auto status = stage(session); !status) return status;
  }
  return {};
}

// The stand-in component stage.
inline ImportStatus plot_only_components(ImportSession& session, ComponentStageObservation*) {
  auto plot =
      kicad::build_board_plotter_ir(session.source_facts->document, kicad::BoardPlotterLimits{});
  if (!plot) return std::unexpected(KicadImportError::from_source_error(std::move(plot).error()));
  session.source_plot = std::make_shared<const kicad::BoardPlotterIr>(std::move(*plot));
  return {};
}

// The built stages with the stand-in component stage.
inline ImportStages stages_after_stand_in_components() {
  ImportStages stages = builtin_import_stages();
  stages.components = &plot_only_components;
  return stages;
}

struct Staged {
  std::string text;
  std::string project;
  ImportInputs inputs;
  ImportSession session;
  ImportStatus status;

  // Runs stages 0 to 3 (3 stood in); `status` holds the first failure.
  explicit Staged(std::string board, std::optional<std::string> project_text = std::nullopt)
      : text(std::move(board)), project(project_text.value_or("")) {
    inputs.board_text = text;
    if (project_text) inputs.project_text = project;
    session.inputs = &inputs;
    const ImportStages stages = stages_after_stand_in_components();
    status = stages.source_context(session);
    if (status) status = stages.construction(session);
    if (status) status = stages.connectivity_defaults(session);
    if (status) status = stages.components(session, nullptr);
  }

  // Runs one more stage body when everything before succeeded.
  Staged& then(const ImportStage& stage) {
    if (status) status = stage(session);
    return *this;
  }

  std::string error() const { return status ? std::string("ok") : status.error().to_string(); }
  pcb::PcbBoard& board() { return session.board->board; }
  const pcb::UuidV7& layer(std::string_view name) const {
    return *import_hashmap::get_by_str(session.layer_ids_by_name, name);
  }
  const pcb::UuidV7& net(std::string_view name) const {
    return *import_hashmap::get_by_str(session.net_ids_by_name, name);
  }
};

// A four-copper-layer board (F.Cu, In1.Cu, In2.Cu, B.Cu) with the user layers items use, nets GND
// and VCC and an outline, followed by `items`.
inline std::string four_layer_board(std::string_view items, std::string_view setup = "") {
  std::string text =
      "(kicad_pcb (version 20240108) (generator \"pcbnew\") (general (thickness 1.6))\n"
      "(layers (0 \"F.Cu\" signal) (1 \"In1.Cu\" signal) (2 \"In2.Cu\" signal) "
      "(31 \"B.Cu\" signal) (36 \"B.SilkS\" user) (37 \"F.SilkS\" user) (38 \"B.Mask\" user) "
      "(39 \"F.Mask\" user) (40 \"Dwgs.User\" user) (44 \"Edge.Cuts\" user) (49 \"F.Fab\" user))\n"
      "(setup (pad_to_mask_clearance 0.05) ";
  text += setup;
  text +=
      ")\n(net 0 \"\") (net 1 \"GND\") (net 2 \"VCC\")\n"
      "(gr_rect (start 0 0) (end 40 30) (stroke (width 0.1) (type default)) (fill none) "
      "(layer \"Edge.Cuts\"))\n";
  text += items;
  text += ")\n";
  return text;
}

}  // namespace kicad_import::testing_stages
