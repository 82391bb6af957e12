#include "src/job_duration.hpp"

namespace tarn {

namespace {
constexpr std::uint32_t kNanosPerSecond = 1'000'000'000;
}

JobDuration JobDuration::from_nanoseconds(std::chrono::nanoseconds value) {
  if (value.count() <= 0) return zero();
  const auto count = static_cast<std::uint64_t>(value.count());
  return {count / kNanosPerSecond, static_cast<std::uint32_t>(count % kNanosPerSecond)};
}

JobDuration JobDuration::saturating_add(JobDuration other) const {
  std::uint64_t total_seconds = 0;
  if (__builtin_add_overflow(seconds, other.seconds, &total_seconds)) return max();
  std::uint32_t total_nanos = nanos + other.nanos;  // below 2e9, fits
  if (total_nanos >= kNanosPerSecond) {
    total_nanos -= kNanosPerSecond;
    if (total_seconds == UINT64_MAX) return max();
    ++total_seconds;
  }
  return {total_seconds, total_nanos};
}

JobDuration JobDuration::saturating_sub(JobDuration other) const {
  if (*this <= other) return zero();
  std::uint64_t result_seconds = seconds - other.seconds;
  std::uint32_t result_nanos = nanos;
  if (result_nanos < other.nanos) {
    result_nanos += kNanosPerSecond;
    --result_seconds;  // cannot underflow: *this > other
  }
  return {result_seconds, result_nanos - other.nanos};
}

double JobDuration::to_millis() const {
  return (static_cast<double>(nanos) / 1e9 + static_cast<double>(seconds)) * 1000.0;
}

double JobDuration::to_seconds() const {
  return static_cast<double>(seconds) + static_cast<double>(nanos) / 1e9;
}

JobDuration duration_between(JobInstant earlier, JobInstant now) {
  if (now <= earlier) return JobDuration::zero();
  return JobDuration::from_nanoseconds(
      std::chrono::duration_cast<std::chrono::nanoseconds>(now - earlier));
}

}  // namespace tarn
