#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/document.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/setup/setup.hpp"
#include "data_models/model_ops/pcb/authoring/context.hpp"
#include "data_models/transforms/importers/kicad/pcb/construction.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_json.hpp"
#include "data_models/transforms/importers/kicad/pcb/source_facts.hpp"

// Import stages 1 and 2: the board under authoring around its construction, then its nets and
// net classes.
namespace kicad_import::pad_import {

struct BoardConstructionImport {
  pcb::authoring::PcbBoardBuilder board;
  std::vector<LayerReceipt> layer_receipts;
  std::vector<std::string> limitations;
  // KiCad layer name as written to the layer's identity and to its canonical key.
  import_hashmap::TextKeyedMap<pcb::UuidV7> layer_ids_by_name;
  import_hashmap::TextKeyedMap<std::string> layer_keys_by_name;
};

// Stage 1: maps the construction, reports healed Edge.Cuts contours as unsupported features,
// appends the construction's diagnostics, requires registered top and bottom copper, creates the
// board with a new identity and records its reference points.
ImportResult<BoardConstructionImport> import_board_construction(
    const SourceFacts& facts, pcb::authoring::UuidV7Allocator& allocator,
    std::vector<pcb::PcbImportDiagnostic>& diagnostics,
    construction::ConstructionScope scope = construction::ConstructionScope::FullImport);

// The reference points of the setup: the placement origin ((0, 0) without a setup), then the grid
// origin when the setup has one.
ImportStatus setup_reference_points(pcb::authoring::PcbBoardBuilder& board,
                                    const kicad::pcb_file::setup::TypedPcbSetup* setup);

struct NetsImport {
  std::map<std::int64_t, pcb::UuidV7> net_ids_by_code;
  import_hashmap::TextKeyedMap<pcb::UuidV7> net_ids_by_name;
  std::vector<std::string> limitations;
};

// Stage 2: the declared nets, a net for every name items reference without a code, the project's
// net classes and the setup's solder mask rule.
ImportResult<NetsImport> import_nets(pcb::authoring::PcbBoardBuilder& board,
                                     const SourceFacts& facts,
                                     std::optional<std::string_view> project_text,
                                     std::vector<pcb::PcbImportDiagnostic>& diagnostics);

// Adds a net for a reference that names a net by name only, when no net of that name exists yet.
void ensure_referenced_net(const kicad::PcbNetRef& reference,
                           import_hashmap::TextKeyedMap<pcb::UuidV7>& net_ids_by_name,
                           pcb::authoring::PcbBoardBuilder& board);

}  // namespace kicad_import::pad_import
