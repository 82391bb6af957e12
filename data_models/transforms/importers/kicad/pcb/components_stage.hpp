#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/footprint.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/footprint_text.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/graphic.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/pad.hpp"
#include "data_models/model_ops/pcb/authoring/context.hpp"
#include "data_models/model_ops/pcb/authoring/resources.hpp"
#include "data_models/transforms/importers/kicad/pcb/footprint_reuse.hpp"
#include "data_models/transforms/importers/kicad/pcb/footprint_text.hpp"
#include "data_models/transforms/importers/kicad/pcb/graphics.hpp"
#include "data_models/transforms/importers/kicad/pcb/pads.hpp"
#include "data_models/transforms/importers/kicad/pcb/profiling.hpp"
#include "data_models/transforms/importers/kicad/pcb/source_facts.hpp"

// The components stage: every footprint occurrence becomes a footprint definition with its pads,
// pad artwork and graphics, and a component placing it with its pad nets, terminals and fields.
namespace kicad_import::pad_import {

// ---- Placement -------------------------------------------------------------------------------

struct FootprintPlacement {
  std::int64_t x_nm = 0;
  std::int64_t y_nm = 0;
  double rotation_deg = 0;
  pcb::PcbLayerSide side = pcb::PcbLayerSide::top;
};

// The canonical position (Y up) and mounted side of a footprint: "F.Cu" top, "B.Cu" bottom.
ImportResult<FootprintPlacement> footprint_placement_from_source(
    const kicad::pcb_file::TypedFootprint& footprint);

// ---- One occurrence's definition -------------------------------------------------------------

// A local pad of the definition and the position of its source pad in the occurrence.
struct SourcePadReceipt {
  pcb::UuidV7 local_pad{};
  std::size_t source_index = 0;
};

struct FootprintDefinitionBuild {
  // In source pad order.
  std::vector<SourcePadReceipt> pad_receipts;
  pcb::PcbFootprintDefinition definition;
  // Realizations of this occurrence's texts, for its component.
  std::vector<footprint_text::OccurrenceRealization> occurrence_realizations;
};

// What every occurrence is built with, and the stage's running totals it adds to.
struct OccurrenceContext {
  pcb::authoring::UuidV7Allocator* allocator = nullptr;
  const pads::PadImportContext* pad_context = nullptr;
  // KiCad layer name to canonical layer key.
  const graphics::LocalLayerMap* layer_map = nullptr;
  std::uint64_t* graphics_counter = nullptr;
  std::vector<pcb::PcbImportDiagnostic>* diagnostics = nullptr;
  // The running outcome of the footprints' texts; none to leave texts out (tests of other steps).
  footprint_text::FootprintTextImportOutcome* texts = nullptr;
};

struct OccurrenceSource {
  const kicad::pcb_file::TypedFootprint* footprint = nullptr;
  std::span<const kicad::pcb_file::TypedPad> pads;
  std::span<const kicad::pcb_file::KicadPcbGraphic> graphics;
  // Zone forms written inside the footprint, which the board reader does not read.
  std::span<const kicad::sexpr::ProjectedForm> zones;
  std::string_view board_text;
  std::uint64_t footprint_index = 0;
  bool back_side = false;
  std::span<const kicad::pcb_file::TypedFootprintText> texts;
  std::span<const kicad::pcb_file::TypedFootprintProperty> properties;
  std::span<const kicad::pcb_file::TypedFootprintText> primary_fields;
  std::int64_t file_version = 0;
  // The plotter's drawing of this footprint, when it drew one.
  const kicad::FootprintPlotEntry* plotted = nullptr;
  // The footprint's own embedded files that none of its STEP models uses.
  std::span<const pcb::authoring::EmbeddedFileRequest> embedded_files;
};

ImportResult<FootprintDefinitionBuild> import_footprint_pads_and_graphics(
    const OccurrenceContext& context, const OccurrenceSource& source);

// The graphics phase: footprint graphics as local graphics and copper regions.
ImportStatus import_footprint_graphics(pcb::authoring::PcbFootprintBuilder& footprint,
                                       const OccurrenceContext& context,
                                       const OccurrenceSource& source);

// ---- Reuse identity of an occurrence ---------------------------------------------------------

using footprint_reuse::ReuseFingerprint;

struct OccurrenceEntry {
  FootprintDefinitionBuild build;
  ReuseFingerprint fingerprint;
  std::uint64_t footprint_index = 0;
  bool back_side = false;
};

// ---- Occurrence binding ----------------------------------------------------------------------

struct OccurrenceBindingContext {
  pcb::authoring::PcbBoardBuilder* board = nullptr;
  const std::map<std::int64_t, pcb::UuidV7>* net_ids_by_code = nullptr;
  const import_hashmap::TextKeyedMap<pcb::UuidV7>* net_ids_by_name = nullptr;
  std::vector<pcb::PcbImportDiagnostic>* diagnostics = nullptr;
  std::span<const kicad::pcb_file::TypedFootprint> footprints;
  std::span<const std::vector<kicad::pcb_file::TypedPad>> pads;
  std::span<const std::vector<kicad::pcb_file::TypedFootprintProperty>> properties;
  std::span<const std::map<std::string, std::string>> property_maps;
  // Per footprint, the (mark, role index) pairs of its primary texts: its field display updates.
  std::span<const std::vector<PrimaryMark>> primary_marks;
  // One byte per footprint: 1 for a back-side footprint.
  std::span<const std::uint8_t> back_sides;
  std::int64_t file_version = 0;
};

// A placed occurrence: its definition's designators (pad order) and identity, and its side.
struct OccurrenceRecord {
  std::vector<std::pair<std::string, pcb::UuidV7>> designators;
  pcb::UuidV7 definition{};
  bool back_side = false;
  pcb::UuidV7 component{};
  std::uint64_t footprint_index = 0;
};

struct OccurrenceBindingResult {
  std::vector<PadReceipt> pad_receipts;
  std::vector<OccurrenceRecord> occurrences;
  std::set<std::uint64_t> new_definitions;
};

// Registers or reuses each occurrence's definition, registers its component with placement and
// pad nets, derives its terminals and fields and writes its pad receipts, in source order.
ImportResult<OccurrenceBindingResult> finalize_footprint_occurrences(
    std::vector<OccurrenceEntry> entries, const OccurrenceBindingContext& context);

// The component's description, exclusions, designator, value and parameters from the footprint.
ImportStatus apply_component_fields(
    pcb::authoring::PcbBoardBuilder& board, const pcb::UuidV7& component,
    const kicad::pcb_file::TypedFootprint& footprint,
    std::span<const kicad::pcb_file::TypedFootprintProperty> properties,
    const std::map<std::string, std::string>& property_map, std::int64_t file_version);

// ---- The stage --------------------------------------------------------------------------------

// Stage 3.
ImportStatus import_components(ImportSession& session, ComponentStageObservation* observation);

// Stage 7: the land-presence requests of the affected pads.
ImportStatus request_pad_land_presence(ImportSession& session);

// The zone forms written inside each footprint, by footprint index.
ImportResult<std::vector<std::vector<kicad::sexpr::ProjectedForm>>> footprint_zone_forms(
    const kicad::TypedPcbDocument& document);

}  // namespace kicad_import::pad_import
