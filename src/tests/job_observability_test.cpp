#include "src/job_observability.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "src/tests/fake_job_clock.hpp"

namespace tarn {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

using job_test::FakeClock;

// Collects progress output, one element per line.
class CapturedLines {
 public:
  TextSink sink() {
    return [lines = lines_, mutex = mutex_](std::string_view text) {
      std::lock_guard guard(*mutex);
      std::size_t start = 0;
      while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        lines->emplace_back(text.substr(start, end - start));
        start = end + 1;
      }
    };
  }
  std::vector<std::string> lines() const {
    std::lock_guard guard(*mutex_);
    return *lines_;
  }
  std::vector<std::string> take() {
    std::lock_guard guard(*mutex_);
    return std::exchange(*lines_, {});
  }

 private:
  std::shared_ptr<std::vector<std::string>> lines_ = std::make_shared<std::vector<std::string>>();
  std::shared_ptr<std::mutex> mutex_ = std::make_shared<std::mutex>();
};

struct Harness {
  FakeClock clock;
  CapturedLines output;
  JobObservability recorder;

  // The heartbeat is off unless asked for: these tests move the clock themselves, and a heartbeat
  // line printed at an unlucky moment would change what they expect.
  explicit Harness(bool progress = true, bool heartbeat = false)
      : recorder(JobObservability::create(
            JobObservability::Options{progress, output.sink(), clock.function(), heartbeat})) {}
};

std::string line(std::string_view elapsed, std::string_view stage, int fresh = 0, int success = 0,
                 int cache = 0, int omitted = 0, int fatal = 0, int active = 0, int outputs = 0) {
  return "[tarn] " + std::string(elapsed) + "s stage=" + std::string(stage) +
         " fresh=" + std::to_string(fresh) + " success=" + std::to_string(success) +
         " cache=" + std::to_string(cache) + " omitted=" + std::to_string(omitted) +
         " fatal=" + std::to_string(fatal) + " active=" + std::to_string(active) +
         " outputs=" + std::to_string(outputs);
}

SpanTotal total_of(const JobObservability& recorder, const std::string& name) {
  return recorder.read_state([&](const JobState& state, JobInstant) {
    auto found = state.span_totals.find(name);
    return found == state.span_totals.end() ? SpanTotal{} : found->second;
  });
}

JobDuration ms(std::int64_t value) { return JobDuration::from_nanoseconds(milliseconds(value)); }

// --- Durations --------------------------------------------------------------------------------

