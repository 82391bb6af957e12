#pragma once

#include "data_models/transforms/importers/kicad/pcb/profiling.hpp"

// The bodies of the import stages as the driver runs them.
namespace kicad_import::stages {

// Stage 0: the source facts and the retention policy they set.
ImportStatus source_context(ImportSession& session);
// Stage 1: the board under authoring around its construction, with the layer receipts.
ImportStatus construction(ImportSession& session);
// Stage 2: nets, net classes and the solder mask rule.
ImportStatus connectivity_defaults(ImportSession& session);
// Stage 3: footprint definitions with their pads and graphics, and the components placing them.
ImportStatus components(ImportSession& session, ComponentStageObservation* observation);
// Stage 4: routes, then vias.
ImportStatus routing(ImportSession& session);
// Stage 5: zones with their cached fills, and keepouts.
ImportStatus zones(ImportSession& session);
// Stage 6: board graphics, board text, dimensions and zone artwork.
ImportStatus artwork(ImportSession& session);
// Stage 7: the land-presence requests of the pads whose lands the source decides per layer.
ImportStatus remaining_relationships(ImportSession& session);
// Stage 8: the board centroid, land presence, the selected zone fills and the diagnostics.
ImportStatus finalize(ImportSession& session);

}  // namespace kicad_import::stages
