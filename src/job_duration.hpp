#pragma once

#include <chrono>
#include <compare>
#include <cstdint>

namespace tarn {

using JobClock = std::chrono::steady_clock;
using JobInstant = JobClock::time_point;

// A non-negative span of time to nanosecond precision: whole seconds and the nanoseconds below one
// second. Additions saturate at `max()` instead of overflowing, so a pathological total can never
// wrap round to a small value.
struct JobDuration {
  std::uint64_t seconds = 0;
  std::uint32_t nanos = 0;  // always below 1,000,000,000

  static constexpr JobDuration zero() { return {}; }
  static constexpr JobDuration max() { return {UINT64_MAX, 999'999'999}; }
  static JobDuration from_nanoseconds(std::chrono::nanoseconds value);

  JobDuration saturating_add(JobDuration other) const;
  // this − other, or zero when other is the larger.
  JobDuration saturating_sub(JobDuration other) const;

  // Milliseconds as the double (nanos / 1e9 + seconds) × 1000, computed in that order.
  double to_millis() const;
  // Seconds as a double.
  double to_seconds() const;

  friend constexpr auto operator<=>(const JobDuration&, const JobDuration&) = default;
};

// now − earlier; zero when the clock reads earlier than the stored instant.
JobDuration duration_between(JobInstant earlier, JobInstant now);

}  // namespace tarn