TEST(JobDuration, AdditionSaturatesAndMillisecondsFollowTheFixedFormula) {
  EXPECT_EQ(ms(1500).saturating_add(ms(700)), (JobDuration{2, 200'000'000}));
  EXPECT_EQ(JobDuration::max().saturating_add(JobDuration{0, 1}), JobDuration::max());
  EXPECT_EQ((JobDuration{UINT64_MAX, 600'000'000}).saturating_add(JobDuration{0, 500'000'000}),
            JobDuration::max());
  EXPECT_EQ(ms(4).saturating_sub(ms(5)), JobDuration::zero());
  EXPECT_EQ((JobDuration{3, 100}).saturating_sub(JobDuration{1, 200}),
            (JobDuration{1, 999'999'900}));
  EXPECT_EQ((JobDuration{2, 123'456'789}).to_millis(), 2123.456789);
  EXPECT_EQ(JobDuration::max().to_millis(), 1.8446744073709552e+22);

  const JobInstant t0{};
  EXPECT_EQ(duration_between(t0 + milliseconds(5), t0), JobDuration::zero());
  EXPECT_EQ(duration_between(t0, t0 + nanoseconds(1'000'000'007)), (JobDuration{1, 7}));
}

// --- Span arithmetic --------------------------------------------------------------------------

struct SpanWindow {
  std::uint64_t id;
  std::optional<std::uint64_t> parent;
  std::int64_t start_ms;
  std::optional<std::int64_t> end_ms;  // none: still open when the parent ends
};

struct ExclusiveCase {
  std::string label;
  std::int64_t parent_start_ms;
  std::int64_t parent_end_ms;
  std::vector<std::pair<std::int64_t, std::int64_t>> closed_children;
  std::vector<std::int64_t> open_children_starts;
  std::int64_t expected_exclusive_ms;
};

TEST(JobStateEndSpan, ExclusiveTimeSubtractsTheUnionOfDirectChildWindows) {
  const JobInstant t0 = JobInstant{} + std::chrono::hours(1);
  const std::vector<ExclusiveCase> cases = {
      {"no children", 0, 10, {}, {}, 10},
      {"one closed child", 0, 10, {{2, 6}}, {}, 6},
      {"overlapping children", 0, 10, {{1, 5}, {2, 7}}, {}, 4},
      {"touching children merge", 0, 10, {{1, 4}, {4, 6}}, {}, 5},
      {"disjoint children", 0, 10, {{1, 2}, {5, 8}}, {}, 6},
      {"open child counts to the parent's end", 0, 10, {}, {7}, 7},
      {"closed and open children", 0, 10, {{0, 3}}, {2}, 0},
  };
  for (const ExclusiveCase& c : cases) {
    SCOPED_TRACE(c.label);
    JobState state;
    state.started_at = t0;
    const auto at = [&](std::int64_t value) { return t0 + milliseconds(value); };
    OpenSpan parent{std::nullopt, "parent", {}, at(c.parent_start_ms), std::this_thread::get_id()};
    for (auto [start, end] : c.closed_children) {
      parent.closed_child_windows.emplace_back(at(start), at(end));
    }
    state.open_spans.emplace(1, parent);
    std::uint64_t next_id = 2;
    for (std::int64_t start : c.open_children_starts) {
      state.open_spans.emplace(next_id++, OpenSpan{1, "child", {}, at(start), {}});
    }
    state.end_span(1, at(c.parent_end_ms));
    const SpanTotal& total = state.span_totals.at("parent");
    EXPECT_EQ(total.count, 1u);
    EXPECT_EQ(total.wall, ms(c.parent_end_ms - c.parent_start_ms));
    EXPECT_EQ(total.exclusive, ms(c.expected_exclusive_ms));
    EXPECT_EQ(state.open_spans.count(1), 0u);
  }
}

TEST(JobStateEndSpan, ReversedClockAndUnknownIdsAddNothingHarmful) {
  const JobInstant t0 = JobInstant{} + std::chrono::hours(1);
  JobState state;
  state.open_spans.emplace(1, OpenSpan{std::nullopt, "late", {}, t0 + milliseconds(5), {}});
  state.end_span(7, t0);  // not open: ignored
  EXPECT_TRUE(state.span_totals.empty());
  state.end_span(1, t0);  // clock reads earlier than the start
  EXPECT_EQ(state.span_totals.at("late").wall, JobDuration::zero());
  EXPECT_EQ(state.span_totals.at("late").exclusive, JobDuration::zero());
}

TEST(JobObservability, NestedSpansOnOneThreadAreTimedThroughTheRecorder) {
  Harness h(false);
  {
    SpanGuard parent = h.recorder.enter_span("stage.parent", true);
    h.clock.advance(milliseconds(3));
    {
      SpanGuard child = h.recorder.enter_span("stage.child", false);
      h.clock.advance(milliseconds(4));
    }
    h.clock.advance(milliseconds(3));
  }
  EXPECT_EQ(total_of(h.recorder, "stage.parent").wall, ms(10));
  EXPECT_EQ(total_of(h.recorder, "stage.parent").exclusive, ms(6));
  EXPECT_EQ(total_of(h.recorder, "stage.child").wall, ms(4));
  EXPECT_EQ(total_of(h.recorder, "stage.child").exclusive, ms(4));

  // A span of the same name adds to the same total.
  {
    SpanGuard again = h.recorder.enter_span("stage.child", false);
    h.clock.advance(milliseconds(1));
  }
  EXPECT_EQ(total_of(h.recorder, "stage.child").count, 2u);
}

TEST(JobObservability, ParentEndingFirstCountsTheOpenChildUpToItsEnd) {
  Harness h(false);
  SpanGuard parent = h.recorder.enter_span("parent", false);
  h.clock.advance(milliseconds(2));
  SpanGuard child = h.recorder.enter_span("child", false);
  h.clock.advance(milliseconds(5));
  parent.close();
  h.clock.advance(milliseconds(10));
  child.close();
  EXPECT_EQ(total_of(h.recorder, "parent").wall, ms(7));
  EXPECT_EQ(total_of(h.recorder, "parent").exclusive, ms(2));
  EXPECT_EQ(total_of(h.recorder, "child").wall, ms(15));
  EXPECT_EQ(total_of(h.recorder, "child").exclusive, ms(15));
}

TEST(JobObservability, SpansOfAnotherThreadAreRootsAndNamesAreCut) {
  Harness h(false);
  SpanGuard main_span = h.recorder.enter_span("main", false);
  std::uint64_t worker_id = 0;
  std::thread worker([&] {
    SpanGuard worker_span = h.recorder.enter_span("worker", false);
    worker_id = worker_span.id();
    SpanGuard nested = h.recorder.enter_span("worker.nested", false);
    h.recorder.read_state([&](const JobState& state, JobInstant) {
      EXPECT_EQ(state.open_spans.at(worker_id).parent, std::nullopt);
      EXPECT_EQ(state.open_spans.at(nested.id()).parent, worker_id);
      return 0;
    });
  });
  worker.join();

  // 600 two-byte characters: the kept name is the first 512 characters, 1024 bytes.
  std::string long_name;
  for (int i = 0; i < 600; ++i) long_name += "\xc3\xa9";
  SpanGuard long_span = h.recorder.enter_span(long_name, false);
  h.recorder.read_state([&](const JobState& state, JobInstant) {
    EXPECT_EQ(state.open_spans.at(long_span.id()).name, long_name.substr(0, 1024));
    return 0;
  });
  EXPECT_EQ(cut_span_name("short"), "short");
}

// --- Requests ---------------------------------------------------------------------------------

TEST(JobObservability, RequestsShareTheIdSequenceAndAccountWallAndUnion) {
  Harness h(false);
  SpanGuard stage = h.recorder.enter_span("render.session", false);
  EXPECT_EQ(stage.id(), 1u);
  NativeRequestGuard first = h.recorder.begin_native_request();
  EXPECT_EQ(first.id(), 2u);
  h.recorder.read_state([](const JobState& state, JobInstant) {
    EXPECT_EQ(state.last_id, 3u);  // the request's span took id 3
    EXPECT_EQ(state.open_spans.at(3).name, "native.kestle_request");
    return 0;
  });
  h.clock.advance(milliseconds(4));
  NativeRequestGuard second = h.recorder.begin_native_request();
  h.clock.advance(milliseconds(2));
  first.finish(NativeRequestOutcome::Success);
  h.clock.advance(milliseconds(3));
  second.finish(NativeRequestOutcome::Omitted);
  h.clock.advance(milliseconds(10));
  {
    NativeRequestGuard abandoned = h.recorder.begin_native_request();
    h.clock.advance(milliseconds(1));
  }  // released without finish: fatal

  h.recorder.read_state([&](const JobState& state, JobInstant) {
    EXPECT_EQ(state.fresh, 3u);
    EXPECT_EQ(state.success, 1u);
    EXPECT_EQ(state.omitted, 1u);
    EXPECT_EQ(state.fatal, 1u);
    EXPECT_TRUE(state.open_native_requests.empty());
    EXPECT_EQ(state.native_request_wall, ms(6 + 5 + 1));
    EXPECT_EQ(state.native_request_union, ms(9 + 1));
    EXPECT_FALSE(state.native_busy_since.has_value());
    EXPECT_EQ(state.span_totals.at("native.kestle_request").count, 3u);
    return 0;
  });
}

TEST(JobObservability, FinishClosesEverythingAndLaterRecordingIsInert) {
  Harness h(false);
  SpanGuard stage = h.recorder.enter_span("stage", false);
  NativeRequestGuard open_request = h.recorder.begin_native_request();
  NativeRequestGuard finished_late = h.recorder.begin_native_request();
  h.clock.advance(milliseconds(8));
  h.recorder.finish();
  h.recorder.finish();  // a second finish changes nothing

  h.clock.advance(milliseconds(5));
  finished_late.finish(NativeRequestOutcome::Success);
  SpanGuard after = h.recorder.enter_span("after", true);
  EXPECT_FALSE(after.active());
  after.close();
  NativeRequestGuard late_request = h.recorder.begin_native_request();
  EXPECT_FALSE(late_request.active());
  h.recorder.record_cache_hit();
  h.recorder.record_published_output("out.svg");
  h.recorder.record_import_stage_timing("routing", ms(3));
  stage.close();

  h.recorder.read_state([&](const JobState& state, JobInstant) {
    EXPECT_FALSE(state.is_open());
    EXPECT_EQ(state.fresh, 2u);
    EXPECT_EQ(state.success, 0u);
    EXPECT_EQ(state.fatal, 2u);  // both requests were still open at finish
    EXPECT_EQ(state.cache, 0u);
    EXPECT_EQ(state.outputs, 0u);
    EXPECT_TRUE(state.import_stage_timings.empty());
    EXPECT_TRUE(state.open_spans.empty());
    EXPECT_TRUE(state.open_native_requests.empty());
    EXPECT_EQ(state.native_request_wall, ms(16));
    EXPECT_EQ(state.native_request_union, ms(8));
    EXPECT_EQ(state.span_totals.at("stage").wall, ms(8));
    EXPECT_EQ(state.span_totals.count("after"), 0u);
    return 0;
  });
}

TEST(JobObservability, ImportStageTimingsAndCacheEventsAreTotalled) {
  Harness h;
  h.recorder.record_import_stage_timing("routing", ms(3));
  h.recorder.record_import_stage_timing("routing", ms(4));
  h.recorder.record_import_cache_event("hit");
  h.recorder.record_schematic_cache_event("miss");
  h.recorder.read_state([&](const JobState& state, JobInstant) {
    EXPECT_EQ(state.import_stage_timings.at("routing").count, 2u);
    EXPECT_EQ(state.import_stage_timings.at("routing").total, ms(7));
    EXPECT_EQ(state.span_totals.at("import.cache.hit").count, 1u);
    EXPECT_EQ(state.span_totals.at("project.cache.miss").count, 1u);
    EXPECT_TRUE(state.open_spans.empty());
    return 0;
  });
  EXPECT_EQ(h.output.lines(), (std::vector<std::string>{"[tarn] native import cache hit",
                                                        "[tarn] Source schematic cache miss"}));
}

// --- Progress lines ---------------------------------------------------------------------------

TEST(JobObservabilityProgress, AnnouncedStagesPrintOpeningClosingAndDoneLines) {
  Harness h;
  h.clock.advance(milliseconds(3400));
  {
    SpanGuard acquire = h.recorder.enter_span("input.acquire_native", true);
    h.clock.advance(milliseconds(200));
  }
  {
    SpanGuard outer = h.recorder.enter_span("output.publish", true);
    SpanGuard inner = h.recorder.enter_span("output.prepare", true);
    inner.close();  // closes inside an open span: the line names that span
  }
  h.recorder.finish();
  EXPECT_EQ(h.output.take(), (std::vector<std::string>{
                                 line("3.4", "input.acquire_native"),
                                 line("3.6", "working"),
                                 line("3.6", "output.publish"),
                                 line("3.6", "output.prepare"),
                                 line("3.6", "output.publish"),
                                 line("3.6", "working"),
                                 line("3.6", "done"),
                             }));
  EXPECT_FALSE(h.recorder.heartbeat_started());
}

TEST(JobObservabilityProgress, UnforcedLinesWaitForAWholeSecond) {
  Harness h;
  h.recorder.refresh_progress();  // nothing printed yet: due
  h.clock.advance(milliseconds(999));
  h.recorder.refresh_progress();
  h.recorder.record_cache_hit();
  h.clock.advance(milliseconds(1));
  h.recorder.record_cache_hit();
  h.clock.advance(milliseconds(500));
  h.recorder.record_published_output("board.svg");
  EXPECT_EQ(h.output.take(), (std::vector<std::string>{
                                 line("0.0", "working"),
                                 line("1.0", "working", 0, 0, 2),
                                 "[tarn] published board.svg",
                             }));
  h.recorder.read_state([](const JobState& state, JobInstant) {
    EXPECT_EQ(state.cache, 2u);
    EXPECT_EQ(state.outputs, 1u);
    return 0;
  });
}

TEST(JobObservabilityProgress, RequestCountsAppearInTheLine) {
  Harness h;
  SpanGuard stage = h.recorder.enter_span("render.session", true);
  h.clock.advance(milliseconds(1000));
  NativeRequestGuard request = h.recorder.begin_native_request();
  h.clock.advance(milliseconds(1000));
  request.finish(NativeRequestOutcome::Success);
  h.recorder.finish();
  EXPECT_EQ(h.output.take(), (std::vector<std::string>{
                                 line("0.0", "render.session"),
                                 line("1.0", "native.kestle_request", 1, 0, 0, 0, 0, 1),
                                 line("2.0", "render.session", 1, 1),
                                 line("2.0", "done", 1, 1),
                             }));
}

TEST(JobObservabilityProgress, QuietModePrintsNothingAndStartsNoThread) {
  Harness h(false, true);
  SpanGuard stage = h.recorder.enter_span("input.select", true);
  NativeRequestGuard request = h.recorder.begin_native_request();
  request.finish(NativeRequestOutcome::Success);
  h.recorder.record_published_output("a.svg");
  h.recorder.record_import_cache_event("hit");
  EXPECT_FALSE(h.recorder.heartbeat_started());
  stage.close();
  h.recorder.finish();
  EXPECT_TRUE(h.output.lines().empty());
  EXPECT_EQ(total_of(h.recorder, "input.select").count, 1u);
  h.recorder.read_state([](const JobState& state, JobInstant) {
    EXPECT_EQ(state.success, 1u);
    EXPECT_EQ(state.outputs, 1u);
    return 0;
  });
}

bool process_has_thread_named(std::string_view name) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error)) {
    std::ifstream comm(entry.path() / "comm");
    std::string text;
    std::getline(comm, text);
    if (text == name) return true;
  }
  return false;
}

