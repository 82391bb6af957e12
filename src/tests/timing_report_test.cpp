#include "src/timing_report.hpp"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "base/json_parse.hpp"
#include "base/json_write.hpp"
#include "src/tests/fake_job_clock.hpp"

namespace tarn {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

using job_test::FakeClock;

struct Harness {
  FakeClock clock;
  JobObservability recorder = JobObservability::create(
      JobObservability::Options{false, [](std::string_view) {}, clock.function(), false});
};

const base::JsonValue& member(const base::JsonValue& value, std::string_view name) {
  const base::JsonValue* found = value.find(name);
  EXPECT_NE(found, nullptr) << name;
  static const base::JsonValue null_value;
  return found ? *found : null_value;
}

std::string compact(const base::JsonValue& value) { return base::json_compact_text(value); }

std::vector<std::string> member_names(const base::JsonValue& object) {
  std::vector<std::string> names;
  for (const auto& [name, value] : object.as_object()) names.push_back(name);
  return names;
}

base::JsonValue parse(std::string_view text) {
  auto parsed = base::parse_json(text, base::JsonParseLimits{});
  EXPECT_TRUE(parsed.has_value());
  return parsed ? *parsed : base::JsonValue();
}

TEST(TimingReport, QuietCommandGivesTheEmptyReport) {
  Harness h;
  h.clock.advance(milliseconds(1500));
  h.recorder.finish();
  h.clock.advance(milliseconds(700));  // times run to the finish instant
  const std::string text =
      base::json_indented_text(job_observability::write_timing_report(h.recorder));
  EXPECT_EQ(text,
            R"({
  "schema": "tarn.timings.a0",
  "job_elapsed_ms": 1500.0,
  "counts": {
    "fresh_requests": 0,
    "fresh_success": 0,
    "cache_hits": 0,
    "omitted": 0,
    "fatal": 0,
    "active_requests": 0,
    "outputs": 0
  },
  "native_wall_ms": 0.0,
  "native_request_union_ms": 0.0,
  "provider_samples": 0,
  "provider_timings_ms": {
    "attachment_encoding_ms": 0.0,
    "illustration_ms": 0.0,
    "linework_ms": 0.0,
    "source_preparation_ms": 0.0
  },
  "host_spans": {},
  "active_stages": [],
  "drawing_census": null,
  "notes": [
    "Host spans sum observed wall windows; exclusive time excludes union of direct same-thread child windows. Concurrent windows can overlap.",
    "Native wall includes IPC, provider work and host handling. Provider substage timings are fresh SDK samples and may overlap; do not add these totals to host/native wall to claim a critical path.",
    "Cache hits never accumulate historical provider timings.",
    "Native wall is the sum of request windows; native_request_union_ms excludes overlaps between concurrent requests.",
    "Incomplete, non-finite or overflowing provider timing samples rejected: 0"
  ]
})");
}

TEST(TimingReport, HostSpansComeInNameOrderWithInclusiveAndExclusiveTimes) {
  Harness h;
  {
    SpanGuard b = h.recorder.enter_span("b", true);
    h.clock.advance(milliseconds(10));
    SpanGuard a = h.recorder.enter_span("a", false);
    h.clock.advance(milliseconds(4));
  }
  h.recorder.finish();
  base::JsonValue report = job_observability::write_timing_report(h.recorder);
  EXPECT_EQ(compact(member(report, "host_spans")),
            R"({"a":{"count":1,"inclusive_ms":4.0,"exclusive_ms":4.0},)"
            R"("b":{"count":1,"inclusive_ms":14.0,"exclusive_ms":10.0}})");
  EXPECT_EQ(compact(member(report, "active_stages")), "[]");
}

