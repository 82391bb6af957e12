#include "src/job_observability.hpp"

#include <pthread.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace tarn {

namespace {

constexpr std::string_view kProgressPrefix = "[tarn] ";
constexpr auto kHeartbeatInterval = std::chrono::milliseconds(1000);

}  // namespace

std::string cut_span_name(std::string_view name) {
  std::size_t scalars = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // A byte that is not a UTF-8 continuation byte starts a new scalar value.
    if ((static_cast<unsigned char>(name[i]) & 0xC0) != 0x80) {
      if (scalars == kMaxSpanNameChars) return std::string(name.substr(0, i));
      ++scalars;
    }
  }
  return std::string(name);
}

// ---------------------------------------------------------------------------------------------
// JobState

void JobState::end_span(std::uint64_t id, JobInstant now) {
  auto found = open_spans.find(id);
  if (found == open_spans.end()) return;
  OpenSpan span = std::move(found->second);
  open_spans.erase(found);

  const JobDuration wall = duration_between(span.start, now);

  std::vector<std::pair<JobInstant, JobInstant>> windows = std::move(span.closed_child_windows);
  for (const auto& [other_id, other] : open_spans) {
    if (other.parent == id) windows.emplace_back(other.start, now);
  }
  std::sort(windows.begin(), windows.end());
  JobDuration covered;
  std::optional<std::pair<JobInstant, JobInstant>> run;
  for (const auto& window : windows) {
    if (run && window.first <= run->second) {
      run->second = std::max(run->second, window.second);
      continue;
    }
    if (run) covered = covered.saturating_add(duration_between(run->first, run->second));
    run = window;
  }
  if (run) covered = covered.saturating_add(duration_between(run->first, run->second));

  SpanTotal& total = span_totals[span.name];
  total.count += 1;
  total.wall = total.wall.saturating_add(wall);
  if (covered <= wall)
    total.exclusive = total.exclusive.saturating_add(wall.saturating_sub(covered));

  if (span.parent) {
    auto parent = open_spans.find(*span.parent);
    if (parent != open_spans.end())
      parent->second.closed_child_windows.emplace_back(span.start, now);
  }

  auto stack = thread_stacks.find(span.thread);
  if (stack != thread_stacks.end()) {
    std::erase(stack->second, id);
    if (stack->second.empty()) thread_stacks.erase(stack);
  }
}

void JobState::emit_progress(bool progress_enabled, bool forced, JobInstant now,
                             const TextSink& sink) {
  if (!progress_enabled) return;
  std::string label;
  if (!open_spans.empty()) {
    label = open_spans.rbegin()->second.name;
  } else {
    label = is_open() ? "working" : "done";
  }
  if (!forced || label == last_progress_label) {
    const bool due = !last_progress_at || duration_between(*last_progress_at, now).seconds >= 1;
    if (!due) return;
  }
  last_progress_at = now;
  last_progress_label = label;
  const double elapsed = duration_between(started_at, now).to_seconds();
  char elapsed_text[64];
  auto [end, error] = std::to_chars(elapsed_text, elapsed_text + sizeof elapsed_text, elapsed,
                                    std::chars_format::fixed, 1);
  std::string line(kProgressPrefix);
  line.append(elapsed_text, error == std::errc() ? end : elapsed_text);
  line += "s stage=" + label;
  line += " fresh=" + std::to_string(fresh);
  line += " success=" + std::to_string(success);
  line += " cache=" + std::to_string(cache);
  line += " omitted=" + std::to_string(omitted);
  line += " fatal=" + std::to_string(fatal);
  line += " active=" + std::to_string(open_native_requests.size());
  line += " outputs=" + std::to_string(outputs);
  line += '\n';
  sink(line);
}

namespace {

// A member of a provider sample as a finite, non-negative double.
std::optional<double> provider_sample_value(const base::JsonObject& members,
                                            std::string_view name) {
  const base::JsonValue* value = base::find_member(members, name);
  if (value == nullptr || !value->is_number()) return std::nullopt;
  const std::string_view text = value->number_text();
  double parsed = 0.0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (!std::isfinite(parsed) || !(parsed >= 0.0)) return std::nullopt;
  return parsed;
}

}  // namespace

