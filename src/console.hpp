#pragma once

#include <functional>
#include <mutex>
#include <string_view>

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

// The two streams a command writes to: results on `out`, everything else on `err`.
struct Console {
  TextSink out;
  TextSink err;
};

Console process_console();

}  // namespace tarn
