#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_value.hpp"
#include "data_models/transforms/importers/kicad/pcb/profiling.hpp"
#include "src/job_duration.hpp"
#include "src/job_observability.hpp"

namespace tarn {

namespace job_observability {

// The timing report of `--timings FILE`: one JSON document ("schema" "tarn.timings.a0") built from
// the recorder's state in one pass under its lock. Times run to the recorder's finish instant, or
// to now when it is still open. Reads only; never fails.
base::JsonValue write_timing_report(const JobObservability& recorder);

}  // namespace job_observability

// Writes the timing report of `--timings FILE` after a command published its outputs (normally
// after the recorder's finish). Does nothing without a path. The report is written as indented
// JSON, only as a new file: when something already exists at the path nothing is written. Every
// failure becomes the warning "Timing report omitted (PATH): REASON" in `warnings`; the command
// never fails because of it.
void publish_timing_report(const std::optional<std::filesystem::path>& path,
                           const JobObservability& recorder,
                           const std::vector<std::filesystem::path>& protected_inputs,
                           const std::vector<std::filesystem::path>& published_outputs,
                           std::vector<std::string>& warnings);

// The native KiCad import reports its stages by number, 0 to 16 (the importer's stage table); 9 to
// 16 are substages of "components" and are reported before it.
inline constexpr std::size_t kImportStageCount = kicad_import::kImportStageNames.size();

// The stage's name, or empty for a number outside 0 to 16.
std::string_view import_stage_name(std::size_t stage);

// Handed to the import pipeline: feeds stage durations into the recorder, when there is one.
class ImportStageTimingCallback {
 public:
  explicit ImportStageTimingCallback(std::optional<JobObservability> recorder)
      : recorder_(std::move(recorder)) {}
  void operator()(std::size_t stage, JobDuration duration) const;

 private:
  std::optional<JobObservability> recorder_;
};

// The import pipeline's footprint reuse counters, in their reporting order.
using ImportReuseWorkCounters = kicad_import::ImportReuseWork;

// The reuse work object: one integer member per counter, in the record's order.
base::JsonValue import_reuse_work_object(const ImportReuseWorkCounters& counters);

// Handed to the import pipeline: stores the reuse work object in the recorder, when there is one.
class ImportReuseWorkCallback {
 public:
  explicit ImportReuseWorkCallback(std::optional<JobObservability> recorder)
      : recorder_(std::move(recorder)) {}
  void operator()(const ImportReuseWorkCounters& counters) const;

 private:
  std::optional<JobObservability> recorder_;
};

}  // namespace tarn
