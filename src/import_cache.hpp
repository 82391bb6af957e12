#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/model_resolution/model_search.hpp"
#include "data_models/transforms/importers/kicad/pcb/profiling.hpp"
#include "src/job_observability.hpp"

namespace tarn::import_cache {

// Where persistent import reuse lives and whether it is used.
struct ImportCacheOptions {
  std::optional<std::filesystem::path> cache_dir;
  bool enabled = true;
};

// What every step of one native import works from; assembled once and never changed.
struct NativeImportInput {
  std::string board_path;
  std::string_view board_text;
  std::optional<std::string_view> project_text;
  kicad::ExternalModelSearch model_search;
  std::filesystem::path project_directory;
  pcb::ImportOptions options;
};

// A successful native import and the warning texts that go with it: the import's own limitation
// texts, then the cache's, then those of the model search discovery.
struct NativeImportOutcome {
  kicad_import::KicadImportOutput output;
  std::vector<std::string> warnings;
};

// The one road of every native KiCad board import: the fresh import, and persistent reuse when it
// is enabled. Cache trouble never costs the import; only an invalid model search setting and a
// failed fresh import end the call with an error.
base::Result<NativeImportOutcome> run_cached_native_import(
    std::string_view board_path, std::string_view board_text,
    std::optional<std::string_view> project_text, ImportCacheOptions cache_options,
    const std::optional<JobObservability>& recorder);

// The same with the given import stage bodies and, when given, board plotter limits beyond the
// import's own (benchmarks of boards larger than a command-line import reads).
base::Result<NativeImportOutcome> run_cached_native_import(
    std::string_view board_path, std::string_view board_text,
    std::optional<std::string_view> project_text, ImportCacheOptions cache_options,
    const std::optional<JobObservability>& recorder, const kicad_import::ImportStages& stages,
    const kicad::BoardPlotterLimits* plotter_limits = nullptr);

struct BoardReading;

// Builds the identity again from the same input and compares it byte for byte with `expected`
// inside the span "import.cache.recheck"; an identity that cannot be built counts as changed.
// With `earlier`, the reading of the board the first identity made, the board bytes are hashed
// again and read again only when they no longer have that reading's digest; every model file and
// the rest of the input are looked at afresh either way.
bool recheck_input_identity(const NativeImportInput& input, std::string_view expected,
                            const std::optional<JobObservability>& recorder,
                            const BoardReading* earlier = nullptr);

// The fresh import, inside the span "import.kicad.canonical_map" with the stage timings and reuse
// counters fed to the recorder when there is one.
base::Result<NativeImportOutcome> run_fresh_native_import(
    const NativeImportInput& input, const std::optional<JobObservability>& recorder);
base::Result<NativeImportOutcome> run_fresh_native_import(
    const NativeImportInput& input, const std::optional<JobObservability>& recorder,
    const kicad_import::ImportStages& stages,
    const kicad::BoardPlotterLimits* plotter_limits = nullptr);

}  // namespace tarn::import_cache
