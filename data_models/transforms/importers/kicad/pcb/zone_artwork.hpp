#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "data_models/model_ops/pcb/authoring/context.hpp"
#include "data_models/transforms/importers/kicad/pcb/item_nets.hpp"
#include "data_models/transforms/importers/kicad/pcb/zones.hpp"

// Zone artwork: the cached fills of netless zones on non-copper layers, which are drawings, as
// board graphic areas with evidence tying each to its zone and fill.
namespace kicad_import::zone_artwork {

struct ZoneArtworkResult {
  std::vector<std::pair<std::uint64_t, std::string>> skipped_fills;  // fill index, fill layer
  std::uint64_t graphics = 0;
};

// One artwork zone's fills as graphic areas on its registered non-copper layers; a fill whose
// polygon the geometry rules refuse is skipped and listed.
ImportResult<ZoneArtworkResult> import_zone_artwork(
    pcb::authoring::PcbBoardBuilder& board, const kicad::pcb_file::TypedZone& zone,
    std::uint64_t zone_index, const import_hashmap::TextKeyedMap<pcb::UuidV7>& layers);

// The SHA-256 (lower-case hexadecimal) of the compact JSON array of the fill's area pieces; the
// first piece the kernel refuses gives its message.
std::expected<std::string, std::string> artwork_fingerprint(
    std::span<const geom::GeomArea2D> areas);

struct ArtworkEvidence {
  pcb::JsonMap metadata;
  pcb::JsonMap native_ctx;
};

// The evidence of the graphics of one fill.
ArtworkEvidence write_zone_artwork_metadata(const kicad::pcb_file::TypedZone& zone,
                                            std::uint64_t zone_index, std::uint64_t fill_index,
                                            std::string_view layer,
                                            std::span<const geom::KernelPoint> points_nm,
                                            std::string_view canonical_area_sha256);

}  // namespace kicad_import::zone_artwork

namespace kicad_import::zones {

// The same shape as the zone stage's outcome: limitations, diagnostics, no realized fill, and the
// retained artwork regions counted.
using ZoneArtworkOutcome = ZoneImportOutcome;

// Every queued artwork zone in queue order, with a note per skipped fill and a summary per zone.
ImportResult<ZoneArtworkOutcome> import_zone_artwork_items(
    pcb::authoring::PcbBoardBuilder& board, std::span<const ZoneArtworkCandidate> candidates,
    const import_hashmap::TextKeyedMap<pcb::UuidV7>& layers, const NetMaps& nets);

}  // namespace kicad_import::zones
