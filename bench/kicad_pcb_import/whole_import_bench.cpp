// Whole KiCad imports, all nine stages: every fixture board, and a synthetic board of about 70 MB
// times the argument (1 to 4) made of tiles of one fixture's footprints (without their 3D models
// and variable texts, see without_forms), tracks, vias and zones,
// each tile moved beside the last and given identities of its own, inside one rectangular outline.
// Time per megabyte should stay flat from 1x to 4x. Reports each of the 17 stage timings (the nine
// stages and the eight component steps) in milliseconds, and the peak resident memory of the
// import (the board text included) in MiB and as a multiple of the file size. The synthetic board
// is beyond the plotter limits of a command-line import, so it runs with those raised to its size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "bench/kicad_pcb_import/synthetic_import_board.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/sexpr/projection.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/plotter_entry.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/tests/pcb/fixture_boards.hpp"
#include "data_models/transforms/importers/kicad/pcb/profiling.hpp"

namespace {

namespace ki = kicad_import;
using kicad_import::bench::synthetic_board;

constexpr std::size_t kBaseBytes = 70'000'000;

// The process's peak resident set since the last reset, in MiB.
void reset_peak_rss() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}
double peak_rss_mib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0.0;
}

// Runs the import `state.iterations()` times and reports its stage timings and peak memory.
void run_import(benchmark::State& state, const std::string& board,
                const kicad::BoardPlotterLimits* limits) {
  std::array<double, ki::kImportStageNames.size()> ms{};
  const ki::StageTimingRecorder recorder = [&](std::uint8_t index, ki::StageDuration d) {
    ms[index] += static_cast<double>(d.seconds) * 1e3 + static_cast<double>(d.nanos) / 1e6;
  };
  double peak = 0;
  for (auto _ : state) {
    ki::ImportInputs inputs{.board_text = board, .plotter_limits = limits};
    reset_peak_rss();
    auto output = ki::profiling::import_board_with_stage_timings(inputs, &recorder, nullptr);
    peak = std::max(peak, peak_rss_mib());
    if (!output) {
      state.SkipWithError(output.error().to_string().c_str());
      return;
    }
    benchmark::DoNotOptimize(output->board);
  }
  const double runs = static_cast<double>(state.iterations());
  for (std::size_t i = 0; i < ms.size(); ++i) {
    state.counters[std::string(ki::kImportStageNames[i]) + "_ms"] = ms[i] / runs;
  }
  const double mib = static_cast<double>(board.size()) / (1024.0 * 1024.0);
  state.counters["MB"] = static_cast<double>(board.size()) / 1e6;
  state.counters["peak_rss_MiB"] = peak;
  state.counters["peak_per_file"] = peak / mib;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * board.size()));
}

void BM_ImportFixture(benchmark::State& state) {
  const auto& board =
      kicad::pcb::testing::fixture_boards()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(board.path.filename().string());
  run_import(state, board.source, nullptr);
}
BENCHMARK(BM_ImportFixture)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

void BM_ImportSynthetic(benchmark::State& state) {
  const std::string board = synthetic_board(kBaseBytes * static_cast<std::size_t>(state.range(0)));
  const kicad::BoardPlotterLimits limits = kicad_import::bench::plotter_limits_for(board);
  run_import(state, board, &limits);
}
BENCHMARK(BM_ImportSynthetic)->DenseRange(1, 4)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
