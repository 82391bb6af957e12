#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/uuid_v7.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/document.hpp"
#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/transforms/importers/kicad/pcb/profiling.hpp"
#include "data_models/transforms/importers/kicad/pcb/receipts.hpp"
#include "data_models/transforms/importers/pcb_support/bounded_cache_writer.hpp"
#include "data_models/transforms/importers/pcb_support/import_companion.hpp"

// A native import as the import cache stores it (board payload and companion) and the admission
// of a stored entry against itself and the current source.
namespace kicad_import::companion {

using pcb::cache::CacheRefusal;

struct UuidHash {
  std::size_t operator()(const base::UuidV7& id) const noexcept;
};

// ---- Occurrence indexes of a cached board ----------------------------------------------------

using DefinitionsById =
    std::unordered_map<base::UuidV7, const pcb::PcbFootprintDefinition*, UuidHash>;
using DefinitionPositions = std::unordered_map<base::UuidV7, std::size_t, UuidHash>;

// One footprint-local member placed by a component: the component's index, its definition's
// index and the member's index in that definition's list.
struct LocalMemberOccurrence {
  std::size_t component = 0;
  std::size_t footprint = 0;
  std::size_t local = 0;
  friend bool operator==(const LocalMemberOccurrence&, const LocalMemberOccurrence&) = default;
};

// A repeated id keeps its later definition in both maps.
DefinitionsById footprint_definitions_by_id(const std::vector<pcb::PcbFootprintDefinition>& defs);
DefinitionPositions footprint_definition_positions(
    const std::vector<pcb::PcbFootprintDefinition>& defs, std::size_t base_position);

// By component, then by local index; components without a known definition place nothing.
std::vector<LocalMemberOccurrence> component_local_pad_occurrences(
    const pcb::PcbBoard& board, const DefinitionPositions& positions);
std::vector<LocalMemberOccurrence> component_local_hole_occurrences(
    const pcb::PcbBoard& board, const DefinitionPositions& positions);
std::vector<LocalMemberOccurrence> component_local_via_occurrences(
    const pcb::PcbBoard& board, const DefinitionPositions& positions);

// The companion's via receipts of the imported vias, in import order.
std::vector<pcb::companion::ViaReceipt> via_receipts_from_imported_vias(
    const std::vector<ViaReceipt>& vias);

// ---- Encoding a fresh import ---------------------------------------------------------------

// The board as compact PCB A0 JSON, at most 256 MiB.
std::expected<std::string, CacheRefusal> encode_board_payload(const KicadImportOutput& import);

// The companion of an import whose board payload is `board_payload`.
pcb::companion::Companion build_companion(const KicadImportOutput& import,
                                          std::string_view identity,
                                          std::string_view board_payload);

struct CacheArtifacts {
  std::string board;
  std::string companion;
};

// The board payload and companion of a fresh import under `identity`. The import's report must be
// exactly the one its options and diagnostics make, and the companion must pass the same check a
// stored one meets, so the cache never stores what its admission would refuse.
std::expected<CacheArtifacts, CacheRefusal> encode_cache_receipt(const KicadImportOutput& import,
                                                                 std::string_view identity);

// ---- Admission of a stored entry -----------------------------------------------------------

// The largest number of footprint-local members the components of a cached board may place.
inline constexpr std::uint64_t kMaxOccurrenceExpansion = 4'000'000;

// The structural checks of a stored board against its companion that need no source: every
// component places a known footprint, the occurrence expansion stays within its bound, the layer
// receipts cover the layer registry one to one, and the pad receipts cover the placed pads one to
// one. Encoding runs them too, so an entry is never published that admission would refuse.
std::expected<void, CacheRefusal> check_cached_board(const pcb::PcbBoard& board,
                                                     const pcb::companion::Companion& companion);

// A stored entry checked against itself and the current board source, and rebuilt as the import
// it stands for.
std::expected<KicadImportOutput, CacheRefusal> admit_cached_import(
    std::string_view source_text, std::string_view identity, std::string_view board_bytes,
    std::string_view companion_bytes, const pcb::ImportOptions& options);

// What the caller has already computed from the admission's own inputs, so that admission need not
// compute it again.
struct AdmissionKnowns {
  // The board reader's reading of the source text. It stands for the reading admission would make
  // only when it is the reading of those very bytes under the import's read limits with every
  // source family; any other reading is ignored and the source read again.
  const kicad::TypedPcbDocument* source_reading = nullptr;
  // The SHA-256 of the board bytes as 64 lowercase hexadecimal digits, computed from those very
  // bytes (the cache store verifies every payload against its digest as it reads it).
  std::optional<std::string_view> board_sha256;
};

// The same with what the caller already knows.
std::expected<KicadImportOutput, CacheRefusal> admit_cached_import(
    std::string_view source_text, std::string_view identity, std::string_view board_bytes,
    std::string_view companion_bytes, const pcb::ImportOptions& options,
    const AdmissionKnowns& knowns);

}  // namespace kicad_import::companion