TEST(JobObservabilityProgress, HeartbeatThreadPrintsWhileTheJobRunsAndIsJoinedByFinish) {
  Harness h(true, true);
  SpanGuard stage = h.recorder.enter_span("render.session", true);
  EXPECT_TRUE(h.recorder.heartbeat_started());
  EXPECT_TRUE(process_has_thread_named("tarn-progress"));
  h.clock.advance(milliseconds(2000));
  // The heartbeat wakes at least once a second; wait (generously) until it has printed.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (h.output.lines().size() < 2 && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(milliseconds(20));
  }
  std::vector<std::string> lines = h.output.lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], line("0.0", "render.session"));
  EXPECT_EQ(lines[1], line("2.0", "render.session"));
  // The fake clock stands still, so the one-second rule stops further heartbeat lines.
  h.recorder.finish();
  EXPECT_FALSE(h.recorder.heartbeat_started());
  EXPECT_EQ(h.output.lines().back(), line("2.0", "done"));
}

TEST(JobObservabilityProgress, DroppingTheLastHandleStopsTheHeartbeat) {
  FakeClock clock;
  CapturedLines output;
  {
    JobObservability recorder = JobObservability::create(
        JobObservability::Options{true, output.sink(), clock.function(), true});
    SpanGuard stage = recorder.enter_span("stage", true);
    EXPECT_TRUE(recorder.heartbeat_started());
  }  // no finish: the handle's release stops and joins the thread
  EXPECT_EQ(output.lines().size(), 2u);
}