void JobState::record_provider_sample(std::uint64_t id, const base::JsonValue& sample) {
  auto request = open_native_requests.find(id);
  if (request == open_native_requests.end() || request->second.provider_timings_taken) return;
  request->second.provider_timings_taken = true;
  const base::JsonObject* members = sample.if_object();
  std::array<double, 4> sums = provider_timing_sums;
  for (std::size_t i = 0; i < kProviderTimingNames.size(); ++i) {
    std::optional<double> value =
        members ? provider_sample_value(*members, kProviderTimingNames[i]) : std::nullopt;
    if (!value) {
      provider_samples_rejected += 1;
      return;
    }
    sums[i] += *value;
  }
  for (double sum : sums) {
    if (!std::isfinite(sum)) {
      provider_samples_rejected += 1;
      return;
    }
  }
  provider_timing_sums = sums;
  provider_samples_accepted += 1;
}

// ---------------------------------------------------------------------------------------------
// JobObservability

struct JobObservability::Shared {
  std::shared_ptr<StateCell> state;
  std::shared_ptr<HeartbeatControl> control;
  std::mutex thread_mutex;
  std::optional<std::thread> thread;

  // The heartbeat holds the state only weakly, so the last handle can go without `finish`; the
  // thread is then stopped and joined here rather than left running detached.
  ~Shared() {
    {
      std::lock_guard guard(control->mutex);
      control->stop = true;
    }
    control->wake.notify_all();
    std::optional<std::thread> taken;
    {
      std::lock_guard guard(thread_mutex);
      taken.swap(thread);
    }
    if (taken && taken->joinable()) taken->join();
  }
};

JobObservability::JobObservability(std::shared_ptr<Shared> shared)
    : shared_(std::move(shared)), state_(shared_->state.get()) {}

JobObservability JobObservability::create(bool progress_enabled) {
  Options options;
  options.progress_enabled = progress_enabled;
  return create(std::move(options));
}

JobObservability JobObservability::create(Options options) {
  auto cell = std::make_shared<StateCell>();
  cell->progress_enabled = options.progress_enabled;
  cell->heartbeat = options.heartbeat;
  cell->sink = options.progress_sink ? std::move(options.progress_sink) : stderr_sink();
  cell->clock =
      options.clock ? std::move(options.clock) : ClockFunction([] { return JobClock::now(); });
  cell->state.started_at = cell->clock();
  auto shared = std::make_shared<Shared>();
  shared->state = std::move(cell);
  shared->control = std::make_shared<HeartbeatControl>();
  return JobObservability(std::move(shared));
}

bool JobObservability::progress_enabled() const { return state_->progress_enabled; }

bool JobObservability::heartbeat_started() const {
  std::lock_guard guard(shared_->thread_mutex);
  return shared_->thread.has_value();
}

SpanGuard JobObservability::enter_span(std::string_view name, bool announce) const {
  std::uint64_t id = 0;
  {
    std::lock_guard guard(state_->mutex);
    JobState& state = state_->state;
    if (!state.is_open()) return SpanGuard(false, 0, *this, announce);
    id = ++state.last_id;
    const std::thread::id thread = std::this_thread::get_id();
    std::optional<std::uint64_t> parent;
    auto stack = state.thread_stacks.find(thread);
    if (stack != state.thread_stacks.end() && !stack->second.empty()) {
      parent = stack->second.back();
    }
    const JobInstant now = state_->clock();
    state.open_spans.emplace(id, OpenSpan{parent, cut_span_name(name), {}, now, thread});
    state.thread_stacks[thread].push_back(id);
    if (announce) state.emit_progress(state_->progress_enabled, true, now, state_->sink);
  }
  if (announce) ensure_heartbeat();
  return SpanGuard(true, id, *this, announce);
}

void JobObservability::end_span(std::uint64_t id, bool announce) const {
  std::lock_guard guard(state_->mutex);
  const JobInstant now = state_->clock();
  state_->state.end_span(id, now);
  if (announce) state_->state.emit_progress(state_->progress_enabled, true, now, state_->sink);
}

NativeRequestGuard JobObservability::begin_native_request() const {
  bool opened = false;
  std::uint64_t id = 0;
  {
    std::lock_guard guard(state_->mutex);
    JobState& state = state_->state;
    if (state.is_open()) {
      opened = true;
      id = ++state.last_id;
      state.fresh += 1;
      const JobInstant now = state_->clock();
      if (state.open_native_requests.empty()) state.native_busy_since = now;
      state.open_native_requests.emplace(id,
                                         OpenNativeRequest{now, std::this_thread::get_id(), false});
    }
  }
  std::optional<SpanGuard> span;
  if (opened) {
    ensure_heartbeat();
    span.emplace(enter_span("native.kestle_request", false));
  }
  refresh_progress();
  return NativeRequestGuard(opened, id, std::move(span), *this);
}

