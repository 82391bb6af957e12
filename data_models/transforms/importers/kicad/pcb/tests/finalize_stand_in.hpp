#pragma once

#include <utility>

#include "data_models/transforms/importers/kicad/pcb/profiling.hpp"

// A stand-in for the last import stage where a test needs whole imports of small boards: it only
// brings the diagnostics into their normal form, which is what the rest of the driver and the
// import cache rely on.
namespace kicad_import::testing_stages {

inline ImportStatus finalize_stand_in(ImportSession& session) {
  auto normal = pcb::normalize_import_diagnostics(std::move(session.diagnostics));
  if (!normal) return std::unexpected(KicadImportError::invalid_input(std::move(normal).error()));
  session.diagnostics = std::move(*normal);
  return {};
}

// The program's stages with the stand-in last stage.
inline ImportStages stages_with_finalize_stand_in() {
  ImportStages stages = builtin_import_stages();
  stages.finalize = &finalize_stand_in;
  return stages;
}

}  // namespace kicad_import::testing_stages
