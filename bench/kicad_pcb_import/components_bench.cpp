// The components stage (stage 3) on synthetic boards of ten pads per footprint: 5,000 footprints
// (50,000 pads) at scale 1, and a quarter, a half and twice as many: the time per pad should stay
// flat over the eight-fold growth. Stages 0 to 2 run outside the measured time. Reports the time
// per pad, the footprints and pads, the time of each component step and the peak resident memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/kicad_pcb_import/stage_bench_support.hpp"
#include "bench/support/bench_support.hpp"
#include "data_models/transforms/importers/kicad/pcb/profiling.hpp"
#include "data_models/transforms/importers/kicad/pcb/stages.hpp"

namespace {

using kicad_import::bench::uuid;

constexpr int kFootprintsPerScale = 5'000;
constexpr int kPadsPerFootprint = 10;
constexpr int kNets = 200;

// One footprint of ten pads of mixed kinds: rectangles, rounded rectangles, a trapezoid, plated
// holes with round and slotted drills and, when asked, a custom pad; every third footprint on the
// back side, every fifth turned.
std::string footprint(int index, bool custom) {
  const bool back = index % 3 == 0;
  const double x = 5 + (index % 100) * 2.5;
  const double y = 5 + (index / 100) * 2.5;
  const int angle = index % 5 == 0 ? 90 : 0;
  const std::string copper = back ? "B.Cu" : "F.Cu";
  const std::string paste = back ? "B.Paste" : "F.Paste";
  const std::string mask = back ? "B.Mask" : "F.Mask";
  const std::string silk = back ? "B.SilkS" : "F.SilkS";
  std::string text = "(footprint \"Bench:Part\" (layer \"" + copper + "\") (uuid \"" +
                     uuid(1, index) + "\") (at " + std::to_string(x) + " " + std::to_string(y) +
                     " " + std::to_string(angle) + ")\n";
  text += "  (property \"Reference\" \"U" + std::to_string(index) + "\" (at 0 -2) (layer \"" +
          silk + "\") (effects (font (size 1 1))))\n";
  text += "  (fp_line (start -1 -1) (end 1 -1) (stroke (width 0.1) (type solid)) (layer \"" + silk +
          "\"))\n";
  for (int pad = 0; pad < kPadsPerFootprint; ++pad) {
    const std::string number = std::to_string(pad + 1);
    const std::string at =
        "(at " + std::to_string(-0.9 + 0.2 * pad) + " 0.5 " + std::to_string(angle) + ")";
    const std::string net = "(net " +
                            std::to_string(1 + (index * kPadsPerFootprint + pad) % kNets) + " \"N" +
                            std::to_string((index * kPadsPerFootprint + pad) % kNets) + "\")";
    const std::string id = "(uuid \"" + uuid(2, index * kPadsPerFootprint + pad) + "\")";
    const std::string smd_layers = "(layers \"" + copper + "\" \"" + paste + "\" \"" + mask + "\")";
    const std::string rect = "  (pad \"" + number + "\" smd rect " + at + " (size 0.15 0.4) " +
                             smd_layers + " " + net + " " + id + ")\n";
    switch (pad) {
      case 1:
      case 5:
        text += "  (pad \"" + number + "\" smd roundrect " + at + " (size 0.15 0.4) " + smd_layers +
                " (roundrect_rratio 0.25) " + net + " " + id + ")\n";
        break;
      case 2:
      case 8:
        text += "  (pad \"" + number + "\" thru_hole circle " + at +
                " (size 0.18 0.18) (drill 0.1) (layers \"*.Cu\" \"*.Mask\") " + net + " " + id +
                ")\n";
        break;
      case 3:
        text += "  (pad \"" + number + "\" thru_hole oval " + at +
                " (size 0.18 0.3) (drill oval 0.1 0.2) (layers \"*.Cu\" \"*.Mask\") " + net + " " +
                id + ")\n";
        break;
      case 6:
        text += "  (pad \"" + number + "\" smd trapezoid " + at +
                " (size 0.15 0.4) (rect_delta 0 0.05) " + smd_layers + " " + net + " " + id + ")\n";
        break;
      case 9:
        if (!custom) {
          text += rect;
          break;
        }
        text +=
            "  (pad \"" + number + "\" smd custom " + at + " (size 0.1 0.1) " + smd_layers +
            " (options (clearance outline) (anchor circle)) (primitives (gr_poly (pts (xy -0.05 0) "
            "(xy 0.07 -0.1) (xy 0.07 0.1)) (width 0) (fill yes))) " +
            net + " " + id + ")\n";
        break;
      default:
        text += rect;
        break;
    }
  }
  return text + ")\n";
}

// `quarters` of the scale-1 board: 4 is 5,000 footprints.
std::string synthetic_board(int quarters, bool custom) {
  std::string text = R"((kicad_pcb (version 20240108) (generator "pcbnew")
  (general (thickness 1.6))
  (layers (0 "F.Cu" signal) (31 "B.Cu" signal) (34 "B.Paste" user) (35 "F.Paste" user)
    (36 "B.SilkS" user) (37 "F.SilkS" user) (38 "B.Mask" user) (39 "F.Mask" user)
    (44 "Edge.Cuts" user) (48 "B.Fab" user) (49 "F.Fab" user))
  (setup (pad_to_mask_clearance 0))
  (net 0 "")
)";
  for (int net = 0; net < kNets; ++net) {
    text += "(net " + std::to_string(net + 1) + " \"N" + std::to_string(net) + "\")\n";
  }
  const int footprints = kFootprintsPerScale * quarters / 4;
  const double height = 5 + (footprints / 100 + 1) * 2.5 + 5;
  text += "(gr_rect (start 0 0) (end 260 " + std::to_string(height) +
          ") (stroke (width 0.1) (type default)) (fill none) (layer \"Edge.Cuts\"))\n";
  for (int index = 0; index < footprints; ++index) text += footprint(index, custom);
  return text + ")\n";
}

