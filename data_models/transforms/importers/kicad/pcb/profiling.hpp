#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/model_resolution/model_search.hpp"
#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/model_ops/pcb/authoring/context.hpp"
#include "data_models/model_ops/pcb/authoring/land_presence.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_error.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_json.hpp"
#include "data_models/transforms/importers/kicad/pcb/receipts.hpp"
#include "data_models/transforms/importers/kicad/pcb/stage_checks.hpp"
#include "data_models/transforms/importers/pcb_support/import_diagnostics.hpp"
#include "data_models/transforms/importers/pcb_support/import_report.hpp"

namespace kicad_import::pad_import {
struct SourceFacts;
}  // namespace kicad_import::pad_import
namespace kicad_import::zones {
struct ZoneImportOutcome;
}  // namespace kicad_import::zones

namespace kicad {
struct BoardPlotterIr;
struct BoardPlotterLimits;
}  // namespace kicad

namespace kicad_import {

// The nine stages in their fixed order, then the eight steps of the component stage (slot order),
// by the index the stage recorder receives.
inline constexpr std::array<std::string_view, 17> kImportStageNames = {
    "source_context",
    "construction",
    "connectivity_defaults",
    "components",
    "routing",
    "zones",
    "artwork",
    "remaining_relationships",
    "finalize",
    "components.source_plot",
    "components.resource_setup",
    "components.model_identity",
    "components.footprint_resource_specs",
    "components.definition_build",
    "components.reuse_fingerprint",
    "components.occurrence_binding",
    "components.model_append"};
inline constexpr std::uint8_t kComponentsStage = 3;
inline constexpr std::uint8_t kFirstComponentStep = 9;
inline constexpr std::size_t kComponentSteps = 8;

// The two limitation texts every import adds after the component stage's.
extern const std::string_view kDevelopmentSubsetLimitation;
extern const std::string_view kZoneRuleLimitation;

// Whole seconds and the nanoseconds below one second.
struct StageDuration {
  std::uint64_t seconds = 0;
  std::uint32_t nanos = 0;
  friend bool operator==(const StageDuration&, const StageDuration&) = default;
};

// The footprint-reuse work counters, in their reporting order.
struct ImportReuseWork {
  std::uint64_t definitions = 0;
  std::uint64_t nodes = 0;
  std::uint64_t edges = 0;
  std::uint64_t initial_hashes = 0;
  std::uint64_t refinement_hashes = 0;
  std::uint64_t rounds = 0;
  std::uint64_t max_nodes = 0;
  std::uint64_t max_rounds = 0;
  std::uint64_t injective_successes = 0;
  std::uint64_t legacy_equal_fallbacks = 0;
  std::uint64_t cap_fallbacks = 0;
  std::uint64_t equitable_early_fallbacks = 0;
  std::uint64_t memo_lookups = 0;
  std::uint64_t memo_hits = 0;
  std::uint64_t memo_misses = 0;
  std::uint64_t memo_skipped = 0;
  std::uint64_t memo_encoded_bytes = 0;
  std::uint64_t memo_jcs_hashes = 0;
  friend bool operator==(const ImportReuseWork&, const ImportReuseWork&) = default;
};

// Called with (stage index, duration) on the import's thread.
using StageTimingRecorder = std::function<void(std::uint8_t, StageDuration)>;
// Called once per import, right after the component stage's timings.
using ReuseStatisticsObserver = std::function<void(const ImportReuseWork&)>;

// What the component stage reports of its own work, lent to it only when someone observes.
struct ComponentStageObservation {
  enum class Mode : std::uint64_t { TimingsOnly = 0, TimingsAndReuse = 1, None = 2 };
  Mode mode = Mode::None;
  ImportReuseWork reuse;
  std::array<StageDuration, kComponentSteps> step_durations{};
  std::array<bool, kComponentSteps> step_seen{};
  bool timing_enabled = false;
};

struct ImportCounts {
  std::uint64_t routes = 0;
  std::uint64_t vias = 0;
  std::uint64_t pours = 0;
  std::uint64_t pour_fragments = 0;
  std::uint64_t graphics = 0;
  std::uint64_t texts = 0;
  std::uint64_t text_fragments = 0;
  std::uint64_t models = 0;
  std::uint64_t model_resources = 0;
  friend bool operator==(const ImportCounts&, const ImportCounts&) = default;
};

// The result of one successful import. Its special members are defined once, beside the
// driver, so that code which only passes an output along does not instantiate the whole board's.
struct KicadImportOutput {
  KicadImportOutput();
  ~KicadImportOutput();
  KicadImportOutput(KicadImportOutput&&) noexcept;
  KicadImportOutput& operator=(KicadImportOutput&&) noexcept;

