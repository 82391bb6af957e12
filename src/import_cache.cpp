#include "src/import_cache.hpp"

#include <utility>

#include "src/fs_paths.hpp"
#include "src/kicad_install.hpp"
#include "src/timing_report.hpp"

namespace tarn::import_cache {

namespace {

// The identity that names a cache entry. Its producer and dependency fingerprints are not part of
// this build, so the input can never be qualified for reuse.
base::Result<std::string> build_input_identity(const NativeImportInput& /*input*/) {
  return base::fail("Import cache cannot identify its producer");
}

std::filesystem::path project_directory_of(std::string_view board_path) {
  const std::optional<std::filesystem::path> parent =
      fs_paths::parent(std::filesystem::path(board_path));
  if (!parent || parent->empty()) return ".";
  return *parent;
}

}  // namespace

base::Result<NativeImportOutcome> run_fresh_native_import(
    const NativeImportInput& input, const std::optional<JobObservability>& recorder) {
  const kicad_import::ImportInputs inputs{input.board_text, input.options, input.project_text,
                                          &input.model_search, input.project_directory.string()};
  if (!recorder) {
    auto output =
        kicad_import::profiling::import_board_with_stage_timings(inputs, nullptr, nullptr);
    if (!output) return base::fail(output.error().to_string());
    return NativeImportOutcome{std::move(*output), {}};
  }
  SpanGuard span = recorder->enter_span("import.kicad.canonical_map", false);
  const ImportStageTimingCallback timings(recorder);
  const ImportReuseWorkCallback reuse(recorder);
  const kicad_import::StageTimingRecorder stage_recorder =
      [&timings](std::uint8_t stage, kicad_import::StageDuration duration) {
        timings(stage, JobDuration{duration.seconds, duration.nanos});
      };
  const kicad_import::ReuseStatisticsObserver observer =
      [&reuse](const kicad_import::ImportReuseWork& work) { reuse(work); };
  auto output =
      kicad_import::profiling::import_board_with_stage_timings(inputs, &stage_recorder, &observer);
  span.close();
  if (!output) return base::fail(output.error().to_string());
  return NativeImportOutcome{std::move(*output), {}};
}

base::Result<NativeImportOutcome> run_cached_native_import(
    std::string_view board_path, std::string_view board_text,
    std::optional<std::string_view> project_text, ImportCacheOptions cache_options,
    const std::optional<JobObservability>& recorder) {
  const std::filesystem::path project_directory = project_directory_of(board_path);
  kicad_install::ModelSearchDiscovery discovery = kicad_install::discover_model_search_roots(
      project_directory, kicad_install::process_environment());
  auto model_search = kicad::validate_external_model_search(discovery.search);
  if (!model_search) return base::fail(std::move(model_search).error());

  const NativeImportInput input{std::string(board_path),  board_text,        project_text,
                                std::move(*model_search), project_directory, pcb::ImportOptions{}};

  std::vector<std::string> cache_warnings;
  base::Result<NativeImportOutcome> outcome;
  if (!cache_options.enabled) {
    outcome = run_fresh_native_import(input, recorder);
  } else {
    std::optional<SpanGuard> identity_span;
    if (recorder) identity_span.emplace(recorder->enter_span("import.cache.identity", false));
    auto identity = build_input_identity(input);
    identity_span.reset();
    // Without an identity nothing is looked up or stored: the import is done fresh.
    outcome = run_fresh_native_import(input, recorder);
    if (!identity && outcome) {
      cache_warnings.emplace_back(
          "Native import cache bypassed: input or producer identity could not be qualified.");
    }
  }
  if (!outcome) return outcome;

  NativeImportOutcome result = std::move(*outcome);
  result.warnings = result.output.limitations;
  for (std::string& warning : cache_warnings) result.warnings.push_back(std::move(warning));
  for (std::string& warning : discovery.warnings) result.warnings.push_back(std::move(warning));
  return result;
}

}  // namespace tarn::import_cache
