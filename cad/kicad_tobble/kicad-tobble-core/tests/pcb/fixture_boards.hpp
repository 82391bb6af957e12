#pragma once

// The shared fixture boards, read once, for tests and benchmarks that run over all of them.
// Needs TARN_FIXTURES_DIR.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace kicad::pcb_file::testing {

struct FixtureBoard {
  std::filesystem::path path;
  std::string source;
};

// The whole file's bytes; empty when it cannot be read.
inline std::string read_whole_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every .kicad_pcb below the fixtures' kicad folder, in path order.
inline const std::vector<FixtureBoard>& fixture_boards() {
  namespace fs = std::filesystem;
  static const std::vector<FixtureBoard> boards = [] {
    std::vector<FixtureBoard> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(fs::path(TARN_FIXTURES_DIR) / "kicad", ec);
         !ec && it != fs::end(it); it.increment(ec)) {
      if (it->path().extension() != ".kicad_pcb") continue;
      out.push_back({it->path(), read_whole_file(it->path())});
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    return out;
  }();
  return boards;
}

}  // namespace kicad::pcb_file::testing