TEST(JobObservabilityConcurrency, WorkersRecordingAtOnceLoseNothing) {
  CapturedLines output;
  JobObservability recorder =
      JobObservability::create(JobObservability::Options{true, output.sink(), {}, true});
  SpanGuard stage = recorder.enter_span("render.session", true);
  constexpr int kThreads = 4;
  constexpr int kRounds = 200;
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        SpanGuard span = recorder.enter_span("worker", false);
        NativeRequestGuard request = recorder.begin_native_request();
        recorder.record_cache_hit();
        request.finish(NativeRequestOutcome::Success);
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  stage.close();
  recorder.finish();
  const std::uint64_t total = kThreads * kRounds;
  recorder.read_state([&](const JobState& state, JobInstant) {
    EXPECT_EQ(state.fresh, total);
    EXPECT_EQ(state.success, total);
    EXPECT_EQ(state.cache, total);
    EXPECT_EQ(state.span_totals.at("worker").count, total);
    EXPECT_EQ(state.span_totals.at("native.kestle_request").count, total);
    EXPECT_EQ(state.last_id, 1 + 3 * total);  // span, request and request span per round
    EXPECT_TRUE(state.thread_stacks.empty());
    return 0;
  });
  for (const std::string& text : output.lines()) EXPECT_TRUE(text.starts_with("[tarn] ")) << text;
  EXPECT_TRUE(output.lines().back().find("stage=done") != std::string::npos);
}

}  // namespace
}  // namespace tarn
