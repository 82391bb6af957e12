// The footprint feature selection and the board plotter as a board grows: 4,000, 8,000 and
// 16,000 footprints (the largest fixture's, each with a reference of its own) with 25
// tracks per footprint (100,000 to 400,000 segments). Both read the board's header settings
// for their footprints and pads, so the time per footprint should stay flat.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/kicad_tobble_core/synthetic_board.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/fabrication/footprint_features.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/read_pcb.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/plotter_entry.hpp"

namespace {

constexpr std::size_t kTracksPerFootprint = 25;

struct Board {
  std::string source;
  kicad::TypedPcbDocument document;
};

// The board is built and indexed once per size, outside the timed loops.
const Board* board_of(std::size_t footprints, benchmark::State& state) {
  static std::size_t built_for = 0;
  static Board board;
  if (built_for != footprints) {
    board.source =
        kicad::bench::footprints_and_tracks_board(footprints, footprints * kTracksPerFootprint);
    auto document =
        kicad::read_kicad_pcb(board.source, kicad::PcbReadLimits{}, kicad::family::kAll);
    if (!document) {
      state.SkipWithError(document.error().to_string().c_str());
      built_for = 0;
      return nullptr;
    }
    board.document = std::move(*document);
    built_for = footprints;
  }
  return &board;
}

void report(benchmark::State& state, std::size_t footprints, const Board& board) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * footprints));
  state.counters["segments"] = static_cast<double>(board.document.segments.size());
  state.counters["MB"] = static_cast<double>(board.source.size()) / 1e6;
}

void BM_FootprintFeatureSelection(benchmark::State& state) {
  using Kind = kicad::FootprintFeatureSelector::Kind;
  const auto footprints = static_cast<std::size_t>(state.range(0));
  const Board* board = board_of(footprints, state);
  if (!board) return;
  std::vector<kicad::FootprintFeatureSelector> selectors;
  for (std::size_t i = 0; i < footprints; i += footprints / 64) {
    selectors.push_back({Kind::Pads, "FP" + std::to_string(i), ""});
  }
  selectors.push_back({Kind::EdgeCutsGeometry, "FP1", "no-such-graphic"});
  std::size_t resolved = 0;
  for (auto _ : state) {
    auto selection = kicad::select_footprint_features(board->document, selectors);
    if (!selection) {
      state.SkipWithError(selection.error().to_string().c_str());
      return;
    }
    resolved = selection->resolutions.size();
    benchmark::DoNotOptimize(selection);
  }
  report(state, footprints, *board);
  state.counters["resolved"] = static_cast<double>(resolved);
}
BENCHMARK(BM_FootprintFeatureSelection)
    ->Arg(4000)
    ->Arg(8000)
    ->Arg(16000)
    ->Unit(benchmark::kMillisecond);

void BM_BoardPlotter(benchmark::State& state) {
  const auto footprints = static_cast<std::size_t>(state.range(0));
  const Board* board = board_of(footprints, state);
  if (!board) return;
  // Bounds wide enough for the largest board; the defaults stop at 100,000 items.
  kicad::BoardPlotterLimits limits;
  limits.max_source_bytes = std::uint64_t{1} << 30;
  limits.max_items = limits.max_operations = limits.max_nodes = 100'000'000;
  limits.max_points = limits.max_input_points = limits.max_cache_contours = 1'000'000'000;
  limits.max_text_bytes = limits.max_metadata_bytes = std::uint64_t{1} << 30;
  std::size_t records = 0;
  for (auto _ : state) {
    auto ir = kicad::build_board_plotter_ir(board->document, limits);
    if (!ir) {
      state.SkipWithError(ir.error().to_string().c_str());
      return;
    }
    records = ir->footprints.size() + ir->pad_layer_sets.size();
    benchmark::DoNotOptimize(ir);
  }
  report(state, footprints, *board);
  state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_BoardPlotter)->Arg(4000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
