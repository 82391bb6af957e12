// Plots the largest fixture board: time per plot and the process's peak resident memory.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/support/bench_support.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/read_pcb.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/plotter_entry.hpp"

namespace {

void BM_PlotLargestFixtureBoard(benchmark::State& state) {
  const std::string source =
      tarn_bench::read_whole_file(tarn_bench::largest_fixture_file(".kicad_pcb"));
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
  state.counters["peak_rss_MiB"] = tarn_bench::peak_rss_mib();
}
BENCHMARK(BM_PlotLargestFixtureBoard)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
