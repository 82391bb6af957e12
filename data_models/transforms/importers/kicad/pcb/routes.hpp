#pragma once

#include <cstdint>
#include <vector>

#include "data_models/model_ops/pcb/authoring/context.hpp"
#include "data_models/transforms/importers/kicad/pcb/item_nets.hpp"
#include "data_models/transforms/importers/kicad/pcb/source_facts.hpp"

// The route half of the routing stage: track segments become copper paths (a segment whose ends
// meet at whole nanometres a copper disk) and track arcs copper arcs. A route without a copper
// layer, or whose width vanishes at whole nanometres, is omitted with a diagnostic; everything
// else that cannot be mapped ends the import.
namespace kicad_import {

struct RouteImport {
  std::vector<pcb::PcbImportDiagnostic> diagnostics;
  std::uint64_t retained = 0;
};

ImportResult<RouteImport> import_routes(pcb::authoring::PcbBoardBuilder& board,
                                        const pad_import::SourceFacts& facts,
                                        const import_hashmap::TextKeyedMap<pcb::UuidV7>& layers,
                                        const NetMaps& nets);

// The refusal of a track whose width is absent: invalid input "route width is absent".
KicadImportError route_width_absent_error();

}  // namespace kicad_import