  pcb::PcbBoard board;
  std::vector<LayerReceipt> layer_receipts;
  std::vector<PadReceipt> pad_receipts;
  std::vector<ViaReceipt> via_receipts;
  std::vector<std::string> limitations;
  // The external model files the import read, so that nothing written afterwards replaces them.
  std::vector<std::string> model_files;
  ImportCounts counts;
  std::vector<pcb::PcbImportDiagnostic> diagnostics;
  // Absent for the "viz" profile.
  std::optional<pcb::import_report::ImportReport> report;
  pcb::ImportProfile profile = pcb::ImportProfile::CanonicalReview;
};

// The inputs of one import, borrowed for the call.
struct ImportInputs {
  std::string_view board_text;
  pcb::ImportOptions options;
  std::optional<std::string_view> project_text;
  const kicad::ExternalModelSearch* model_search = nullptr;
  // The board's folder, for model locators relative to the project.
  std::optional<std::string> project_directory;
  // The board plotter's limits for boards beyond the import's own (benchmarks); null for those.
  const kicad::BoardPlotterLimits* plotter_limits = nullptr;
};

// Counts a stage hands on to the output.
struct StageCounts {
  std::uint64_t graphics = 0;
  std::uint64_t texts = 0;
  std::uint64_t text_fragments = 0;
};

// Everything the stages share during one import: each stage reads what earlier ones left here and
// adds its own results.
struct ImportSession {
  ImportSession();
  ~ImportSession();
  ImportSession(const ImportSession&) = delete;
  ImportSession& operator=(const ImportSession&) = delete;

  const ImportInputs* inputs = nullptr;
  RetentionPolicy retention_policy;
  // The source facts of stage 0, read by every later stage.
  std::unique_ptr<pad_import::SourceFacts> source_facts;
  // The one identity allocator of the import, shared by every authoring context.
  pcb::authoring::UuidV7Allocator allocator;
  // The board under authoring, from stage 1 on.
  std::optional<pcb::authoring::PcbBoardBuilder> board;
  // KiCad layer name as written to the layer's identity and to its canonical key (stage 1).
  import_hashmap::TextKeyedMap<pcb::UuidV7> layer_ids_by_name;
  import_hashmap::TextKeyedMap<std::string> layer_keys_by_name;
  // Net lookups of stage 2: declared net code, and net name, to the net's identity.
  std::map<std::int64_t, pcb::UuidV7> net_ids_by_code;
  import_hashmap::TextKeyedMap<pcb::UuidV7> net_ids_by_name;
  std::vector<pcb::PcbImportDiagnostic> diagnostics;
  std::vector<std::string> limitations;
  // Limitation texts of stages 1 to 3, put in their fixed order once the component stage ends.
  std::vector<std::string> construction_limitations;
  std::optional<std::string> construction_note;
  std::vector<std::string> nets_limitations;
  std::vector<std::string> footprint_limitations;
  std::vector<std::string> model_append_limitations;
  std::vector<pcb::PcbImportDiagnostic> model_append_diagnostics;
  std::vector<LayerReceipt> layer_receipts;
  std::vector<PadReceipt> pad_receipts;
  std::vector<ViaReceipt> via_receipts;
  ImportCounts counts;
  StageCounts component_counts;
  StageCounts zone_counts;
  StageCounts artwork_counts;
  std::uint64_t model_resources = 0;
  std::vector<std::string> model_files;
  // Left by the component stage for later stages: the board plotter's reading of the source
  // (affected vias, patterned strokes) and the copper layers of the affected pads by pad UUID.
  std::shared_ptr<const kicad::BoardPlotterIr> source_plot;
  std::map<std::string, std::vector<std::string>> affected_source_pads;
  // Land-presence requests of pads and vias, resolved by the final stage.
  std::vector<pcb::authoring::LandPresenceRequest> land_presence_requests;
  // What the zone stage leaves for the artwork and finalize stages.
  std::unique_ptr<zones::ZoneImportOutcome> zone_outcome;
};

// One stage body; the component stage also receives the observation record (null when no one
// observes).
using ImportStage = std::function<ImportStatus(ImportSession&)>;
using ComponentStage = std::function<ImportStatus(ImportSession&, ComponentStageObservation*)>;

// The stage bodies the driver runs, in index order.
struct ImportStages {
  ImportStage source_context;
  ImportStage construction;
  ImportStage connectivity_defaults;
  ComponentStage components;
  ImportStage routing;
  ImportStage zones;
  ImportStage artwork;
  ImportStage remaining_relationships;
  ImportStage finalize;
};

// The stage bodies of this build.
const ImportStages& builtin_import_stages();

}  // namespace kicad_import

namespace kicad_import::profiling {

// Runs one import: the nine stages in order on the calling thread, each timed for the recorder
// when there is one, then the import report. The first stage failure is the import's error.
ImportResult<KicadImportOutput> import_board_with_stage_timings(
    const ImportInputs& inputs, const StageTimingRecorder* recorder,
    const ReuseStatisticsObserver* observer);

// The same with the given stage bodies.
ImportResult<KicadImportOutput> import_board_with_stage_timings(
    const ImportInputs& inputs, const StageTimingRecorder* recorder,
    const ReuseStatisticsObserver* observer, const ImportStages& stages);

}  // namespace kicad_import::profiling
