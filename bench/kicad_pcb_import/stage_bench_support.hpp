#pragma once

// What the import stage benchmarks share: identities for generated boards and running the stages
// that come before the one being measured.

#include <cstdio>
#include <string>

#include "data_models/transforms/importers/kicad/pcb/profiling.hpp"
#include "data_models/transforms/importers/kicad/pcb/stages.hpp"

namespace kicad_import::bench {

// A fixed UUID text for generated item `index` of kind `kind`.
inline std::string uuid(int kind, int index) {
  char text[40];
  std::snprintf(text, sizeof text, "5a0c4b32-%04x-4000-8000-%012x", kind, index);
  return text;
}

// Source facts, construction and connectivity defaults: what every later stage starts from.
inline ImportStatus run_first_stages(ImportSession& session) {
  for (auto* stage :
       {&stages::source_context, &stages::construction, &stages::connectivity_defaults}) {
    if (auto status = stage(session); !status) return status;
  }
  return {};
}

}  // namespace kicad_import::bench