void BM_ComponentsStage(benchmark::State& state) {
  const std::string board = synthetic_board(static_cast<int>(state.range(0)), state.range(1) != 0);
  const kicad_import::ImportInputs inputs{
      .board_text = board, .options = {}, .project_text = std::nullopt, .model_search = nullptr};
  double seconds = 0;
  std::size_t pads = 0;
  std::array<double, kicad_import::kComponentSteps> step_seconds{};
  for (auto _ : state) {
    state.PauseTiming();
    kicad_import::ImportSession session;
    session.inputs = &inputs;
    if (auto status = kicad_import::bench::run_first_stages(session); !status) {
      state.SkipWithError(status.error().to_string().c_str());
      return;
    }
    kicad_import::ComponentStageObservation observation;
    observation.mode = kicad_import::ComponentStageObservation::Mode::TimingsOnly;
    observation.timing_enabled = true;
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    const auto status = kicad_import::stages::components(session, &observation);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!status) {
      state.SkipWithError(status.error().to_string().c_str());
      return;
    }
    state.PauseTiming();
    pads = session.pad_receipts.size();
    for (std::size_t slot = 0; slot < step_seconds.size(); ++slot) {
      const auto& d = observation.step_durations[slot];
      step_seconds[slot] += static_cast<double>(d.seconds) + d.nanos * 1e-9;
    }
    benchmark::DoNotOptimize(session.board->board.id);
    state.ResumeTiming();
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["scale"] = static_cast<double>(state.range(0)) / 4;
  state.counters["custom_pads"] = state.range(1) != 0 ? static_cast<double>(pads) / 10 : 0;
  state.counters["footprints"] = kFootprintsPerScale * static_cast<double>(state.range(0)) / 4;
  state.counters["pads"] = static_cast<double>(pads);
  state.counters["us_per_pad"] = seconds * 1e6 / iterations / static_cast<double>(pads);
  static constexpr const char* kSteps[] = {"plot",  "resources", "models",  "specs",
                                           "build", "reuse",     "binding", "append"};
  for (std::size_t slot = 0; slot < step_seconds.size(); ++slot) {
    state.counters[std::string(kSteps[slot]) + "_ms"] = step_seconds[slot] * 1000 / iterations;
  }
  state.counters["peak_rss_MB"] = tarn_bench::peak_rss_mib();
}
// Scale 1/4, 1/2, 1 and 2 (in quarters). Scale 2 holds 100,000 pads, the most items of one kind
// the import lets the board plotter read; a larger board ends with the plotter's limit.
// The second argument puts one custom pad (a circular anchor and a triangle, united within 1 nm)
// in each footprint in place of a rectangle.
BENCHMARK(BM_ComponentsStage)
    ->ArgsProduct({{1, 2, 4, 8}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
