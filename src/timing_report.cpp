#include "src/timing_report.hpp"

#include "base/json_write.hpp"
#include "platform/file_ops.hpp"
#include "platform/os_error.hpp"
#include "src/output_publish.hpp"

#include <algorithm>
#include <string>
#include <utility>

namespace tarn {

namespace {

constexpr std::string_view kNoteHostSpans =
    "Host spans sum observed wall windows; exclusive time excludes union of direct same-thread "
    "child windows. Concurrent windows can overlap.";
constexpr std::string_view kNoteNativeWall =
    "Native wall includes IPC, provider work and host handling. Provider substage timings are "
    "fresh SDK samples and may overlap; do not add these totals to host/native wall to claim a "
    "critical path.";
constexpr std::string_view kNoteCacheHits =
    "Cache hits never accumulate historical provider timings.";
constexpr std::string_view kNoteUnion =
    "Native wall is the sum of request windows; native_request_union_ms excludes overlaps between "
    "concurrent requests.";
constexpr std::string_view kNoteRejectedPrefix =
    "Incomplete, non-finite or overflowing provider timing samples rejected: ";
constexpr std::string_view kNoteImportStages =
    "Import stage durations are diagnostic subsets of canonical mapping; component substages are "
    "included in components. Do not add parent and child stages or add them to host/native wall "
    "time.";

base::JsonValue millis(JobDuration duration) {
  return base::JsonValue::floating(duration.to_millis());
}

base::JsonValue count(std::uint64_t value) { return base::JsonValue::unsigned_integer(value); }

base::JsonValue text(std::string_view value) { return base::JsonValue::string(std::string(value)); }

base::JsonValue build_report(const JobState& state, JobInstant now) {
  const JobInstant end = state.finished_at.value_or(now);
  base::JsonObject report;

  report.emplace_back("schema", text("tarn.timings.a0"));
  report.emplace_back("job_elapsed_ms", millis(duration_between(state.started_at, end)));

  base::JsonObject counts;
  counts.emplace_back("fresh_requests", count(state.fresh));
  counts.emplace_back("fresh_success", count(state.success));
  counts.emplace_back("cache_hits", count(state.cache));
  counts.emplace_back("omitted", count(state.omitted));
  counts.emplace_back("fatal", count(state.fatal));
  counts.emplace_back("active_requests", count(state.open_native_requests.size()));
  counts.emplace_back("outputs", count(state.outputs));
  report.emplace_back("counts", base::JsonValue::object(std::move(counts)));

  JobDuration native_wall = state.native_request_wall;
  for (const auto& [id, request] : state.open_native_requests) {
    native_wall = native_wall.saturating_add(duration_between(request.start, end));
  }
  report.emplace_back("native_wall_ms", millis(native_wall));
  JobDuration native_union = state.native_request_union;
  if (state.native_busy_since) {
    native_union = native_union.saturating_add(duration_between(*state.native_busy_since, end));
  }
  report.emplace_back("native_request_union_ms", millis(native_union));

  report.emplace_back("provider_samples", count(state.provider_samples_accepted));
  std::array<std::pair<std::string_view, double>, 4> sums;
  for (std::size_t i = 0; i < sums.size(); ++i) {
    sums[i] = {kProviderTimingNames[i], state.provider_timing_sums[i]};
  }
  std::sort(sums.begin(), sums.end());
  base::JsonObject provider;
  for (const auto& [name, sum] : sums) {
    provider.emplace_back(std::string(name), base::JsonValue::floating(sum));
  }
  report.emplace_back("provider_timings_ms", base::JsonValue::object(std::move(provider)));

  base::JsonObject host_spans;
  for (const auto& [name, total] : state.span_totals) {
    base::JsonObject span;
    span.emplace_back("count", count(total.count));
    span.emplace_back("inclusive_ms", millis(total.wall));
    span.emplace_back("exclusive_ms", millis(total.exclusive));
    host_spans.emplace_back(name, base::JsonValue::object(std::move(span)));
  }
  report.emplace_back("host_spans", base::JsonValue::object(std::move(host_spans)));

  base::JsonArray active_stages;
  for (const auto& [id, span] : state.open_spans) {
    base::JsonObject stage;
    stage.emplace_back("stage", text(span.name));
    stage.emplace_back("elapsed_ms", millis(duration_between(span.start, end)));
    active_stages.push_back(base::JsonValue::object(std::move(stage)));
  }
  report.emplace_back("active_stages", base::JsonValue::array(std::move(active_stages)));

  std::optional<base::JsonValue> census = model_executor::drawing_census(state.request_trace);
  report.emplace_back("drawing_census", census ? std::move(*census) : base::JsonValue());

  base::JsonArray notes = {
      text(kNoteHostSpans), text(kNoteNativeWall), text(kNoteCacheHits), text(kNoteUnion),
      text(std::string(kNoteRejectedPrefix) + std::to_string(state.provider_samples_rejected))};
  const bool has_import_stages = !state.import_stage_timings.empty();
  if (has_import_stages) notes.push_back(text(kNoteImportStages));
  report.emplace_back("notes", base::JsonValue::array(std::move(notes)));

  if (has_import_stages) {
    base::JsonObject stages;
    for (const auto& [name, total] : state.import_stage_timings) {
      base::JsonObject stage;
      stage.emplace_back("count", count(total.count));
      stage.emplace_back("elapsed_ms", millis(total.total));
      stages.emplace_back(name, base::JsonValue::object(std::move(stage)));
    }
    report.emplace_back("import_stage_timings", base::JsonValue::object(std::move(stages)));
  }
  if (state.import_reuse_work) {
    report.emplace_back("import_reuse_work", *state.import_reuse_work);
  }
  return base::JsonValue::object(std::move(report));
}

}  // namespace

namespace job_observability {

base::JsonValue write_timing_report(const JobObservability& recorder) {
  return recorder.read_state(build_report);
}

}  // namespace job_observability

namespace {

bool aliases_any(const std::filesystem::path& path,
                 const std::vector<std::filesystem::path>& others) {
  for (const std::filesystem::path& other : others) {
    // A comparison that cannot be made is not a match; the report is refused either way.
    platform::OsResult<bool> same = platform::same_file(path, other);
    if (same && *same) return true;
  }
  return false;
}

}  // namespace

void publish_timing_report(const std::optional<std::filesystem::path>& path,
                           const JobObservability& recorder,
                           const std::vector<std::filesystem::path>& protected_inputs,
                           const std::vector<std::filesystem::path>& published_outputs,
                           std::vector<std::string>& warnings) {
  if (!path) return;
  const auto omitted = [&](std::string_view reason) {
    warnings.push_back("Timing report omitted (" + path->string() + "): " + std::string(reason));
  };

  platform::OsResult<platform::EntryInfo> existing = platform::inspect_no_follow(*path);
  if (!existing) {
    omitted(platform::os_error_text(existing.error()));
    return;
  }
  if (existing->kind != platform::EntryKind::missing) {
    if (aliases_any(*path, protected_inputs) || aliases_any(*path, published_outputs)) {
      omitted("path aliases a protected input or completed output");
    } else {
      omitted("timing reports use no-clobber publication; choose a fresh file");
    }
    return;
  }

  const std::string text =
      base::json_indented_text(job_observability::write_timing_report(recorder));
  // Exclusive publication: the report appears only if nothing took the name meanwhile.
  base::Status published = output_publish::publish_single_output(*path, text, false);
  if (!published) omitted(published.error());
}

std::string_view import_stage_name(std::size_t stage) {
  return stage < kicad_import::kImportStageNames.size() ? kicad_import::kImportStageNames[stage]
                                                        : std::string_view();
}

void ImportStageTimingCallback::operator()(std::size_t stage, JobDuration duration) const {
  const std::string_view name = import_stage_name(stage);
  if (!recorder_ || name.empty()) return;
  recorder_->record_import_stage_timing(name, duration);
}

base::JsonValue import_reuse_work_object(const ImportReuseWorkCounters& c) {
  const std::pair<std::string_view, std::uint64_t> fields[] = {
      {"definitions", c.definitions},
      {"nodes", c.nodes},
      {"edges", c.edges},
      {"initial_hashes", c.initial_hashes},
      {"refinement_hashes", c.refinement_hashes},
      {"rounds", c.rounds},
      {"max_nodes", c.max_nodes},
      {"max_rounds", c.max_rounds},
      {"injective_successes", c.injective_successes},
      {"legacy_equal_fallbacks", c.legacy_equal_fallbacks},
      {"cap_fallbacks", c.cap_fallbacks},
      {"equitable_early_fallbacks", c.equitable_early_fallbacks},
      {"memo_lookups", c.memo_lookups},
      {"memo_hits", c.memo_hits},
      {"memo_misses", c.memo_misses},
      {"memo_skipped", c.memo_skipped},
      {"memo_encoded_bytes", c.memo_encoded_bytes},
      {"memo_jcs_hashes", c.memo_jcs_hashes},
  };
  base::JsonObject members;
  members.reserve(std::size(fields));
  for (const auto& [name, value] : fields) members.emplace_back(std::string(name), count(value));
  return base::JsonValue::object(std::move(members));
}

void ImportReuseWorkCallback::operator()(const ImportReuseWorkCounters& counters) const {
  if (!recorder_) return;
  recorder_->set_import_reuse_work(import_reuse_work_object(counters));
}

}  // namespace tarn