TEST(TimingReport, ReportBeforeFinishCountsWhatIsStillOpen) {
  Harness h;
  SpanGuard stage = h.recorder.enter_span("render.session", true);
  h.clock.advance(milliseconds(2));
  NativeRequestGuard done = h.recorder.begin_native_request();
  h.clock.advance(milliseconds(3));
  done.finish(NativeRequestOutcome::Success);
  NativeRequestGuard open = h.recorder.begin_native_request();
  h.clock.advance(milliseconds(5));

  base::JsonValue report = job_observability::write_timing_report(h.recorder);
  EXPECT_EQ(compact(member(report, "job_elapsed_ms")), "10.0");
  EXPECT_EQ(compact(member(report, "counts")),
            R"({"fresh_requests":2,"fresh_success":1,"cache_hits":0,"omitted":0,"fatal":0,)"
            R"("active_requests":1,"outputs":0})");
  EXPECT_EQ(compact(member(report, "native_wall_ms")), "8.0");
  EXPECT_EQ(compact(member(report, "native_request_union_ms")), "8.0");
  EXPECT_EQ(compact(member(report, "active_stages")),
            R"([{"stage":"render.session","elapsed_ms":10.0},)"
            R"({"stage":"native.kestle_request","elapsed_ms":5.0}])");
}

TEST(TimingReport, DrawingCensusHoldsTraceRecordsWhenEnabled) {
  Harness h;
  h.recorder.record_request_trace({1, "ignored", "", "", "", false});  // not enabled yet
  h.recorder.enable_request_trace();
  h.recorder.record_request_trace({7, "model:a", "ab12", "illustration", "top", true});
  base::JsonValue report = job_observability::write_timing_report(h.recorder);
  EXPECT_EQ(compact(member(report, "drawing_census")),
            R"({"records":[{"request_id":7,"source_identity":"model:a","source_sha256":"ab12",)"
            R"("kind":"illustration","side":"top","clipped":true}],"dropped":0})");
}

TEST(RequestTrace, KeepsAtMost4096RecordsAndCountsTheRest) {
  RequestTrace trace;
  trace.append_sample({1, "", "", "", "", false});
  EXPECT_TRUE(trace.records.empty());
  EXPECT_EQ(model_executor::drawing_census(trace), std::nullopt);
  trace.enabled = true;
  for (std::uint64_t i = 0; i < kRequestTraceCapacity + 3; ++i) {
    trace.append_sample({i, "", "", "", "", false});
  }
  EXPECT_EQ(trace.records.size(), kRequestTraceCapacity);
  EXPECT_EQ(trace.dropped, 3u);
  std::optional<base::JsonValue> census = model_executor::drawing_census(trace);
  ASSERT_TRUE(census.has_value());
  EXPECT_EQ(member_names(*census), (std::vector<std::string>{"records", "dropped"}));
  EXPECT_EQ(compact(member(*census, "dropped")), "3");
}

TEST(TimingReport, FreshImportAddsStageTimingsReuseWorkAndTheSixthNote) {
  Harness h;
  ImportStageTimingCallback stages(h.recorder);
  stages(3, JobDuration{2, 123'456'789});
  stages(9, JobDuration::from_nanoseconds(nanoseconds(10)));
  stages(9, JobDuration::from_nanoseconds(nanoseconds(1)));
  stages(0, JobDuration::max());
  stages(17, JobDuration{1, 0});                                  // not a stage: ignored
  ImportStageTimingCallback{std::nullopt}(4, JobDuration{1, 0});  // no recorder: nothing

  ImportReuseWorkCounters counters;
  counters.definitions = 3;
  counters.memo_jcs_hashes = 9;
  ImportReuseWorkCallback reuse(h.recorder);
  reuse(ImportReuseWorkCounters{});
  reuse(counters);  // replaces the earlier object
  h.recorder.finish();
  reuse(ImportReuseWorkCounters{});  // after finish: discarded

  base::JsonValue report = job_observability::write_timing_report(h.recorder);
  EXPECT_EQ(member_names(report),
            (std::vector<std::string>{
                "schema", "job_elapsed_ms", "counts", "native_wall_ms", "native_request_union_ms",
                "provider_samples", "provider_timings_ms", "host_spans", "active_stages",
                "drawing_census", "notes", "import_stage_timings", "import_reuse_work"}));
  EXPECT_EQ(compact(member(report, "import_stage_timings")),
            R"({"components":{"count":1,"elapsed_ms":2123.456789},)"
            R"("components.source_plot":{"count":2,"elapsed_ms":0.000011},)"
            R"("source_context":{"count":1,"elapsed_ms":1.8446744073709552e+22}})");
  const base::JsonArray& notes = member(report, "notes").as_array();
  ASSERT_EQ(notes.size(), 6u);
  EXPECT_TRUE(notes[5].as_string().starts_with("Import stage durations are diagnostic subsets"));

  const base::JsonValue& work = member(report, "import_reuse_work");
  EXPECT_EQ(member_names(work),
            (std::vector<std::string>{
                "definitions", "nodes", "edges", "initial_hashes", "refinement_hashes", "rounds",
                "max_nodes", "max_rounds", "injective_successes", "legacy_equal_fallbacks",
                "cap_fallbacks", "equitable_early_fallbacks", "memo_lookups", "memo_hits",
                "memo_misses", "memo_skipped", "memo_encoded_bytes", "memo_jcs_hashes"}));
  EXPECT_EQ(compact(member(work, "definitions")), "3");
  EXPECT_EQ(compact(member(work, "memo_jcs_hashes")), "9");
}

