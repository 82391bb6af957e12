// Reading the FileFunction and FilePolarity declarations of a Gerber file: a plotted image of
// many commands, with and without a long run of white space after the last command. The scan
// must stay linear in the file size either way.
#include <benchmark/benchmark.h>

#include <string>

#include "cad/kicad_tobble/kicad-tobble-core/manufacturing/observation.hpp"

namespace {

std::string gerber_file(std::size_t commands, std::size_t trailing_spaces) {
  std::string text =
      "%FSLAX46Y46*%\n%MOMM*%\n%TF.FileFunction,Copper,L1,Top*%\n%TF.FilePolarity,Positive*%\n"
      "%ADD10C,0.100000*%\nD10*\n";
  for (std::size_t i = 0; i < commands; ++i) text += "X1000Y2000D01*\n";
  text += "M02*\n";
  text.append(trailing_spaces, ' ');
  return text;
}

void scan_header(benchmark::State& state, std::size_t trailing_spaces) {
  const std::string text = gerber_file(static_cast<std::size_t>(state.range(0)), trailing_spaces);
  const kicad::ManufacturingObservationBudgets budgets{67'108'864, 8'192, 4'096, 2'000'000,
                                                       1'000'000};
  for (auto _ : state) {
    auto set = kicad::read_manufacturing_observations(text, false, budgets);
    benchmark::DoNotOptimize(set);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_GerberHeaderScan(benchmark::State& state) { scan_header(state, 0); }
void BM_GerberHeaderScanTrailingWhiteSpace(benchmark::State& state) { scan_header(state, 1 << 20); }

BENCHMARK(BM_GerberHeaderScan)->Arg(1 << 10)->Arg(1 << 14)->Arg(1 << 17);
BENCHMARK(BM_GerberHeaderScanTrailingWhiteSpace)->Arg(1 << 10)->Arg(1 << 12);

}  // namespace
