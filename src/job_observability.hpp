#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/json_value.hpp"
#include "src/console.hpp"
#include "src/job_duration.hpp"
#include "src/request_trace.hpp"

namespace tarn {

// Longest span or stage name kept, in Unicode scalar values.
inline constexpr std::size_t kMaxSpanNameChars = 512;

struct SpanTotal {
  std::uint64_t count = 0;
  JobDuration wall;
  JobDuration exclusive;
};

struct StageTimingTotal {
  std::uint64_t count = 0;
  JobDuration total;
};

struct OpenSpan {
  std::optional<std::uint64_t> parent;
  std::string name;
  std::vector<std::pair<JobInstant, JobInstant>> closed_child_windows;
  JobInstant start;
  std::thread::id thread;
};

struct OpenNativeRequest {
  JobInstant start;
  std::thread::id thread;
  bool provider_timings_taken = false;
};

// The provider timing sums, in this order.
inline constexpr std::array<std::string_view, 4> kProviderTimingNames = {
    "source_preparation_ms", "linework_ms", "illustration_ms", "attachment_encoding_ms"};

// Everything the recorder knows about one command; guarded by the recorder's state lock.
struct JobState {
  RequestTrace request_trace;
  std::string last_progress_label;
  // Footprint-reuse work counters handed over whole by the KiCad import.
  std::optional<base::JsonValue> import_reuse_work;
  JobInstant started_at;
  JobDuration native_request_wall;
  JobDuration native_request_union;
  std::optional<JobInstant> finished_at;
  std::optional<JobInstant> native_busy_since;
  std::optional<JobInstant> last_progress_at;
  std::unordered_map<std::thread::id, std::vector<std::uint64_t>> thread_stacks;
  std::uint64_t last_id = 0;
  std::uint64_t fresh = 0;
  std::uint64_t success = 0;
  std::uint64_t cache = 0;
  std::uint64_t omitted = 0;
  std::uint64_t fatal = 0;
  std::uint64_t outputs = 0;
  std::map<std::string, SpanTotal> span_totals;
  std::map<std::string, StageTimingTotal> import_stage_timings;
  std::map<std::uint64_t, OpenSpan> open_spans;
  std::map<std::uint64_t, OpenNativeRequest> open_native_requests;
  std::array<double, 4> provider_timing_sums = {0.0, 0.0, 0.0, 0.0};
  std::uint64_t provider_samples_accepted = 0;
  std::uint64_t provider_samples_rejected = 0;

  bool is_open() const { return !finished_at.has_value(); }

  // Ends span `id` at `now`: adds its wall and exclusive time to `span_totals` under its name and
  // hands its window to its parent. Exclusive time is the wall time minus the union of the
  // windows of its direct children on the same thread (children still open count up to `now`).
  // An id that is not open is ignored.
  void end_span(std::uint64_t id, JobInstant now);

  // Writes one progress line to `sink` when `progress_enabled` and the line is due: a forced line
  // with a new label always is, any other line only when none was printed yet or at least one
  // whole second has passed since the last.
  void emit_progress(bool progress_enabled, bool forced, JobInstant now, const TextSink& sink);

  // Adds a provider timing sample to the sums for open request `id`; only the first sample of a
  // request is considered. A sample that is not an object of four finite, non-negative numbers,
  // or that would make a sum non-finite, is counted as rejected and otherwise ignored.
  void record_provider_sample(std::uint64_t id, const base::JsonValue& sample);
};

// Cuts a name to its first `kMaxSpanNameChars` Unicode scalar values.
std::string cut_span_name(std::string_view name);

class SpanGuard;
class NativeRequestGuard;

enum class NativeRequestOutcome { Success, Omitted, Fatal };

// The per-command recorder of named, timed spans, geometry-server request counts and progress
// lines. A shared handle: copies refer to the same recorder, and any thread may use it.
class JobObservability {
 public:
  using ClockFunction = std::function<JobInstant()>;

  struct Options {
    bool progress_enabled = true;
    // Where progress lines go; standard error (under the process-wide lock) when empty.
    TextSink progress_sink;
    // The monotonic clock; steady_clock when empty.
    ClockFunction clock;
    // Whether announced spans and requests start the heartbeat thread (when progress is on).
    // Tests that drive a fake clock turn it off so that only their own calls print.
    bool heartbeat = true;
  };

