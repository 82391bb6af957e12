#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

#include "src/job_observability.hpp"

namespace tarn::job_test {

// A clock that moves only when the test says so.
class FakeClock {
 public:
  JobInstant now() const { return base_ + std::chrono::nanoseconds(offset_->load()); }
  void advance(std::chrono::nanoseconds step) { offset_->fetch_add(step.count()); }
  JobObservability::ClockFunction function() const {
    return [offset = offset_, base = base_] {
      return base + std::chrono::nanoseconds(offset->load());
    };
  }

 private:
  JobInstant base_ = JobInstant{} + std::chrono::hours(1);
  std::shared_ptr<std::atomic<std::int64_t>> offset_ =
      std::make_shared<std::atomic<std::int64_t>>(0);
};

}  // namespace tarn::job_test
