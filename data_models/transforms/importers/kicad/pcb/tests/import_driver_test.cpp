#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <string>
#include <vector>

#include "data_models/transforms/importers/kicad/pcb/import_error.hpp"
#include "data_models/transforms/importers/kicad/pcb/profiling.hpp"

namespace kicad_import {
namespace {

TEST(KicadImportError, DisplayTextsByKind) {
  const KicadImportError located = KicadImportError::located("footprint U1, pad 3, source UUID x",
                                                             KicadImportError::source_read("x"));
  const KicadImportError nested = KicadImportError::located(
      "footprint U1",
      KicadImportError::located("pad 3", KicadImportError::unsupported_mapping("slot shape")));
  struct Case {
    KicadImportError error;
    std::string text;
    std::optional<std::string> unsupported;
  };
  const std::vector<Case> cases = {
      {KicadImportError::source_read("bad token"), "KiCad source read failed: bad token",
       std::nullopt},
      {KicadImportError::unsupported_mapping("pad shape"),
       "unsupported native KiCad mapping: pad shape", "pad shape"},
      {KicadImportError::invalid_input("resolved pad layer absent from construction"),
       "invalid native KiCad input: resolved pad layer absent from construction", std::nullopt},
      {KicadImportError::report_construction("invalid PCB import report policy asset"),
       "PCB import report construction failed: invalid PCB import report policy asset",
       std::nullopt},
      {KicadImportError::authoring(BoardAuthoringError::refused(
           "board authoring requires registered top and bottom copper")),
       "board authoring requires registered top and bottom copper", std::nullopt},
      {located, "footprint U1, pad 3, source UUID x: KiCad source read failed: x", std::nullopt},
      {nested, "footprint U1: pad 3: unsupported native KiCad mapping: slot shape", "slot shape"},
      {KicadImportError::net_assigned_non_copper_graphic(),
       "unsupported native KiCad mapping: net-assigned non-copper graphic",
       "net-assigned non-copper graphic"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.to_string(), c.text);
    EXPECT_EQ(c.error.unsupported_mapping_reason(), c.unsupported) << c.text;
  }
}

TEST(KicadImportError, SourceErrorKeepsItsLocatedText) {
  const kicad::KicadSourceError source = kicad::make_source_error(
      "unbalanced parenthesis", kicad::SourceLocation{120, 7, 3}, kicad::source_stage::kStructure,
      kicad::source_kind::kUnbalancedOpen, "(pad");
  EXPECT_EQ(KicadImportError::from_source_error(source).to_string(),
            "KiCad source read failed: unbalanced parenthesis at line 7, column 3 (byte 120) "
            "near \"(pad\"");
}

// What a run showed its recorder and observer.
struct Observed {
  std::vector<int> stages;
  int observer_calls = 0;
  ImportReuseWork reuse;
};

struct DriverRun {
  ImportInputs inputs;
  Observed observed;
  StageTimingRecorder recorder = [this](std::uint8_t stage, StageDuration duration) {
    EXPECT_LT(duration.nanos, 1'000'000'000u);
    observed.stages.push_back(stage);
  };
  ReuseStatisticsObserver observer = [this](const ImportReuseWork& work) {
    ++observed.observer_calls;
    observed.reuse = work;
  };
};

pcb::PcbImportDiagnostic diagnostic(std::string code) {
  pcb::PcbImportDiagnostic d;
  d.code = std::move(code);
  d.source_kind = "kicad.pcb.segment";
  d.message = "m";
  d.authored_locator = "segments[0]";
  return d;
}

// Stages that each succeed and leave a mark, so the driver's own work can be seen.
ImportStages working_stages(std::vector<ComponentStageObservation::Mode>* modes = nullptr) {
  ImportStages stages;
  stages.source_context = [](ImportSession& s) {
    s.retention_policy = {1, 1, 1};
    return ImportStatus();
  };
  stages.construction = [](ImportSession& s) {
    s.board.emplace(pcb::PcbBoard{}, pcb::UuidV7{}, pcb::UuidV7{}, s.allocator);
    s.construction_limitations = {"construction"};
    s.construction_note = "note";
    return ImportStatus();
  };
  stages.connectivity_defaults = [](ImportSession& s) {
    s.nets_limitations = {"nets"};
    return ImportStatus();
  };
  stages.components = [modes](ImportSession& s, ComponentStageObservation* observation) {
    s.footprint_limitations = {"footprint"};
    s.model_append_limitations = {"models"};
    s.model_append_diagnostics = {diagnostic("KICAD_MODEL_UNRESOLVED")};
    s.component_counts = {.graphics = 2, .texts = 3, .text_fragments = 4};
    s.counts.models = 5;
    s.model_resources = 6;
    if (modes) {
      modes->push_back(observation ? observation->mode : ComponentStageObservation::Mode::None);
    }
    if (observation) {
      // A board without footprints runs neither per-footprint step (slots 4 and 5).
      for (std::size_t slot : {0, 1, 2, 3, 6, 7}) {
        observation->step_seen[slot] = true;
        observation->step_durations[slot] = {0, 1000};
      }
      observation->reuse.definitions = 7;
    }
    return ImportStatus();
  };
  stages.routing = [](ImportSession& s) {
    s.limitations.push_back("routing");
    s.counts.routes = 8;
    s.counts.vias = 9;
    return ImportStatus();
  };
  stages.zones = [](ImportSession& s) {
    s.zone_counts.graphics = 10;
    s.counts.pours = 11;
    return ImportStatus();
  };
  stages.artwork = [](ImportSession& s) {
    s.artwork_counts = {.graphics = 100, .texts = 200, .text_fragments = 300};
    return ImportStatus();
  };
  stages.remaining_relationships = [](ImportSession&) { return ImportStatus(); };
  stages.finalize = [](ImportSession& s) {
    for (auto& footprint : s.board->board.footprints.emplace(2)) {
      footprint.embedded_files.emplace(2);
    }
    auto normal = pcb::normalize_import_diagnostics(std::move(s.diagnostics));
    if (!normal)
      return ImportStatus(std::unexpect, KicadImportError::invalid_input(normal.error()));
    s.diagnostics = std::move(*normal);
    return ImportStatus();
  };
  return stages;
}

std::string read_test_board(const char* name) {
  std::ifstream in(std::string(TARN_TEST_DATA_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ImportDriver, BuiltinStagesRunTheWholeImport) {
  DriverRun run;
  const std::string board = read_test_board("two_layer.kicad_pcb");
  run.inputs.board_text = board;
  auto result =
      profiling::import_board_with_stage_timings(run.inputs, &run.recorder, &run.observer);
  ASSERT_TRUE(result.has_value()) << result.error().to_string();
  // The component stage's eight steps are reported, in slot order, before the stage itself.
  EXPECT_EQ(run.observed.stages,
            (std::vector<int>{0, 1, 2, 9, 10, 11, 12, 13, 14, 15, 16, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(run.observed.observer_calls, 1);
}

TEST(ImportDriver, ReportsStagesAndComponentStepsInOrder) {
  DriverRun run;
  std::vector<ComponentStageObservation::Mode> modes;
  auto result = profiling::import_board_with_stage_timings(run.inputs, &run.recorder, nullptr,
                                                           working_stages(&modes));
  ASSERT_TRUE(result.has_value()) << result.error().to_string();
  EXPECT_EQ(run.observed.stages,
            (std::vector<int>{0, 1, 2, 9, 10, 11, 12, 15, 16, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(modes, std::vector{ComponentStageObservation::Mode::TimingsOnly});
}

TEST(ImportDriver, ObserverAloneGetsCountersAndNoDurations) {
  DriverRun run;
  std::vector<ComponentStageObservation::Mode> modes;
  auto observed = profiling::import_board_with_stage_timings(run.inputs, nullptr, &run.observer,
                                                             working_stages(&modes));
  auto plain = profiling::import_board_with_stage_timings(run.inputs, nullptr, nullptr,
                                                          working_stages(&modes));
  ASSERT_TRUE(observed.has_value() && plain.has_value());
  EXPECT_TRUE(run.observed.stages.empty());
  EXPECT_EQ(run.observed.observer_calls, 1);
  EXPECT_EQ(run.observed.reuse.definitions, 7u);
  EXPECT_EQ(modes, (std::vector{ComponentStageObservation::Mode::TimingsAndReuse,
                                ComponentStageObservation::Mode::None}));
  EXPECT_EQ(observed->limitations, plain->limitations);
  EXPECT_EQ(observed->diagnostics, plain->diagnostics);
  EXPECT_EQ(observed->counts, plain->counts);
}

TEST(ImportDriver, AFailingStageIsReportedAndEndsTheImport) {
  DriverRun run;
  ImportStages stages = working_stages();
  stages.routing = [](ImportSession&) {
    return ImportStatus(std::unexpect, KicadImportError::invalid_input("route"));
  };
  auto result =
      profiling::import_board_with_stage_timings(run.inputs, &run.recorder, &run.observer, stages);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().to_string(), "invalid native KiCad input: route");
  EXPECT_EQ(run.observed.stages, (std::vector<int>{0, 1, 2, 9, 10, 11, 12, 15, 16, 3, 4}));
  EXPECT_EQ(run.observed.observer_calls, 1);
}

TEST(ImportDriver, ZoneStageChecksTheRetentionPolicyInsideItsTiming) {
  const RetentionPolicy unqualified[] = {{2, 1, 1}, {1, 0, 1}, {1, 1, 0}, {0, 0, 0}};
  for (const RetentionPolicy& policy : unqualified) {
    DriverRun run;
    ImportStages stages = working_stages();
    stages.source_context = [policy](ImportSession& s) {
      s.retention_policy = policy;
      return ImportStatus();
    };
    auto result =
        profiling::import_board_with_stage_timings(run.inputs, &run.recorder, nullptr, stages);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().to_string(),
              "unsupported native KiCad mapping: board mapping requires the currently qualified "
              "canonical retention policy");
    EXPECT_EQ(run.observed.stages.back(), 5);
  }
}

TEST(ImportDriver, GathersLimitationsCountsAndReport) {
  DriverRun run;
  auto result =
      profiling::import_board_with_stage_timings(run.inputs, nullptr, nullptr, working_stages());
  ASSERT_TRUE(result.has_value()) << result.error().to_string();
  EXPECT_EQ(result->limitations,
            (std::vector<std::string>{"construction", "footprint", "note", "nets", "models",
                                      std::string(kDevelopmentSubsetLimitation),
                                      std::string(kZoneRuleLimitation), "routing"}));
  EXPECT_EQ(result->diagnostics, std::vector{diagnostic("KICAD_MODEL_UNRESOLVED")});
  const ImportCounts expected{.routes = 8,
                              .vias = 9,
                              .pours = 11,
                              .pour_fragments = 0,
                              .graphics = 112,
                              .texts = 203,
                              .text_fragments = 304,
                              .models = 5,
                              .model_resources = 10};
  EXPECT_EQ(result->counts, expected);
  ASSERT_TRUE(result->report.has_value());
  ASSERT_EQ(result->report->diagnostics.size(), 1u);
  EXPECT_EQ(result->report->diagnostics[0].code, "kicad.model-unresolved");
  EXPECT_EQ(result->profile, pcb::ImportProfile::CanonicalReview);

  run.inputs.options.profile = pcb::ImportProfile::Viz;
  auto viz =
      profiling::import_board_with_stage_timings(run.inputs, nullptr, nullptr, working_stages());
  ASSERT_TRUE(viz.has_value());
  EXPECT_FALSE(viz->report.has_value());
  EXPECT_EQ(viz->profile, pcb::ImportProfile::Viz);
}

TEST(ImportDriver, ReportFailureBecomesTheImportError) {
  DriverRun run;
  ImportStages stages = working_stages();
  stages.finalize = [](ImportSession& s) {
    s.diagnostics = {diagnostic("lower_case")};
    return ImportStatus();
  };
  auto result = profiling::import_board_with_stage_timings(run.inputs, nullptr, nullptr, stages);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().to_string(),
            "PCB import report construction failed: diagnostic code must use uppercase ASCII "
            "letters, digits, and underscores");
}

}  // namespace
}  // namespace kicad_import
