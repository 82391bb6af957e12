// The copper connectivity pass on a synthetic board: a grid of removable through-hole pads
// and ten same-net track segments per pad, every item on one net. Measures building the index
// and the kept layers of every pad, at half, full (8,000 pads, 80,000 segments) and double size.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/pad.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/read_pcb.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/copper_connectivity.hpp"

namespace {

constexpr double kPitch = 2.54;
constexpr int kColumns = 100;
const char* const kLayers[] = {"F.Cu", "In1.Cu", "In2.Cu", "B.Cu"};

template <class... Args>
void append(std::string& text, const char* format, Args... args) {
  char line[512];
  const int n = std::snprintf(line, sizeof line, format, args...);
  text.append(line, static_cast<std::size_t>(n));
}

// `pads` pads on a grid 100 wide; around each, ten segments on the four copper layers: two
// reach the pad's drill, the others run between the pads.
std::string synthetic_board(int pads) {
  std::string text =
      "(kicad_pcb (version 20240108) (generator pcbnew)\n"
      " (layers (0 \"F.Cu\" signal) (1 \"In1.Cu\" signal) (2 \"In2.Cu\" signal)"
      " (31 \"B.Cu\" signal) (44 \"Edge.Cuts\" user))\n"
      " (net 0 \"\") (net 1 \"GND\")\n";
  for (int i = 0; i < pads; ++i) {
    const double x = (i % kColumns) * kPitch;
    const double y = (i / kColumns) * kPitch;
    append(text,
           " (footprint \"lib:TH\" (layer \"F.Cu\") (at %.3f %.3f)\n"
           "  (pad \"1\" thru_hole circle (at 0 0) (size 1.6 1.6) (drill 0.8) (layers \"*.Cu\" "
           "\"F.Mask\") (remove_unused_layers yes) (net 1 \"GND\")))\n",
           x, y);
  }
  for (int i = 0; i < pads; ++i) {
    const double x = (i % kColumns) * kPitch;
    const double y = (i / kColumns) * kPitch;
    for (int k = 0; k < 10; ++k) {
      const double from_x = k < 2 ? x : x + 1.27;
      const double from_y = y + 0.127 * k;
      const double to_x = from_x + (k % 3 == 0 ? 1.0 : 0.6);
      const double to_y = from_y + (k % 2 == 0 ? 0.5 : -0.3);
      append(text,
             " (segment (start %.3f %.3f) (end %.3f %.3f) (width 0.2) (layer \"%s\") "
             "(net 1))\n",
             from_x, from_y, to_x, to_y, kLayers[(i + k) % 4]);
    }
  }
  text += ")\n";
  return text;
}

struct SyntheticBoard {
  std::unique_ptr<const std::string> source;  // the document borrows it: kept in one place
  kicad::TypedPcbDocument document;
  std::vector<kicad::pcb_file::TypedPad> pads;
};

// Read once per size; the benchmarks time only the connectivity work.
std::optional<SyntheticBoard> read_board(int pads, std::string& error) {
  SyntheticBoard board;
  board.source = std::make_unique<const std::string>(synthetic_board(pads));
  auto document = kicad::read_kicad_pcb(*board.source, kicad::PcbReadLimits{}, kicad::family::kAll);
  if (!document) {
    error = document.error().to_string();
    return std::nullopt;
  }
  board.document = std::move(*document);
  for (const auto& entry : board.document.pads) {
    auto pad = kicad::pcb_file::read_pcb_pad_form_with_net(board.document, entry);
    if (!pad) {
      error = pad.error().to_string();
      return std::nullopt;
    }
    board.pads.push_back(std::move(*pad));
  }
  return board;
}

std::uint64_t kept_layers(const kicad::CopperConnectivityIndex& index,
                          const std::vector<kicad::pcb_file::TypedPad>& pads) {
  std::uint64_t kept = 0;
  for (const auto& pad : pads) kept += kicad::pad_kept_layers(index, pad).size();
  return kept;
}

void set_counters(benchmark::State& state, const SyntheticBoard& board, std::uint64_t kept) {
  state.counters["pads"] = static_cast<double>(board.pads.size());
  state.counters["segments"] = static_cast<double>(board.document.segments.size());
  state.counters["kept_layers"] = static_cast<double>(kept);
}

// Building the index (reading every track, via and pad form) and the kept layers of every pad.
void BM_ConnectivityPass(benchmark::State& state) {
  std::string error;
  const auto board = read_board(static_cast<int>(state.range(0)), error);
  if (!board) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::uint64_t kept = 0;
  for (auto _ : state) {
    auto index = kicad::build_copper_connectivity_index(board->document);
    if (!index) {
      state.SkipWithError(index.error().to_string().c_str());
      return;
    }
    kept = kept_layers(*index, board->pads);
    benchmark::DoNotOptimize(kept);
  }
  set_counters(state, *board, kept);
}
BENCHMARK(BM_ConnectivityPass)->Arg(4'000)->Arg(8'000)->Arg(16'000)->Unit(benchmark::kMillisecond);

// The kept layers of every pad alone, over an index built beforehand.
void BM_PadKeptLayers(benchmark::State& state) {
  std::string error;
  const auto board = read_board(static_cast<int>(state.range(0)), error);
  if (!board) {
    state.SkipWithError(error.c_str());
    return;
  }
  auto index = kicad::build_copper_connectivity_index(board->document);
  if (!index) {
    state.SkipWithError(index.error().to_string().c_str());
    return;
  }
  std::uint64_t kept = 0;
  for (auto _ : state) {
    kept = kept_layers(*index, board->pads);
    benchmark::DoNotOptimize(kept);
  }
  set_counters(state, *board, kept);
}
BENCHMARK(BM_PadKeptLayers)->Arg(4'000)->Arg(8'000)->Arg(16'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
