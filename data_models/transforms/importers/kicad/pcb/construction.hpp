#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/document.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/setup/setup.hpp"
#include "data_models/model_ops/pcb/authoring/construction.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_error.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_json.hpp"
#include "data_models/transforms/importers/kicad/pcb/receipts.hpp"
#include "data_models/transforms/importers/pcb_support/import_diagnostics.hpp"

// Stage 1's construction: the logical layer registry from the KiCad layer table, the layers that
// items use without declaring them, the pairs of front and back layers, the board profile from
// Edge.Cuts and the primary stackup, from the KiCad stackup or inferred.
namespace kicad_import::pad_import {
struct SourceFacts;
}

namespace kicad_import::construction {

// Whether the construction is all the caller extracts, or one stage of the whole import. Only the
// former says that nothing but the construction was imported.
enum class ConstructionScope { ConstructionOnly, FullImport };

struct BoardConstructionOutput {
  pcb::authoring::PcbConstructionBuilder construction;
  std::vector<LayerReceipt> layer_receipts;
  std::vector<std::string> limitations;
  // The profile builder's diagnostics when the profile qualifies for direct writeback.
  std::vector<pcb::PcbImportDiagnostic> profile_diagnostics;
};

// Builds the construction from the board as the source stage read and decoded it, so that no
// item is read twice. Identities are drawn in the order: profile, stackup, layer definitions,
// layer pairs, physical layers.
ImportResult<BoardConstructionOutput> build_board_construction(
    const pad_import::SourceFacts& facts, pcb::authoring::UuidV7Allocator& allocator,
    ConstructionScope scope);

// The same from the board text alone: reads it as the source stage does, then builds.
ImportResult<BoardConstructionOutput> build_board_construction(
    std::string_view board_text, pcb::authoring::UuidV7Allocator& allocator,
    ConstructionScope scope);

// What the layer registry step leaves for the rest of the construction and the later stages.
struct LayerRegistry {
  import_hashmap::TextKeyedMap<pcb::UuidV7> ids_by_source_name;
  // Layer-table entries whose name ends with ".Cu" (case-sensitive), in table order.
  std::vector<std::pair<std::string, pcb::UuidV7>> copper_layers;
  std::vector<LayerReceipt> receipts;
};

// Registers the layer table, then the documentation layers items use without declaring them, then
// pairs the standard front and back layers.
ImportResult<LayerRegistry> register_layers(const pad_import::SourceFacts& facts,
                                            pcb::authoring::PcbConstructionBuilder& builder);

// One material and one physical layer per KiCad stackup layer, then finish and edge connector.
ImportStatus map_explicit_stackup(const kicad::pcb_file::setup::TypedStackup& stackup,
                                  const LayerRegistry& layers,
                                  pcb::authoring::PcbConstructionBuilder& builder);

// 35 um of copper per copper layer and the rest of the board thickness shared over the gaps.
ImportStatus infer_physical_construction(
    pcb::authoring::PcbConstructionBuilder& builder,
    const std::vector<std::pair<std::string, pcb::UuidV7>>& copper_layers,
    std::int64_t thickness_nm);

std::string_view material_kind_text(pcb::PcbMaterialKind kind);

inline constexpr std::string_view kStackupInferredLimitation =
    "KICAD_STACKUP_INFERRED: source has no explicit stackup; physical copper uses 35 um defaults "
    "and KiCad's effective board thickness (1.6 mm when absent) is distributed across dielectric "
    "gaps. Export writes the resulting explicit construction.";

}  // namespace kicad_import::construction
