#pragma once

#include <span>
#include <string>
#include <vector>

#include "data_models/model_ops/pcb/authoring/context.hpp"
#include "data_models/model_ops/pcb/authoring/land_presence.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_error.hpp"
#include "data_models/transforms/importers/kicad/pcb/zones.hpp"
#include "data_models/transforms/importers/pcb_support/import_diagnostics.hpp"

// The last stage of the import: it completes the board once every pad, via, zone, graphic and
// text exists.
namespace kicad_import::land_presence {

// The fixed texts of a withdrawn cached fill.
inline constexpr std::string_view kWithdrawnFillMessage =
    "Unqualified cached fill was omitted; authored pour intent remains: ";

// In this order: the generated board-centroid reference point (unless the board has a
// "board_centroid" point or no profile), land presence, the re-qualification of the zone fills
// the zone stage selected (a withdrawn fill adds a diagnostic and a limitation and lowers the
// zone counts), and the normalization of the diagnostics, which are returned.
ImportResult<std::vector<pcb::PcbImportDiagnostic>> finalize_imported_land_presence(
    pcb::authoring::PcbBoardBuilder& board, std::vector<pcb::PcbImportDiagnostic> diagnostics,
    std::span<const pcb::authoring::LandPresenceRequest> requests, zones::ZoneImportOutcome& zones,
    std::vector<std::string>& limitations);

}  // namespace kicad_import::land_presence
