#include "src/console.hpp"

#include <cstdio>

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

Console process_console() { return Console{stdout_sink(), stderr_sink()}; }

}  // namespace tarn
