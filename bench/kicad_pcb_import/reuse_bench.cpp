// The reuse fingerprint step of the components stage on synthetic boards of 1,000 footprints of
// 100 pads each: once all identical (one definition; the label memo answers the repeats) and once
// all distinct (every footprint has one pad of its own size; the memo still answers the labels of
// the pads that repeat). Stages 0 to 2 run outside the measured time, and the measured time is the
// stage's own timing of its reuse step. Reports the time per footprint, the definitions kept, the
// identity nodes and rounds and the memo's hit rate.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/kicad_pcb_import/stage_bench_support.hpp"
#include "data_models/transforms/importers/kicad/pcb/profiling.hpp"
#include "data_models/transforms/importers/kicad/pcb/stages.hpp"

namespace {

using kicad_import::bench::uuid;

constexpr int kFootprints = 1'000;
constexpr int kPadsPerFootprint = 100;

// A footprint of 100 rectangular pads in two rows and one silkscreen line; when `distinct`, the
// first pad's width is the footprint's own.
std::string footprint(int index, bool distinct) {
  const double x = 5 + (index % 40) * 12.0;
  const double y = 5 + (index / 40) * 6.0;
  std::string text = "(footprint \"Bench:QFP100\" (layer \"F.Cu\") (uuid \"" + uuid(1, index) +
                     "\") (at " + std::to_string(x) + " " + std::to_string(y) + ")\n";
  text +=
      "  (fp_line (start -5 -2) (end 5 -2) (stroke (width 0.1) (type solid)) "
      "(layer \"F.SilkS\"))\n";
  for (int pad = 0; pad < kPadsPerFootprint; ++pad) {
    const double px = -4.95 + 0.1 * (pad % 50);
    const double py = pad < 50 ? -1 : 1;
    const double width = distinct && pad == 0 ? 0.05 + 0.00001 * index : 0.05;
    text += "  (pad \"" + std::to_string(pad + 1) + "\" smd rect (at " + std::to_string(px) + " " +
            std::to_string(py) + ") (size " + std::to_string(width) +
            " 0.4) (layers \"F.Cu\" \"F.Paste\" \"F.Mask\") (uuid \"" +
            uuid(2, index * kPadsPerFootprint + pad) + "\"))\n";
  }
  return text + ")\n";
}

std::string synthetic_board(bool distinct) {
  std::string text = R"((kicad_pcb (version 20240108) (generator "pcbnew")
  (general (thickness 1.6))
  (layers (0 "F.Cu" signal) (31 "B.Cu" signal) (34 "B.Paste" user) (35 "F.Paste" user)
    (36 "B.SilkS" user) (37 "F.SilkS" user) (38 "B.Mask" user) (39 "F.Mask" user)
    (44 "Edge.Cuts" user) (48 "B.Fab" user) (49 "F.Fab" user))
  (setup (pad_to_mask_clearance 0))
  (net 0 "")
  (gr_rect (start 0 0) (end 500 160) (stroke (width 0.1) (type default)) (fill none)
    (layer "Edge.Cuts"))
)";
  for (int index = 0; index < kFootprints; ++index) text += footprint(index, distinct);
  return text + ")\n";
}

void BM_ReuseFingerprintStep(benchmark::State& state) {
  const std::string board = synthetic_board(state.range(0) != 0);
  const kicad_import::ImportInputs inputs{
      .board_text = board, .options = {}, .project_text = std::nullopt, .model_search = nullptr};
  double seconds = 0;
  kicad_import::ImportReuseWork work;
  std::size_t definitions = 0;
  for (auto _ : state) {
    kicad_import::ImportSession session;
    session.inputs = &inputs;
    if (auto status = kicad_import::bench::run_first_stages(session); !status) {
      state.SkipWithError(status.error().to_string().c_str());
      return;
    }
    kicad_import::ComponentStageObservation observation;
    observation.mode = kicad_import::ComponentStageObservation::Mode::TimingsAndReuse;
    observation.timing_enabled = true;
    if (auto status = kicad_import::stages::components(session, &observation); !status) {
      state.SkipWithError(status.error().to_string().c_str());
      return;
    }
    const auto& step = observation.step_durations[5];
    const double step_seconds = static_cast<double>(step.seconds) + step.nanos * 1e-9;
    state.SetIterationTime(step_seconds);
    seconds += step_seconds;
    work = observation.reuse;
    definitions = session.board->board.footprints->size();
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["footprints"] = kFootprints;
  state.counters["definitions"] = static_cast<double>(definitions);
  state.counters["us_per_footprint"] = seconds * 1e6 / iterations / kFootprints;
  state.counters["nodes"] = static_cast<double>(work.nodes);
  state.counters["rounds"] = static_cast<double>(work.rounds);
  state.counters["max_rounds"] = static_cast<double>(work.max_rounds);
  state.counters["unique"] = static_cast<double>(work.legacy_equal_fallbacks + work.cap_fallbacks +
                                                 work.equitable_early_fallbacks);
  state.counters["memo_lookups"] = static_cast<double>(work.memo_lookups);
  state.counters["memo_hit_rate"] =
      work.memo_lookups == 0
          ? 0.0
          : static_cast<double>(work.memo_hits) / static_cast<double>(work.memo_lookups);
  state.counters["memo_skipped"] = static_cast<double>(work.memo_skipped);
  state.counters["memo_key_bytes"] = static_cast<double>(work.memo_encoded_bytes);
}
// 0: 1,000 identical footprints; 1: 1,000 distinct ones.
BENCHMARK(BM_ReuseFingerprintStep)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
