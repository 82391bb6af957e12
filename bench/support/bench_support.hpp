#pragma once

// Small helpers every benchmark program shares: finding the fixture files the large inputs are
// built from, reading a whole file, and the process's peak resident memory.

#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace tarn_bench {

// The largest file below the KiCad fixtures whose extension is `extension` (compared without
// regard to case, ".step" finds ".STEP"); empty when there is none.
inline std::filesystem::path largest_fixture_file(std::string_view extension) {
  namespace fs = std::filesystem;
  const auto lower = [](std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return text;
  };
  const std::string wanted = lower(std::string(extension));
  fs::path largest;
  std::uintmax_t largest_size = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(fs::path(TARN_FIXTURES_DIR) / "kicad", ec);
       !ec && it != fs::end(it); it.increment(ec)) {
    if (lower(it->path().extension().string()) != wanted) continue;
    const auto size = fs::file_size(it->path(), ec);
    if (!ec && size > largest_size) {
      largest_size = size;
      largest = it->path();
    }
  }
  return largest;
}

inline std::string read_whole_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Peak resident set of this process so far, in MiB.
inline double peak_rss_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

}  // namespace tarn_bench