TEST(TimingReport, ImportStageNamesByNumber) {
  EXPECT_EQ(import_stage_name(0), "source_context");
  EXPECT_EQ(import_stage_name(3), "components");
  EXPECT_EQ(import_stage_name(8), "finalize");
  EXPECT_EQ(import_stage_name(16), "components.model_append");
  EXPECT_EQ(import_stage_name(17), "");
}

// Milliseconds are (nanoseconds / 1e9 + seconds) × 1000 in that order, so one nanosecond is
// not exactly 1e-6 but the double nearest that product.
TEST(TimingReport, DurationsSmallerThanTenNanosecondsUseExponentForm) {
  Harness h;
  h.recorder.record_import_stage_timing("a", JobDuration::from_nanoseconds(nanoseconds(1)));
  h.recorder.record_import_stage_timing("b", JobDuration::from_nanoseconds(nanoseconds(10)));
  base::JsonValue report = job_observability::write_timing_report(h.recorder);
  EXPECT_EQ(
      compact(member(report, "import_stage_timings")),
      R"({"a":{"count":1,"elapsed_ms":1.0000000000000002e-6},"b":{"count":1,"elapsed_ms":0.00001}})");
}

struct ProviderSampleCase {
  std::string label;
  std::string sample;
  bool accepted;
};

TEST(JobObservabilityProviderSamples, OnlyCompleteFiniteNonNegativeSamplesAreSummed) {
  const std::vector<ProviderSampleCase> cases = {
      {"complete",
       R"({"source_preparation_ms":1.5,"linework_ms":2,"illustration_ms":0,"attachment_encoding_ms":0.25,"extra":"x"})",
       true},
      {"missing member", R"({"source_preparation_ms":1,"linework_ms":2,"illustration_ms":3})",
       false},
      {"negative",
       R"({"source_preparation_ms":-1,"linework_ms":2,"illustration_ms":3,"attachment_encoding_ms":4})",
       false},
      {"number as text",
       R"({"source_preparation_ms":"1","linework_ms":2,"illustration_ms":3,"attachment_encoding_ms":4})",
       false},
      {"too large for a double",
       R"({"source_preparation_ms":1e400,"linework_ms":2,"illustration_ms":3,"attachment_encoding_ms":4})",
       false},
      {"not an object", "[1,2,3,4]", false},
  };
  for (const ProviderSampleCase& c : cases) {
    SCOPED_TRACE(c.label);
    Harness h;
    NativeRequestGuard request = h.recorder.begin_native_request();
    base::JsonValue sample = parse(c.sample);
    request.finish(NativeRequestOutcome::Success, &sample);
    base::JsonValue report = job_observability::write_timing_report(h.recorder);
    EXPECT_EQ(compact(member(report, "provider_samples")), c.accepted ? "1" : "0");
    const std::string rejected = member(report, "notes").as_array()[4].as_string();
    EXPECT_TRUE(rejected.ends_with(c.accepted ? ": 0" : ": 1")) << rejected;
    if (c.accepted) {
      EXPECT_EQ(compact(member(report, "provider_timings_ms")),
                R"({"attachment_encoding_ms":0.25,"illustration_ms":0.0,"linework_ms":2.0,)"
                R"("source_preparation_ms":1.5})");
    }
  }
}