  // Creates an open recorder started now; starts no thread.
  static JobObservability create(bool progress_enabled);
  static JobObservability create(Options options);

  SpanGuard enter_span(std::string_view name, bool announce) const;
  NativeRequestGuard begin_native_request() const;

  void record_cache_hit() const;
  void refresh_progress() const;
  void record_published_output(std::string_view path) const;
  void record_import_cache_event(std::string_view phase) const;
  void record_schematic_cache_event(std::string_view phase) const;
  void record_import_stage_timing(std::string_view stage_name, JobDuration duration) const;
  // Records a provider timing sample against the first open request of the calling thread.
  void record_provider_timings(const base::JsonValue& sample) const;
  // Replaces the stored import reuse work object while the job is open; otherwise drops it.
  void set_import_reuse_work(base::JsonValue work) const;
  void enable_request_trace() const;
  void record_request_trace(const RequestTraceSample& sample) const;

  // Ends every open span and request at one instant, prints the "done" line and stops the
  // heartbeat. Later recording is inert. Safe to call more than once.
  void finish() const;

  bool progress_enabled() const;
  // Whether a heartbeat thread has been started and not yet joined.
  bool heartbeat_started() const;

  // Runs `reader` on the state under the state lock and gives its result; `now` is the recorder's
  // clock reading taken under the lock.
  template <class Reader>
  auto read_state(Reader&& reader) const {
    std::lock_guard guard(state_->mutex);
    return std::forward<Reader>(reader)(static_cast<const JobState&>(state_->state),
                                        state_->clock());
  }

  // The state, its lock and what progress lines need; shared weakly with the heartbeat thread.
  struct StateCell {
    std::mutex mutex;
    JobState state;
    bool progress_enabled = true;
    bool heartbeat = true;
    TextSink sink;
    ClockFunction clock;
  };
  struct HeartbeatControl {
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
  };
  struct Shared;

 private:
  friend class SpanGuard;
  friend class NativeRequestGuard;

  explicit JobObservability(std::shared_ptr<Shared> shared);

  void ensure_heartbeat() const;
  void stop_heartbeat() const;
  void record_cache_event(std::string_view span_prefix, std::string_view line_prefix,
                          std::string_view phase) const;
  void end_span(std::uint64_t id, bool announce) const;
  void finish_native_request(std::uint64_t id, NativeRequestOutcome outcome,
                             const base::JsonValue* sample) const;

  std::shared_ptr<Shared> shared_;
  StateCell* state_;
};

// The guard of one open span; closing it (or releasing it) ends the span exactly once.
class SpanGuard {
 public:
  SpanGuard(SpanGuard&& other) noexcept;
  SpanGuard& operator=(SpanGuard&& other) noexcept;
  SpanGuard(const SpanGuard&) = delete;
  SpanGuard& operator=(const SpanGuard&) = delete;
  ~SpanGuard();

  void close();
  bool active() const { return active_; }
  std::uint64_t id() const { return id_; }

 private:
  friend class JobObservability;
  SpanGuard(bool active, std::uint64_t id, JobObservability recorder, bool announce);

  bool active_;
  std::uint64_t id_;
  JobObservability recorder_;
  bool announce_;
};

// The guard of one geometry-server request. Releasing an active guard without finishing it
// counts the request as fatal.
class NativeRequestGuard {
 public:
  NativeRequestGuard(NativeRequestGuard&& other) noexcept;
  NativeRequestGuard& operator=(NativeRequestGuard&& other) noexcept;
  NativeRequestGuard(const NativeRequestGuard&) = delete;
  NativeRequestGuard& operator=(const NativeRequestGuard&) = delete;
  ~NativeRequestGuard();

  // Ends the request with `outcome` and, when given, its provider timing sample.
  void finish(NativeRequestOutcome outcome, const base::JsonValue* sample = nullptr);
  static void finish_and_release(NativeRequestGuard guard, NativeRequestOutcome outcome,
                                 const base::JsonValue* sample = nullptr);

  bool active() const { return active_; }
  std::uint64_t id() const { return id_; }

 private:
  friend class JobObservability;
  NativeRequestGuard(bool active, std::uint64_t id, std::optional<SpanGuard> span,
                     JobObservability recorder);

  bool active_;
  std::uint64_t id_;
  std::optional<SpanGuard> span_;
  JobObservability recorder_;
};

}  // namespace tarn