void JobObservability::finish_native_request(std::uint64_t id, NativeRequestOutcome outcome,
                                             const base::JsonValue* sample) const {
  std::lock_guard guard(state_->mutex);
  JobState& state = state_->state;
  if (sample != nullptr) state.record_provider_sample(id, *sample);
  auto found = state.open_native_requests.find(id);
  if (found == state.open_native_requests.end()) return;  // the job was finished meanwhile
  const JobInstant now = state_->clock();
  state.native_request_wall =
      state.native_request_wall.saturating_add(duration_between(found->second.start, now));
  state.open_native_requests.erase(found);
  if (state.open_native_requests.empty() && state.native_busy_since) {
    state.native_request_union =
        state.native_request_union.saturating_add(duration_between(*state.native_busy_since, now));
    state.native_busy_since.reset();
  }
  switch (outcome) {
    case NativeRequestOutcome::Success:
      state.success += 1;
      break;
    case NativeRequestOutcome::Omitted:
      state.omitted += 1;
      break;
    case NativeRequestOutcome::Fatal:
      state.fatal += 1;
      break;
  }
}

void JobObservability::record_cache_hit() const {
  std::lock_guard guard(state_->mutex);
  JobState& state = state_->state;
  if (state.is_open()) state.cache += 1;
  state.emit_progress(state_->progress_enabled, false, state_->clock(), state_->sink);
}

void JobObservability::refresh_progress() const {
  std::lock_guard guard(state_->mutex);
  state_->state.emit_progress(state_->progress_enabled, false, state_->clock(), state_->sink);
}

void JobObservability::record_published_output(std::string_view path) const {
  {
    std::lock_guard guard(state_->mutex);
    JobState& state = state_->state;
    if (state.is_open()) state.outputs += 1;
    state.emit_progress(state_->progress_enabled, false, state_->clock(), state_->sink);
  }
  if (state_->progress_enabled) {
    state_->sink(std::string(kProgressPrefix) + "published " + std::string(path) + "\n");
  }
}

void JobObservability::record_cache_event(std::string_view span_prefix,
                                          std::string_view line_prefix,
                                          std::string_view phase) const {
  SpanGuard span = enter_span(std::string(span_prefix) + std::string(phase), false);
  if (state_->progress_enabled) {
    state_->sink(std::string(kProgressPrefix) + std::string(line_prefix) + std::string(phase) +
                 "\n");
  }
  span.close();
}

void JobObservability::record_import_cache_event(std::string_view phase) const {
  record_cache_event("import.cache.", "native import cache ", phase);
}

void JobObservability::record_schematic_cache_event(std::string_view phase) const {
  record_cache_event("project.cache.", "Source schematic cache ", phase);
}

void JobObservability::record_import_stage_timing(std::string_view stage_name,
                                                  JobDuration duration) const {
  std::lock_guard guard(state_->mutex);
  JobState& state = state_->state;
  if (!state.is_open()) return;
  StageTimingTotal& total = state.import_stage_timings[cut_span_name(stage_name)];
  total.count += 1;
  total.total = total.total.saturating_add(duration);
}

void JobObservability::record_provider_timings(const base::JsonValue& sample) const {
  std::lock_guard guard(state_->mutex);
  JobState& state = state_->state;
  const std::thread::id thread = std::this_thread::get_id();
  for (const auto& [id, request] : state.open_native_requests) {
    if (request.thread == thread) {
      state.record_provider_sample(id, sample);
      return;
    }
  }
}

void JobObservability::set_import_reuse_work(base::JsonValue work) const {
  std::lock_guard guard(state_->mutex);
  JobState& state = state_->state;
  if (state.is_open()) state.import_reuse_work = std::move(work);
}

void JobObservability::enable_request_trace() const {
  std::lock_guard guard(state_->mutex);
  state_->state.request_trace.enabled = true;
}

void JobObservability::record_request_trace(const RequestTraceSample& sample) const {
  std::lock_guard guard(state_->mutex);
  JobState& state = state_->state;
  if (state.is_open()) state.request_trace.append_sample(sample);
}

void JobObservability::finish() const {
  {
    std::lock_guard guard(state_->mutex);
    JobState& state = state_->state;
    if (state.is_open()) {
      const JobInstant now = state_->clock();
      // Ascending ids: parents end before their children, so a parent still counts the window
      // of a child that is open up to this instant.
      while (!state.open_spans.empty()) state.end_span(state.open_spans.begin()->first, now);
      if (state.native_busy_since) {
        state.native_request_union = state.native_request_union.saturating_add(
            duration_between(*state.native_busy_since, now));
        state.native_busy_since.reset();
      }
      for (const auto& [id, request] : state.open_native_requests) {
        state.native_request_wall =
            state.native_request_wall.saturating_add(duration_between(request.start, now));
        state.fatal += 1;
      }
      state.open_native_requests.clear();
      state.finished_at = now;
      state.emit_progress(state_->progress_enabled, true, now, state_->sink);
    }
  }
  stop_heartbeat();
}

