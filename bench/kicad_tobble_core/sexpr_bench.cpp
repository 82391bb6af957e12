// Tokenising and projecting KiCad board text: the largest fixture board and a synthetic
// 100 MB board built by repeating its footprints. Reports bytes per second.
#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <limits>
#include <string>

#include "bench/support/bench_support.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/sexpr/lexer.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/sexpr/projection.hpp"

namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

const std::string& largest_fixture_board() {
  static const std::string text =
      tarn_bench::read_whole_file(tarn_bench::largest_fixture_file(".kicad_pcb"));
  return text;
}

// A board of about 100 MB: the fixture's top-level forms repeated inside one root.
const std::string& synthetic_board() {
  static const std::string text = [] {
    const std::string& board = largest_fixture_board();
    const auto open = board.find('(', 1);
    const auto close = board.rfind(')');
    const std::string body = board.substr(open, close - open);
    std::string out = "(kicad_pcb (version 20240108)\n";
    out.reserve(100'000'000 + body.size() + 64);
    while (out.size() < 100'000'000) out += body;
    out += ")\n";
    return out;
  }();
  return text;
}

void tokenise(benchmark::State& state, const std::string& source) {
  for (auto _ : state) {
    kicad::lexer::Lexer lexer(source);
    std::array<kicad::lexer::Token, 256> buffer;
    std::uint64_t tokens = 0;
    while (const std::size_t n = lexer.fill(buffer.data(), buffer.size())) tokens += n;
    benchmark::DoNotOptimize(tokens);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}

void project_top_level(benchmark::State& state, const std::string& source) {
  kicad::sexpr::FormSelector selector;
  selector.min_depth = 0;
  selector.max_depth = 1;
  const kicad::sexpr::ProjectionLimits limits{kMax, 512, kMax, 4096};
  for (auto _ : state) {
    auto forms = kicad::sexpr::project_forms(source, selector, limits);
    if (!forms) state.SkipWithError(forms.error().to_string().c_str());
    benchmark::DoNotOptimize(forms);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}

void BM_TokeniseFixtureBoard(benchmark::State& state) { tokenise(state, largest_fixture_board()); }
void BM_TokeniseSynthetic100MB(benchmark::State& state) { tokenise(state, synthetic_board()); }
void BM_ProjectFixtureBoard(benchmark::State& state) {
  project_top_level(state, largest_fixture_board());
}
void BM_ProjectSynthetic100MB(benchmark::State& state) {
  project_top_level(state, synthetic_board());
}

BENCHMARK(BM_TokeniseFixtureBoard);
BENCHMARK(BM_TokeniseSynthetic100MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectFixtureBoard);
BENCHMARK(BM_ProjectSynthetic100MB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
