#include "src/console.hpp"

#include <cerrno>
#include <cstdio>

#include "base/os_error.hpp"

namespace tarn {

namespace {

void write_all(std::FILE* stream, std::string_view text) {
  if (text.empty()) return;
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace

std::mutex& stderr_lock() {
  static std::mutex lock;
  return lock;
}

TextSink stdout_sink() {
  return [](std::string_view text) { write_all(stdout, text); };
}

TextSink stderr_sink() {
  return [](std::string_view text) {
    std::lock_guard guard(stderr_lock());
    write_all(stderr, text);
  };
}

void Console::with_err_held(const std::function<void(const CheckedSink&)>& body) const {
  if (err_locked) {
    err_locked(body);
    return;
  }
  body([this](std::string_view text) -> base::Status {
    err(text);
    return base::ok();
  });
}

Console process_console() {
  Console console{stdout_sink(), stderr_sink(), {}};
  console.err_locked = [](const std::function<void(const CheckedSink&)>& body) {
    std::lock_guard guard(stderr_lock());
    // Standard error is unbuffered: every piece reaches the stream as it is written.
    body([](std::string_view text) -> base::Status {
      if (text.empty()) return base::ok();
      if (std::fwrite(text.data(), 1, text.size(), stderr) != text.size()) {
        return base::fail(base::os_error_text(errno));
      }
      return base::ok();
    });
  };
  return console;
}

}  // namespace tarn
