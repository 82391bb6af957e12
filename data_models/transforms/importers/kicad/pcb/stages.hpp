#pragma once

#include "data_models/transforms/importers/kicad/pcb/profiling.hpp"

// The bodies of import stages 0 to 2 as the driver runs them.
namespace kicad_import::stages {

// Stage 0: the source facts and the retention policy they set.
ImportStatus source_context(ImportSession& session);
// Stage 1: the board under authoring around its construction, with the layer receipts.
ImportStatus construction(ImportSession& session);
// Stage 2: nets, net classes and the solder mask rule.
ImportStatus connectivity_defaults(ImportSession& session);
// Stage 4: routes, then vias.
ImportStatus routing(ImportSession& session);

}  // namespace kicad_import::stages
