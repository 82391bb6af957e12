// Reading KiCad boards into the typed board document: every fixture board and a synthetic
// board of about 100 MB made by repeating the largest fixture's top-level forms. Reports
// bytes per second, the entries indexed and the process's peak resident memory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/kicad_tobble_core/synthetic_board.hpp"
#include "bench/support/bench_support.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/pad.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/read_pcb.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/track.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/zone.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/sexpr/projection.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/tests/pcb/fixture_boards.hpp"

namespace {

using kicad::pcb::testing::fixture_boards;
using kicad::pcb::testing::FixtureBoard;

const std::string& synthetic_board() {
  static const std::string text = kicad::bench::replicated_board(100'000'000);
  return text;
}

void read_document(benchmark::State& state, const std::string& source) {
  std::uint64_t entries = 0;
  for (auto _ : state) {
    auto doc = kicad::read_kicad_pcb(source, kicad::PcbReadLimits{}, kicad::family::kAll);
    if (!doc) {
      state.SkipWithError(doc.error().to_string().c_str());
      return;
    }
    entries = doc->top_level_forms.size() + doc->pads.size() + doc->footprint_graphics.size() +
              doc->footprint_texts.size() + doc->footprint_properties.size();
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
  state.counters["entries"] = static_cast<double>(entries);
  state.counters["peak_rss_mb"] = tarn_bench::peak_rss_mib();
}

void BM_PcbDocumentSynthetic100MB(benchmark::State& state) {
  read_document(state, synthetic_board());
}
BENCHMARK(BM_PcbDocumentSynthetic100MB)->Unit(benchmark::kMillisecond)->Iterations(3);

// Decoding every pad, track and zone of each fixture board on demand, after the index.
void decode_items(benchmark::State& state, const std::string& source) {
  auto doc = kicad::read_kicad_pcb(source, kicad::PcbReadLimits{}, kicad::family::kAll);
  if (!doc) {
    state.SkipWithError(doc.error().to_string().c_str());
    return;
  }
  std::uint64_t items = 0;
  for (auto _ : state) {
    items = 0;
    for (const auto& pad : doc->pads)
      items += kicad::pcb::read_pcb_pad_form_with_net(*doc, pad).has_value();
    for (const auto& form : doc->segments) {
      items += kicad::pcb::read_pcb_segment_form(source, form, doc->limits).has_value();
    }
    for (const auto& form : doc->zones) {
      items += kicad::pcb::read_pcb_zone_form(source, form, doc->limits).has_value();
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
  state.counters["items"] = static_cast<double>(items);
  state.counters["peak_rss_mb"] = tarn_bench::peak_rss_mib();
}

const bool registered = [] {
  for (const FixtureBoard& board : fixture_boards()) {
    const std::string name = board.path.stem().string();
    benchmark::RegisterBenchmark(
        ("BM_PcbDocumentFixture/" + name).c_str(),
        [&board](benchmark::State& state) { read_document(state, board.source); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(
        ("BM_PcbDecodeItems/" + name).c_str(),
        [&board](benchmark::State& state) { decode_items(state, board.source); })
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
BENCHMARK_MAIN();
