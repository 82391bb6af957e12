#pragma once

// Small hand-made boards and one run of the components stage over them, shared by the components
// stage tests.

#include <string>
#include <utility>
#include <vector>

#include "data_models/transforms/importers/kicad/pcb/components_stage.hpp"
#include "data_models/transforms/importers/kicad/pcb/stages.hpp"
#include "data_models/transforms/importers/kicad/pcb/tests/stage_harness.hpp"

namespace kicad_import::components_test {

// A two-layer board around the given footprint forms.
inline std::string board_with(const std::string& footprints) {
  return R"((kicad_pcb (version 20240108) (generator "pcbnew")
  (general (thickness 1.6))
  (layers (0 "F.Cu" signal) (31 "B.Cu" signal) (34 "B.Paste" user) (35 "F.Paste" user)
    (36 "B.SilkS" user) (37 "F.SilkS" user) (38 "B.Mask" user) (39 "F.Mask" user)
    (44 "Edge.Cuts" user) (48 "B.Fab" user) (49 "F.Fab" user))
  (setup (pad_to_mask_clearance 0))
  (net 0 "") (net 1 "GND") (net 2 "VCC")
  (gr_rect (start 0 0) (end 40 30) (stroke (width 0.1) (type default)) (fill none)
    (layer "Edge.Cuts"))
)" + footprints +
         ")";
}

inline std::string footprint(const std::string& link, const std::string& layer,
                             const std::string& at, const std::string& body,
                             const std::string& uuid = "") {
  std::string text = "(footprint \"" + link + "\" (layer \"" + layer + "\")";
  if (!uuid.empty()) text += " (uuid \"" + uuid + "\")";
  return text + " (at " + at + ") " + body + ")\n";
}

inline std::string smd(const std::string& number, const std::string& at,
                       const std::string& net = "", const std::string& extra = "") {
  return "(pad \"" + number + "\" smd rect (at " + at +
         ") (size 0.5 0.5) (layers \"F.Cu\" \"F.Paste\" \"F.Mask\")" + net + extra + ")";
}

struct StageRun {
  std::string text;
  ImportInputs inputs;
  ImportSession session;
  ComponentStageObservation observation;
  ImportStatus status;

  explicit StageRun(
      std::string board, bool observed = false,
      ComponentStageObservation::Mode mode = ComponentStageObservation::Mode::TimingsOnly)
      : text(std::move(board)) {
    inputs = ImportInputs{
        .board_text = text, .options = {}, .project_text = std::nullopt, .model_search = nullptr};
    session.inputs = &inputs;
    status = testing_stages::run_first_stages(session);
    if (!status) return;
    observation.mode = mode;
    observation.timing_enabled = true;
    status = stages::components(session, observed ? &observation : nullptr);
  }

  std::string error() const { return status ? "ok" : status.error().to_string(); }
  const pcb::PcbBoard& board() const { return session.board->board; }
  const pcb::PcbFootprintDefinition& definition(std::size_t i = 0) const {
    return (*board().footprints)[i];
  }
  std::vector<std::string> codes() const {
    std::vector<std::string> out;
    for (const auto& diagnostic : session.diagnostics) out.push_back(diagnostic.code);
    return out;
  }
};

}  // namespace kicad_import::components_test
