#pragma once

#include <functional>
#include <mutex>
#include <string_view>

#include "base/result.hpp"

namespace tarn {

// Receives one complete piece of text (usually whole lines) for one output stream.
using TextSink = std::function<void(std::string_view)>;

// The lock that serializes every write to standard error in this process, so that progress lines
// from worker threads never interleave with one another or with warnings.
std::mutex& stderr_lock();

// Writes to the process's standard output. Write errors are ignored.
TextSink stdout_sink();

// Writes to the process's standard error under `stderr_lock()`. Write errors are ignored.
TextSink stderr_sink();

// A writer that reports its failure, for output that must end where a write fails.
using CheckedSink = std::function<base::Status(std::string_view)>;

// The two streams a command writes to: results on `out`, everything else on `err`.
struct Console {
  TextSink out;
  TextSink err;
  // Runs a body while holding the standard-error lock, giving it a checked sink that writes to
  // standard error without taking the lock again. Empty for consoles without that lock.
  std::function<void(const std::function<void(const CheckedSink&)>&)> err_locked;

  // Runs `body` with standard error held for its whole length (through `err_locked`), or with a
  // sink over `err` that never fails when there is no lock to hold.
  void with_err_held(const std::function<void(const CheckedSink&)>& body) const;
};

Console process_console();

}  // namespace tarn
