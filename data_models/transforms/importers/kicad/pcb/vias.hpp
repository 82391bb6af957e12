#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data_models/model_ops/pcb/authoring/context.hpp"
#include "data_models/model_ops/pcb/authoring/land_presence.hpp"
#include "data_models/transforms/importers/kicad/pcb/affected_pads.hpp"
#include "data_models/transforms/importers/kicad/pcb/item_nets.hpp"
#include "data_models/transforms/importers/kicad/pcb/receipts.hpp"
#include "data_models/transforms/importers/kicad/pcb/source_facts.hpp"

// The via half of the routing stage: every KiCad via becomes a board via on a shared recipe with
// its hole. Via import is all or nothing: a via that cannot be mapped ends the import.
namespace kicad_import::vias {

struct ViaImport {
  std::vector<std::string> limitations;
  std::vector<pcb::PcbImportDiagnostic> diagnostics;
  std::vector<pcb::authoring::LandPresenceRequest> land_presence_requests;
  std::vector<ViaReceipt> receipts;
  std::uint64_t count = 0;
};

// `layers` maps KiCad layer names to the construction's layers; `affected` the affected vias'
// UUIDs to the copper layers they keep a land on.
ImportResult<ViaImport> import_vias(pcb::authoring::PcbBoardBuilder& board,
                                    const pad_import::SourceFacts& facts,
                                    const import_hashmap::TextKeyedMap<pcb::UuidV7>& layers,
                                    const pad_import::AffectedLayerMap& affected,
                                    const NetMaps& nets);

// The UUID of any version in one of its four textual forms (32 hexadecimal digits, hyphenated,
// braced, "urn:uuid:" and hyphenated), in either letter case; none for any other text.
std::optional<std::array<std::uint8_t, 16>> parse_any_uuid(std::string_view text);

}  // namespace kicad_import::vias
