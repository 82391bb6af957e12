#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/zone.hpp"
#include "data_models/model_ops/pcb/authoring/context.hpp"
#include "data_models/transforms/importers/kicad/pcb/item_nets.hpp"
#include "data_models/transforms/importers/pcb_support/import_diagnostics.hpp"

// The zone stage: copper zones become primary pours with their cached fills as pour
// realizations, keepout zones board keepouts, and netless zones on other layers wait as artwork
// for the artwork stage.
namespace kicad_import::zones {

// A fill the zone stage realized, with the diagnostic the final stage reports if it withdraws it.
struct RealizedZoneFill {
  pcb::PcbImportDiagnostic diagnostic;
  pcb::UuidV7 realization{};
  std::uint64_t fragments = 0;
  std::uint64_t zone_index = 0;
};

// A netless zone on non-copper layers, mapped later as board artwork.
struct ZoneArtworkCandidate {
  std::uint64_t zone_index = 0;
  kicad::pcb_file::TypedZone zone;
};

struct ZoneCounts {
  std::uint64_t keepouts = 0;
  std::uint64_t artwork_regions = 0;
  std::uint64_t pours = 0;
  std::uint64_t fills = 0;
  std::uint64_t fill_fragments = 0;
  friend bool operator==(const ZoneCounts&, const ZoneCounts&) = default;
};

struct ZoneImportOutcome {
  std::vector<std::string> limitations;
  std::vector<pcb::PcbImportDiagnostic> diagnostics;
  std::vector<RealizedZoneFill> realized_fills;
  ZoneCounts counts;
  std::vector<ZoneArtworkCandidate> artwork_candidates;
};

// The whole zone stage over the document's zones (none unless zones were read).
ImportResult<ZoneImportOutcome> import_zones(
    pcb::authoring::PcbBoardBuilder& board, const kicad::TypedPcbDocument& document,
    const import_hashmap::TextKeyedMap<pcb::UuidV7>& layers, const NetMaps& nets);

// A rule area that only restricts placement: an enabled placement rule, no cached fill and a
// keepout that allows everything.
bool is_placement_only_rule_area(const kicad::pcb_file::TypedZone& zone);

// The omission of one cached fill ("zones[Z].filled_polygons[F]"), owned by the zone.
pcb::PcbImportDiagnostic fill_cache_omitted_diagnostic(const kicad::pcb_file::TypedZone& zone,
                                                       std::uint64_t zone_index,
                                                       std::uint64_t fill_index,
                                                       std::string_view layer);

}  // namespace kicad_import::zones