TEST(JobObservabilityProviderSamples, FirstSamplePerRequestAndOverflowKeepsTheSums) {
  Harness h;
  const base::JsonValue big = parse(
      R"({"source_preparation_ms":1e308,"linework_ms":0,"illustration_ms":0,"attachment_encoding_ms":0})");
  NativeRequestGuard first = h.recorder.begin_native_request();
  h.recorder.record_provider_timings(big);  // the first open request of this thread
  h.recorder.record_provider_timings(big);  // a second sample for it is ignored
  first.finish(NativeRequestOutcome::Success, &big);
  NativeRequestGuard second = h.recorder.begin_native_request();
  second.finish(NativeRequestOutcome::Success, &big);  // would overflow the sum: rejected

  // A sample from a thread with no open request of its own changes nothing.
  NativeRequestGuard third = h.recorder.begin_native_request();
  std::thread([&] { h.recorder.record_provider_timings(big); }).join();
  third.finish(NativeRequestOutcome::Success);

  base::JsonValue report = job_observability::write_timing_report(h.recorder);
  EXPECT_EQ(compact(member(report, "provider_samples")), "1");
  EXPECT_EQ(compact(member(member(report, "provider_timings_ms"), "source_preparation_ms")),
            "1e+308");
  EXPECT_EQ(member(report, "notes").as_array()[4].as_string(),
            "Incomplete, non-finite or overflowing provider timing samples rejected: 1");
}

}  // namespace
}  // namespace tarn

namespace tarn {
namespace {

// A fresh directory removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarn-timings-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const std::filesystem::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}

TEST(PublishTimingReport, WritesTheReportOnlyAsANewFile) {
  TempDir dir;
  Harness h;
  h.clock.advance(milliseconds(1500));
  h.recorder.finish();
  std::vector<std::string> warnings;

  publish_timing_report(std::nullopt, h.recorder, {}, {}, warnings);
  EXPECT_TRUE(warnings.empty());
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

  const std::filesystem::path report = dir.path() / "timings.json";
  publish_timing_report(report, h.recorder, {}, {}, warnings);
  EXPECT_TRUE(warnings.empty());
  const std::string written = read_file(report);
  EXPECT_EQ(written, base::json_indented_text(job_observability::write_timing_report(h.recorder)));
  EXPECT_TRUE(written.starts_with("{\n  \"schema\": \"tarn.timings.a0\",\n"));
  // Only the report itself is left: no staging file remains beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

  // A second run never replaces it.
  publish_timing_report(report, h.recorder, {}, {}, warnings);
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "Timing report omitted (" + report.string() +
                          "): timing reports use no-clobber publication; choose a fresh file"}));
  EXPECT_EQ(read_file(report), written);
}

TEST(PublishTimingReport, RefusesAPathThatIsAnInputOrAnOutputOfTheCommand) {
  TempDir dir;
  Harness h;
  h.recorder.finish();
  const std::filesystem::path input = dir.path() / "board.kicad_pcb";
  const std::filesystem::path output = dir.path() / "board.svg";
  write_file(input, "(kicad_pcb)");
  write_file(output, "<svg/>");
  const std::filesystem::path link_to_output = dir.path() / "link.json";
  std::filesystem::create_symlink(output, link_to_output);

  std::vector<std::string> warnings;
  publish_timing_report(input, h.recorder, {input}, {output}, warnings);
  publish_timing_report(link_to_output, h.recorder, {input}, {output}, warnings);
  const std::string reason = "): path aliases a protected input or completed output";
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "Timing report omitted (" + input.string() + reason,
                          "Timing report omitted (" + link_to_output.string() + reason}));
  EXPECT_EQ(read_file(input), "(kicad_pcb)");
  EXPECT_EQ(read_file(output), "<svg/>");
}

TEST(PublishTimingReport, PublicationFailureBecomesAWarning) {
  TempDir dir;
  Harness h;
  h.recorder.finish();
  // The folder of the report is a plain file, so publication cannot make it a directory.
  write_file(dir.path() / "not-a-folder", "x");
  const std::filesystem::path report = dir.path() / "not-a-folder" / "timings.json";
  std::vector<std::string> warnings;
  publish_timing_report(report, h.recorder, {}, {}, warnings);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(warnings[0].starts_with("Timing report omitted (" + report.string() + "): "))
      << warnings[0];
  EXPECT_GT(warnings[0].size(), ("Timing report omitted (" + report.string() + "): ").size());
  EXPECT_EQ(read_file(dir.path() / "not-a-folder"), "x");
}

}  // namespace
}  // namespace tarn
