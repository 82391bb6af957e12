#include "data_models/transforms/importers/kicad/pcb/profiling.hpp"

#include <chrono>
#include <utility>

#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/board_plotter_ir.hpp"
#include "data_models/transforms/importers/kicad/pcb/source_facts.hpp"
#include "data_models/transforms/importers/kicad/pcb/stages.hpp"
#include "data_models/transforms/importers/kicad/pcb/zones.hpp"

namespace kicad_import {

const std::string_view kDevelopmentSubsetLimitation =
    "Development geometry subset only: text mapping covers existing named-font board, visible "
    "Value and local user caches plus qualified default single-line and multiline non-knockout "
    "Newstroke for supported board and footprint text owners. Authored local/property caches are "
    "not regenerated, including stale caches; unsupported layouts, styles, source expressions and "
    "knockout stroke text remain incomplete. Referenced embedded STEP models and unresolved "
    "external STEP/VRML locators are imported; Optional caller-supplied context closes bounded "
    "external STEP bytes before definition reuse; complete source archive writeback remains "
    "open. Components retain canonical descriptions, BOM exclusion, parameters and field "
    "visibility; source UUID, lock, placement-path and other editing evidence remain "
    "operation-local instead of being copied into PCB A0. Authored pad pin function, pin type and "
    "die length are retained as native source evidence; Observed occurrence pad designators, "
    "assigned nets and optional authored pin functions are retained as logical terminal links; "
    "no schematic identity is inferred. Project settings remain separately qualified.";

const std::string_view kZoneRuleLimitation =
    "General zone/thermal rule precedence, teardrops, schematic pin relationships and round-trip "
    "source policy evidence remain incomplete; authored pad pin function, pin type and die length "
    "are retained. Circular through/blind/buried/micro via spans and resolved conditional via "
    "lands are mapped, but per-layer via recipes remain unsupported.";

namespace {

using Clock = std::chrono::steady_clock;

StageDuration duration_between(Clock::time_point start, Clock::time_point end) {
  if (end <= start) return {};
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count();
  return StageDuration{static_cast<std::uint64_t>(nanos / 1'000'000'000),
                       static_cast<std::uint32_t>(nanos % 1'000'000'000)};
}

// Runs one stage body, timed and reported by index when a recorder is given. The duration is
// reported before the result is looked at, so a failing stage is reported too.
template <class Body>
ImportStatus run_timed(const StageTimingRecorder* recorder, std::uint8_t index, Body&& body) {
  if (recorder == nullptr) return body();
  const Clock::time_point start = Clock::now();
  ImportStatus status = body();
  const Clock::time_point end = Clock::now();
  (*recorder)(index, duration_between(start, end));
  return status;
}

// The component stage, with its observation record built before and reported after it.
ImportStatus run_component_stage(const ImportStages& stages, ImportSession& session,
                                 const StageTimingRecorder* recorder,
                                 const ReuseStatisticsObserver* observer) {
  if (recorder == nullptr && observer == nullptr) return stages.components(session, nullptr);
  ComponentStageObservation observation;
  observation.mode = observer != nullptr ? ComponentStageObservation::Mode::TimingsAndReuse
                                         : ComponentStageObservation::Mode::TimingsOnly;
  observation.timing_enabled = recorder != nullptr;
  const Clock::time_point start = Clock::now();
  ImportStatus status = stages.components(session, &observation);
  const Clock::time_point end = Clock::now();
  if (recorder != nullptr) {
    for (std::size_t slot = 0; slot < kComponentSteps; ++slot) {
      if (observation.step_seen[slot]) {
        (*recorder)(static_cast<std::uint8_t>(kFirstComponentStep + slot),
                    observation.step_durations[slot]);
      }
    }
    (*recorder)(kComponentsStage, duration_between(start, end));
  }
  if (observer != nullptr) (*observer)(observation.reuse);
  return status;
}

// The limitation texts of stages 1 to 3 in their fixed order, then the two fixed texts.
void gather_early_limitations(ImportSession& session) {
  std::vector<std::string> limitations = std::move(session.construction_limitations);
  for (std::string& text : session.footprint_limitations) limitations.push_back(std::move(text));
  if (session.construction_note) limitations.push_back(std::move(*session.construction_note));
  for (std::string& text : session.nets_limitations) limitations.push_back(std::move(text));
  for (std::string& text : session.model_append_limitations) {
    limitations.push_back(std::move(text));
  }
  limitations.emplace_back(kDevelopmentSubsetLimitation);
  limitations.emplace_back(kZoneRuleLimitation);
  session.limitations = std::move(limitations);
  for (pcb::PcbImportDiagnostic& diagnostic : session.model_append_diagnostics) {
    session.diagnostics.push_back(std::move(diagnostic));
  }
  session.model_append_diagnostics.clear();
}

std::uint64_t footprint_embedded_files(const pcb::PcbBoard& board) {
  std::uint64_t count = 0;
  if (!board.footprints) return count;
  for (const pcb::PcbFootprintDefinition& footprint : *board.footprints) {
    if (footprint.embedded_files) count += footprint.embedded_files->size();
  }
  return count;
}

}  // namespace

KicadImportOutput::KicadImportOutput() = default;
KicadImportOutput::~KicadImportOutput() = default;
KicadImportOutput::KicadImportOutput(KicadImportOutput&&) noexcept = default;
KicadImportOutput& KicadImportOutput::operator=(KicadImportOutput&&) noexcept = default;

ImportSession::ImportSession() = default;
ImportSession::~ImportSession() = default;

const ImportStages& builtin_import_stages() {
  static const ImportStages stages{
      &stages::source_context,
      &stages::construction,
      &stages::connectivity_defaults,
      &stages::components,
      &stages::routing,
      &stages::zones,
      &stages::artwork,
      &stages::remaining_relationships,
      &stages::finalize,
  };
  return stages;
}

}  // namespace kicad_import

namespace kicad_import::profiling {

ImportResult<KicadImportOutput> import_board_with_stage_timings(
    const ImportInputs& inputs, const StageTimingRecorder* recorder,
    const ReuseStatisticsObserver* observer) {
  return import_board_with_stage_timings(inputs, recorder, observer, builtin_import_stages());
}

ImportResult<KicadImportOutput> import_board_with_stage_timings(
    const ImportInputs& inputs, const StageTimingRecorder* recorder,
    const ReuseStatisticsObserver* observer, const ImportStages& stages) {
  ImportSession session;
  session.inputs = &inputs;
  const auto stage = [&](std::uint8_t index, const ImportStage& body) {
    return run_timed(recorder, index, [&] { return body(session); });
  };

  TARN_TRY_STATUS(stage(0, stages.source_context));
  TARN_TRY_STATUS(stage(1, stages.construction));
  TARN_TRY_STATUS(stage(2, stages.connectivity_defaults));
  TARN_TRY_STATUS(run_component_stage(stages, session, recorder, observer));
  gather_early_limitations(session);
  TARN_TRY_STATUS(stage(4, stages.routing));
  // The retention policy is checked inside the zone stage's timing.
  TARN_TRY_STATUS(run_timed(recorder, 5, [&]() -> ImportStatus {
    TARN_TRY_STATUS(pad_import::require_qualified_retention_policy(session.retention_policy));
    return stages.zones(session);
  }));
  TARN_TRY_STATUS(stage(6, stages.artwork));
  TARN_TRY_STATUS(stage(7, stages.remaining_relationships));
  TARN_TRY_STATUS(stage(8, stages.finalize));
  if (!session.board) {
    return std::unexpected(KicadImportError::invalid_input("finalize stage left no board"));
  }

  KicadImportOutput output;
  output.profile = inputs.options.profile;
  if (inputs.options.profile != pcb::ImportProfile::Viz) {
    auto report = pcb::import_report::build_import_report(inputs.options, session.diagnostics);
    if (!report) {
      return std::unexpected(KicadImportError::report_construction(std::move(report).error()));
    }
    output.report = std::move(*report);
  }
  output.counts = session.counts;
  output.counts.graphics = session.component_counts.graphics + session.zone_counts.graphics +
                           session.artwork_counts.graphics;
  output.counts.texts = session.component_counts.texts + session.artwork_counts.texts;
  output.counts.text_fragments =
      session.component_counts.text_fragments + session.artwork_counts.text_fragments;
  output.counts.model_resources =
      session.model_resources + footprint_embedded_files(session.board->board);
  output.board = std::move(session.board->board);
  output.layer_receipts = std::move(session.layer_receipts);
  output.pad_receipts = std::move(session.pad_receipts);
  output.via_receipts = std::move(session.via_receipts);
  output.limitations = std::move(session.limitations);
  output.model_files = std::move(session.model_files);
  output.diagnostics = std::move(session.diagnostics);
  return output;
}

}  // namespace kicad_import::profiling
