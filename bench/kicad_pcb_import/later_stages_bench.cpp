// Import stages 4 to 6 (routing, zones, artwork) on a synthetic four-copper-layer board of N tiles,
// each tile holding 100,000 segments, 10,000 vias and 500 zones with a cached fill, on nets of
// its own, for N = 1, 2 and 4: the time per tile should stay flat as the board grows. Stages 0 to
// 3 run before each iteration untimed; stage 3 is stood in for by the board plotter alone (the
// board has no footprints), run with its item limits raised to the board's size. Reports each
// timed stage's milliseconds, the source counts, what the board holds afterwards, and the
// process's peak resident memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <variant>

#include "bench/kicad_pcb_import/stage_bench_support.hpp"
#include "bench/support/bench_support.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/plotter_entry.hpp"
#include "data_models/transforms/importers/kicad/pcb/profiling.hpp"
#include "data_models/transforms/importers/kicad/pcb/source_facts.hpp"
#include "data_models/transforms/importers/kicad/pcb/stages.hpp"
#include "data_models/transforms/importers/kicad/pcb/zones.hpp"

namespace {

constexpr int kSegmentsPerTile = 100'000;
constexpr int kViasPerTile = 10'000;
constexpr int kZonesPerTile = 500;
constexpr int kNetsPerTile = 1'000;
constexpr double kTile = 200.0;  // mm; tiles sit side by side along x

void append_mm(std::string& out, double value) {
  char buffer[32];
  const int n = std::snprintf(buffer, sizeof buffer, "%.4f", value);
  out.append(buffer, static_cast<std::size_t>(n));
}

void append_xy(std::string& out, double x, double y) {
  out += "(xy ";
  append_mm(out, x);
  out += ' ';
  append_mm(out, y);
  out += ')';
}

std::string net_ref(int tile, int index) {
  return "(net " + std::to_string(tile * kNetsPerTile + index % kNetsPerTile + 1) + ")";
}

std::string synthetic_board(int tiles) {
  static constexpr std::array<const char*, 4> kCopper = {"F.Cu", "In1.Cu", "In2.Cu", "B.Cu"};
  std::string out =
      "(kicad_pcb (version 20240108) (generator \"pcbnew\") (general (thickness 1.6))\n"
      "(layers (0 \"F.Cu\" signal) (1 \"In1.Cu\" signal) (2 \"In2.Cu\" signal) "
      "(31 \"B.Cu\" signal) (36 \"B.SilkS\" user) (37 \"F.SilkS\" user) (38 \"B.Mask\" user) "
      "(39 \"F.Mask\" user) (44 \"Edge.Cuts\" user))\n"
      "(setup (pad_to_mask_clearance 0.05))\n(net 0 \"\")\n";
  for (int net = 1; net <= tiles * kNetsPerTile; ++net) {
    out += "(net " + std::to_string(net) + " \"N" + std::to_string(net) + "\")\n";
  }
  out += "(gr_rect (start 0 0) (end ";
  append_mm(out, kTile * tiles);
  out += ' ';
  append_mm(out, kTile);
  out += ") (stroke (width 0.1) (type default)) (fill none) (layer \"Edge.Cuts\"))\n";
  for (int tile = 0; tile < tiles; ++tile) {
    const double x0 = kTile * tile;
    // Segments: a 250 by 100 grid on each copper layer, 0.5 mm long, alternately horizontal and
    // vertical.
    for (int i = 0; i < kSegmentsPerTile; ++i) {
      const int layer = i % 4;
      const int cell = i / 4;
      const double x = x0 + 0.8 * (cell % 250) + 0.1;
      const double y = 2.0 * (cell / 250) + 0.5;
      const bool across = (cell % 2) == 0;
      out += "(segment (start ";
      append_mm(out, x);
      out += ' ';
      append_mm(out, y);
      out += ") (end ";
      append_mm(out, across ? x + 0.5 : x);
      out += ' ';
      append_mm(out, across ? y : y + 0.5);
      out += ") (width 0.2) (layer \"";
      out += kCopper[static_cast<std::size_t>(layer)];
      out += "\") " + net_ref(tile, i) + ")\n";
    }
    // Vias: a 100 by 100 grid; every tenth one blind from F.Cu to In1.Cu, the rest through.
    for (int i = 0; i < kViasPerTile; ++i) {
      out += "(via ";
      if (i % 10 == 9) out += "blind ";
      out += "(at ";
      append_mm(out, x0 + 2.0 * (i % 100) + 1.0);
      out += ' ';
      append_mm(out, 2.0 * (i / 100) + 1.0);
      out += ") (size 0.6) (drill 0.3) (layers \"F.Cu\" \"";
      out += i % 10 == 9 ? "In1.Cu" : "B.Cu";
      out += "\") " + net_ref(tile, i) + ")\n";
    }
    // Zones: a 25 by 20 grid of 6 by 8 mm rectangles on the copper layers in turn, each with a
    // cached fill of twelve points (the outline inset and notched on every side).
    for (int i = 0; i < kZonesPerTile; ++i) {
      const double x = x0 + 8.0 * (i % 25) + 1.0;
      const double y = 10.0 * (i / 25) + 1.0;
      out += "(zone " + net_ref(tile, i) + " (layer \"" +
             std::string(kCopper[static_cast<std::size_t>(i % 4)]) +
             "\") (hatch edge 0.5) (connect_pads (clearance 0.5)) (min_thickness 0.25) "
             "(fill yes (thermal_gap 0.5) (thermal_bridge_width 0.5)) (polygon (pts ";
      append_xy(out, x, y);
      append_xy(out, x + 6, y);
      append_xy(out, x + 6, y + 8);
      append_xy(out, x, y + 8);
      out += ")) (filled_polygon (layer \"" +
             std::string(kCopper[static_cast<std::size_t>(i % 4)]) + "\") (pts ";
      const double l = x + 0.25, r = x + 5.75, b = y + 0.25, t = y + 7.75;
      append_xy(out, l, b);
      append_xy(out, x + 2.5, b);
      append_xy(out, x + 3, b + 0.5);
      append_xy(out, x + 3.5, b);
      append_xy(out, r, b);
      append_xy(out, r, y + 3.5);
      append_xy(out, r - 0.5, y + 4);
      append_xy(out, r, y + 4.5);
      append_xy(out, r, t);
      append_xy(out, l, t);
      append_xy(out, l, y + 4.5);
      append_xy(out, l + 0.5, y + 4);
      out += ")))\n";
    }
  }
  out += ")\n";
  return out;
}

// The plotter's reading of the board, with its item limits scaled to the board.
kicad_import::ImportStatus plot_only(kicad_import::ImportSession& session, int tiles) {
  kicad::BoardPlotterLimits limits;
  limits.max_items *= static_cast<std::uint64_t>(tiles) + 1;
  limits.max_operations *= static_cast<std::uint64_t>(tiles) + 1;
  auto plot = kicad::build_board_plotter_ir(session.source_facts->document, limits);
  if (!plot) {
    return std::unexpected(
        kicad_import::KicadImportError::from_source_error(std::move(plot).error()));
  }
  session.source_plot = std::make_shared<const kicad::BoardPlotterIr>(std::move(*plot));
  return {};
}

void BM_StagesFourToSix(benchmark::State& state) {
  const int tiles = static_cast<int>(state.range(0));
  const std::string board = synthetic_board(tiles);
  const kicad_import::ImportInputs inputs{
      .board_text = board, .options = {}, .project_text = std::nullopt, .model_search = nullptr};
  std::array<double, 3> stage_seconds{};
  std::size_t features = 0;
  std::size_t vias = 0;
  std::size_t realized_fills = 0;
  std::size_t diagnostics = 0;
  for (auto _ : state) {
    kicad_import::ImportSession session;
    session.inputs = &inputs;
    if (auto status = kicad_import::bench::run_first_stages(session); !status) {
      state.SkipWithError(status.error().to_string().c_str());
      return;
    }
    if (auto status = plot_only(session, tiles); !status) {
      state.SkipWithError(status.error().to_string().c_str());
      return;
    }
    double timed = 0;
    std::size_t index = 0;
    for (auto* stage : {&kicad_import::stages::routing, &kicad_import::stages::zones,
                        &kicad_import::stages::artwork}) {
      const auto start = std::chrono::steady_clock::now();
      if (auto status = stage(session); !status) {
        state.SkipWithError(status.error().to_string().c_str());
        return;
      }
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      stage_seconds[index++] += seconds;
      timed += seconds;
    }
    state.SetIterationTime(timed);
    const pcb::PcbBoard& built = session.board->board;
    features = built.features ? built.features->size() : 0;
    vias = built.vias ? built.vias->size() : 0;
    realized_fills = session.zone_outcome ? session.zone_outcome->realized_fills.size() : 0;
    diagnostics = session.diagnostics.size();
    benchmark::DoNotOptimize(built.id);
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["segments"] = static_cast<double>(tiles) * kSegmentsPerTile;
  state.counters["src_vias"] = static_cast<double>(tiles) * kViasPerTile;
  state.counters["zones"] = static_cast<double>(tiles) * kZonesPerTile;
  state.counters["features"] = static_cast<double>(features);
  state.counters["vias"] = static_cast<double>(vias);
  state.counters["fills"] = static_cast<double>(realized_fills);
  state.counters["diagnostics"] = static_cast<double>(diagnostics);
  static constexpr std::array<const char*, 3> kNames = {"routing_ms", "zones_ms", "artwork_ms"};
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    state.counters[kNames[i]] = stage_seconds[i] * 1000 / iterations;
  }
  state.counters["ms_per_tile"] =
      (stage_seconds[0] + stage_seconds[1] + stage_seconds[2]) * 1000 / iterations / tiles;
  state.counters["peak_rss_MB"] = tarn_bench::peak_rss_mib();
}
BENCHMARK(BM_StagesFourToSix)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