void JobObservability::stop_heartbeat() const {
  {
    std::lock_guard guard(shared_->control->mutex);
    shared_->control->stop = true;
  }
  shared_->control->wake.notify_all();
  std::optional<std::thread> taken;
  {
    std::lock_guard guard(shared_->thread_mutex);
    taken.swap(shared_->thread);
  }
  if (taken && taken->joinable()) taken->join();
}

namespace {

void heartbeat_loop(std::weak_ptr<JobObservability::StateCell> weak_state,
                    std::shared_ptr<JobObservability::HeartbeatControl> control) {
  while (true) {
    {
      std::unique_lock lock(control->mutex);
      if (control->stop) return;
      control->wake.wait_for(lock, kHeartbeatInterval);
      if (control->stop) return;
    }
    std::shared_ptr<JobObservability::StateCell> cell = weak_state.lock();
    if (!cell) return;
    std::lock_guard guard(cell->mutex);
    cell->state.emit_progress(cell->progress_enabled, false, cell->clock(), cell->sink);
  }
}

}  // namespace

void JobObservability::ensure_heartbeat() const {
  if (!state_->progress_enabled || !state_->heartbeat) return;
  std::lock_guard guard(shared_->thread_mutex);
  if (shared_->thread) return;
  try {
    shared_->thread.emplace(heartbeat_loop, std::weak_ptr<StateCell>(shared_->state),
                            shared_->control);
    // Named from here, so the name is in place before anyone can look for the thread.
    pthread_setname_np(shared_->thread->native_handle(), "tarn-progress");
  } catch (const std::system_error& error) {
    // Progress goes on without the heartbeat; the next announced span or request tries again.
    const int code = error.code().value();
    state_->sink(std::string(kProgressPrefix) +
                 "progress heartbeat unavailable: " + std::system_category().message(code) +
                 " (os error " + std::to_string(code) + ")\n");
  }
}

// ---------------------------------------------------------------------------------------------
// Guards

SpanGuard::SpanGuard(bool active, std::uint64_t id, JobObservability recorder, bool announce)
    : active_(active), id_(id), recorder_(std::move(recorder)), announce_(announce) {}

SpanGuard::SpanGuard(SpanGuard&& other) noexcept
    : active_(std::exchange(other.active_, false)),
      id_(other.id_),
      recorder_(other.recorder_),
      announce_(other.announce_) {}

SpanGuard& SpanGuard::operator=(SpanGuard&& other) noexcept {
  if (this != &other) {
    close();
    active_ = std::exchange(other.active_, false);
    id_ = other.id_;
    recorder_ = other.recorder_;
    announce_ = other.announce_;
  }
  return *this;
}

SpanGuard::~SpanGuard() { close(); }

void SpanGuard::close() {
  if (!active_) return;
  active_ = false;
  recorder_.end_span(id_, announce_);
}

NativeRequestGuard::NativeRequestGuard(bool active, std::uint64_t id, std::optional<SpanGuard> span,
                                       JobObservability recorder)
    : active_(active), id_(id), span_(std::move(span)), recorder_(std::move(recorder)) {}

NativeRequestGuard::NativeRequestGuard(NativeRequestGuard&& other) noexcept
    : active_(std::exchange(other.active_, false)),
      id_(other.id_),
      span_(std::move(other.span_)),
      recorder_(other.recorder_) {
  other.span_.reset();
}

NativeRequestGuard& NativeRequestGuard::operator=(NativeRequestGuard&& other) noexcept {
  if (this != &other) {
    if (active_) finish(NativeRequestOutcome::Fatal);
    active_ = std::exchange(other.active_, false);
    id_ = other.id_;
    span_ = std::move(other.span_);
    other.span_.reset();
    recorder_ = other.recorder_;
  }
  return *this;
}

NativeRequestGuard::~NativeRequestGuard() {
  if (active_) finish(NativeRequestOutcome::Fatal);
}

void NativeRequestGuard::finish(NativeRequestOutcome outcome, const base::JsonValue* sample) {
  if (active_) {
    active_ = false;
    recorder_.finish_native_request(id_, outcome, sample);
  }
  if (span_) {
    span_->close();
    span_.reset();
  }
  recorder_.refresh_progress();
}

void NativeRequestGuard::finish_and_release(NativeRequestGuard guard, NativeRequestOutcome outcome,
                                            const base::JsonValue* sample) {
  guard.finish(outcome, sample);
}

}  // namespace tarn
