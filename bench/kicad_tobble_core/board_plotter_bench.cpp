// Plots the largest fixture board: time per plot and the process's peak resident memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/read_pcb.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/plotter_entry.hpp"

namespace {

namespace fs = std::filesystem;

std::string largest_fixture_board() {
  fs::path largest;
  std::uintmax_t size = 0;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(fs::path(TARN_FIXTURES_DIR) / "kicad", ec), end;
       it != end; it.increment(ec)) {
    if (it->path().extension() != ".kicad_pcb") continue;
    const auto bytes = fs::file_size(it->path(), ec);
    if (!ec && bytes > size) {
      size = bytes;
      largest = it->path();
    }
  }
  std::ifstream in(largest, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

double peak_rss_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void BM_PlotLargestFixtureBoard(benchmark::State& state) {
  const std::string source = largest_fixture_board();
  auto document = kicad::read_kicad_pcb(source, kicad::PcbReadLimits{}, kicad::family::kAll);
  if (!document) {
    state.SkipWithError(document.error().to_string().c_str());
    return;
  }
  std::size_t records = 0;
  for (auto _ : state) {
    auto ir = kicad::build_board_plotter_ir(*document, kicad::BoardPlotterLimits{});
    if (!ir) {
      state.SkipWithError(ir.error().to_string().c_str());
      return;
    }
    records = ir->pad_layer_sets.size() + ir->via_layer_sets.size() + ir->board_texts.size() +
              ir->board_graphics.size() + ir->footprints.size();
    benchmark::DoNotOptimize(ir);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
  state.counters["records"] = static_cast<double>(records);
  state.counters["peak_rss_MiB"] = peak_rss_mib();
}
BENCHMARK(BM_PlotLargestFixtureBoard)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
