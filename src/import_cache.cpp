#include "src/import_cache.hpp"

#include <utility>

#include "data_models/transforms/importers/kicad/pcb/cache_receipts.hpp"
#include "src/fs_paths.hpp"
#include "src/import_cache_identity.hpp"
#include "src/import_cache_store.hpp"
#include "src/kicad_install.hpp"
#include "src/timing_report.hpp"

namespace tarn::import_cache {

namespace {

constexpr std::string_view kBypassed =
    "Native import cache bypassed: input or producer identity could not be qualified.";
constexpr std::string_view kReceiptRejected =
    "Native import cache receipt was rejected; the current source was imported again.";
constexpr std::string_view kChangedDuringReplay =
    "Native import cache dependencies changed during replay; using fresh import.";
constexpr std::string_view kChangedDuringImport =
    "Native import cache dependencies changed during import; cache publication skipped.";
constexpr std::string_view kNotEncoded =
    "Native import cache receipt could not be encoded; the successful import remains available.";

std::filesystem::path project_directory_of(std::string_view board_path) {
  const std::optional<std::filesystem::path> parent =
      fs_paths::parent(std::filesystem::path(board_path));
  if (!parent || parent->empty()) return ".";
  return *parent;
}

// A span that is opened only when there is a recorder.
std::optional<SpanGuard> maybe_span(const std::optional<JobObservability>& recorder,
                                    std::string_view name) {
  if (!recorder) return std::nullopt;
  return recorder->enter_span(name, false);
}

void record_outcome(const std::optional<JobObservability>& recorder, std::string_view phase) {
  if (recorder) recorder->record_import_cache_event(phase);
}

void append_all(std::vector<std::string>& to, std::vector<std::string>& from) {
  for (std::string& text : from) to.push_back(std::move(text));
}

// Offers a successful fresh import to the store.
void publish_fresh_import(const NativeImportInput& input, const std::string& identity,
                          const BoardReading& board, const kicad_import::KicadImportOutput& output,
                          const import_cache_inventory::ImportCacheLocation& location,
                          const std::optional<import_cache_inventory::Header>& rejected_record,
                          const std::optional<JobObservability>& recorder,
                          std::vector<std::string>& warnings) {
  if (!recheck_input_identity(input, identity, recorder, &board)) {
    warnings.emplace_back(kChangedDuringImport);
    return;
  }
  std::optional<SpanGuard> span = maybe_span(recorder, "import.cache.publish");
  auto artifacts = kicad_import::companion::encode_cache_receipt(output, identity);
  if (!artifacts) {
    warnings.emplace_back(kNotEncoded);
    return;
  }
  std::optional<std::string> warning = import_cache_inventory::publish_entry(
      location, identity, artifacts->board, artifacts->companion, rejected_record);
  if (warning) warnings.push_back(std::move(*warning));
}

}  // namespace

bool recheck_input_identity(const NativeImportInput& input, std::string_view expected,
                            const std::optional<JobObservability>& recorder,
                            const BoardReading* earlier) {
  std::optional<SpanGuard> span = maybe_span(recorder, "import.cache.recheck");
  auto identity =
      earlier != nullptr ? rebuild_input_identity(input, *earlier) : build_input_identity(input);
  return identity && *identity == expected;
}

base::Result<NativeImportOutcome> run_fresh_native_import(
    const NativeImportInput& input, const std::optional<JobObservability>& recorder) {
  return run_fresh_native_import(input, recorder, kicad_import::builtin_import_stages());
}

base::Result<NativeImportOutcome> run_fresh_native_import(
    const NativeImportInput& input, const std::optional<JobObservability>& recorder,
    const kicad_import::ImportStages& stages, const kicad::BoardPlotterLimits* plotter_limits) {
  const kicad_import::ImportInputs inputs{input.board_text,
                                          input.options,
                                          input.project_text,
                                          &input.model_search,
                                          input.project_directory.string(),
                                          plotter_limits};
  if (!recorder) {
    auto output =
        kicad_import::profiling::import_board_with_stage_timings(inputs, nullptr, nullptr, stages);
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
  auto output = kicad_import::profiling::import_board_with_stage_timings(inputs, &stage_recorder,
                                                                         &observer, stages);
  span.close();
  if (!output) return base::fail(output.error().to_string());
  return NativeImportOutcome{std::move(*output), {}};
}

base::Result<NativeImportOutcome> run_cached_native_import(
    std::string_view board_path, std::string_view board_text,
    std::optional<std::string_view> project_text, ImportCacheOptions cache_options,
    const std::optional<JobObservability>& recorder) {
  return run_cached_native_import(board_path, board_text, project_text, std::move(cache_options),
                                  recorder, kicad_import::builtin_import_stages());
}

base::Result<NativeImportOutcome> run_cached_native_import(
    std::string_view board_path, std::string_view board_text,
    std::optional<std::string_view> project_text, ImportCacheOptions cache_options,
    const std::optional<JobObservability>& recorder, const kicad_import::ImportStages& stages,
    const kicad::BoardPlotterLimits* plotter_limits) {
  const std::filesystem::path project_directory = project_directory_of(board_path);
  kicad_install::ModelSearchDiscovery discovery = kicad_install::discover_model_search_roots(
      project_directory, kicad_install::process_environment());
  auto model_search = kicad::validate_external_model_search(discovery.search);
  if (!model_search) return base::fail(std::move(model_search).error());

  const NativeImportInput input{std::string(board_path),  board_text,        project_text,
                                std::move(*model_search), project_directory, pcb::ImportOptions{}};

  // The import's own limitations come first, then the cache's warnings, then the discovery's.
  const auto finish = [&](NativeImportOutcome outcome, std::vector<std::string>& cache_warnings) {
    outcome.warnings = outcome.output.limitations;
    append_all(outcome.warnings, cache_warnings);
    append_all(outcome.warnings, discovery.warnings);
    return outcome;
  };
  std::vector<std::string> cache_warnings;

  if (!cache_options.enabled) {
    auto fresh = run_fresh_native_import(input, recorder, stages, plotter_limits);
    if (!fresh) return fresh;
    return finish(std::move(*fresh), cache_warnings);
  }

  std::optional<SpanGuard> identity_span = maybe_span(recorder, "import.cache.identity");
  // The model files the identity read are the external files a hit depends on, as a fresh
  // import's are; its reading of the board serves the admission and the rechecks.
  auto build = build_input_identity_with_reading(input);
  identity_span.reset();
  if (!build) {
    auto fresh = run_fresh_native_import(input, recorder, stages, plotter_limits);
    if (!fresh) return fresh;
    cache_warnings.emplace_back(kBypassed);
    return finish(std::move(*fresh), cache_warnings);
  }

  const import_cache_inventory::ImportCacheLocation location = caches::resolve_cache_dir(
      cache_options.cache_dir, cache_options.enabled, "native-import/v1", "tarn/import-cache/v1",
      import_cache_inventory::ImportCacheLimits{});

  std::optional<SpanGuard> lookup_span = maybe_span(recorder, "import.cache.lookup");
  import_cache_inventory::ImportCacheLookup lookup =
      import_cache_inventory::lookup_entry(location, build->identity);
  lookup_span.reset();
  if (lookup.warning) cache_warnings.push_back(std::move(*lookup.warning));

  std::optional<import_cache_inventory::Header> rejected_record;
  if (lookup.entry) {
    std::optional<SpanGuard> admit_span = maybe_span(recorder, "import.cache.admit");
    // The store has hashed the board payload against its header's digest as it read it.
    const kicad_import::companion::AdmissionKnowns knowns{
        build->board.document ? &*build->board.document : nullptr,
        lookup.entry->header.board_sha256};
    auto admitted = kicad_import::companion::admit_cached_import(
        board_text, build->identity, lookup.entry->board, lookup.entry->companion, input.options,
        knowns);
    admit_span.reset();
    if (admitted) {
      if (recheck_input_identity(input, build->identity, recorder, &build->board)) {
        record_outcome(recorder, "hit");
        admitted->model_files = std::move(build->model_files);
        return finish(NativeImportOutcome{std::move(*admitted), {}}, cache_warnings);
      }
      cache_warnings.emplace_back(kChangedDuringReplay);
    } else if (admitted.error().kind == pcb::cache::CacheRefusal::Kind::Failed) {
      return base::fail(pcb::cache::ImportCacheError{
          pcb::cache::ImportCacheError::Kind::OperationFailed, admitted.error().message}
                            .to_string());
    } else {
      cache_warnings.emplace_back(kReceiptRejected);
      rejected_record = std::move(lookup.entry->header);
    }
  }

  // The fresh import reads the board itself; the identity's typed reading is not kept through it.
  build->board.document.reset();
  record_outcome(recorder, "miss");
  auto fresh = run_fresh_native_import(input, recorder, stages, plotter_limits);
  if (!fresh) return fresh;
  publish_fresh_import(input, build->identity, build->board, fresh->output, location,
                       rejected_record, recorder, cache_warnings);
  return finish(std::move(*fresh), cache_warnings);
}

}  // namespace tarn::import_cache
