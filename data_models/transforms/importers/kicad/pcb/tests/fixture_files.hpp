#pragma once

// The KiCad fixture boards the whole-board tests run over, and whole-file reading.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kicad_import::test {

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every .kicad_pcb below the fixture folder, in path order.
inline std::vector<std::filesystem::path> fixture_boards() {
  std::vector<std::filesystem::path> boards;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(
           std::filesystem::path(TARN_FIXTURES_DIR) / "kicad")) {
    if (entry.path().extension() == ".kicad_pcb") boards.push_back(entry.path());
  }
  std::sort(boards.begin(), boards.end());
  return boards;
}

}  // namespace kicad_import::test
