// Stroke text, multiline layout, exact OpenType text and fracturing on realistic inputs.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/sha256.hpp"
#include "cad/kicad_tobble/cad-text-realization/lib/newstroke.hpp"
#include "cad/kicad_tobble/cad-text-realization/lib/opentype_text.hpp"
#include "cad/kicad_tobble/cad-text-realization/lib/pcb_multiline.hpp"
#include "cad/kicad_tobble/cad-text-realization/text_topology/topology.hpp"

namespace {

using namespace text;

std::string board_label(std::size_t characters) {
  const std::string words = "R12 C3_{out} V^{+} ~{RESET} 100nF GND ";
  std::string out;
  while (out.size() < characters) out += words;
  out.resize(characters);
  return out;
}

void BM_NewstrokePlain(benchmark::State& state) {
  NewstrokeTextRequest request;
  request.text = board_label(static_cast<std::size_t>(state.range(0)));
  request.size_x = request.size_y = 1.0;
  request.angle_degrees = 30.0;
  request.italic = true;
  for (auto _ : state) {
    auto result =
        cad_text_realization::realize_plain_newstroke_text(request, kBoardNewstrokeLimits);
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NewstrokePlain)->Arg(64)->Arg(4096)->Arg(262144);

void BM_NewstrokeMultiline(benchmark::State& state) {
  NewstrokeTextRequest request;
  std::string text;
  for (int line = 0; line < state.range(0); ++line) text += board_label(40) + "\n";
  request.text = text;
  request.size_x = request.size_y = 1.5;
  request.vertical_justify = 1;
  request.horizontal_justify = 1;
  for (auto _ : state) {
    auto result = cad_text_realization::realize_pcb_multiline_text(request, kBoardNewstrokeLimits);
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NewstrokeMultiline)->Arg(4)->Arg(256);

// Many short lines: the work must grow with the text, not with lines times text.
void BM_NewstrokeMultilineManyShortLines(benchmark::State& state) {
  NewstrokeTextRequest request;
  for (int line = 0; line < state.range(0); ++line) request.text += "1\n";
  request.size_x = request.size_y = 0.001;  // a pitch small enough for a million lines
  for (auto _ : state) {
    auto result = cad_text_realization::realize_pcb_multiline_text(request, kBoardNewstrokeLimits);
    if (!result) {
      state.SkipWithError(result.error().message.c_str());
      return;
    }
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NewstrokeMultilineManyShortLines)
    ->Arg(1'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);

std::vector<std::uint8_t> read_font(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void BM_OpenTypeText(benchmark::State& state) {
  const auto font = read_font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  if (font.empty()) {
    state.SkipWithError("DejaVu Sans is not installed");
    return;
  }
  OpenTypeTextRequest request;
  request.text = board_label(static_cast<std::size_t>(state.range(0)));
  request.font_sha256 = base::digest_hex(base::sha256(font));
  request.size_x = request.size_y = 1.0;
  request.tolerance = kBoardOpenTypeTolerance;
  std::uint64_t points = 0;
  for (auto _ : state) {
    auto result = cad_text_realization::realize_opentype_text(font.data(), font.size(), request,
                                                              kBoardOpenTypeTextLimits);
    if (!result) {
      state.SkipWithError(result.error().message.c_str());
      return;
    }
    points = result->point_count;
    benchmark::DoNotOptimize(result);
  }
  state.counters["points"] = static_cast<double>(points);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OpenTypeText)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond);

void BM_FractureManyHoles(benchmark::State& state) {
  // One large square with a grid of square holes.
  std::vector<Contour> contours;
  const int n = static_cast<int>(state.range(0));
  contours.push_back(
      {{0, 0}, {10.0 * n + 10, 0}, {10.0 * n + 10, 10.0 * n + 10}, {0, 10.0 * n + 10}});
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const double x = 10.0 * i + 5, y = 10.0 * j + 5;
      contours.push_back({{x, y}, {x + 4, y}, {x + 4, y + 4}, {x, y + 4}});
    }
  }
  constexpr std::uint64_t kMany = 1'000'000'000;
  const TopologyLimits limits{kMany, kMany, kMany, kMany, kMany, kMany, kMany, kMany};
  for (auto _ : state) {
    auto result = text_topology::fracture_contours(contours, limits);
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations() * n * n);
}
BENCHMARK(BM_FractureManyHoles)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

// One- and two-point contours contain nothing, so nesting a flood of them beside one ring must
// cost time linear in their number, not their square.
void BM_NestManyDegenerateContours(benchmark::State& state) {
  std::vector<Contour> contours;
  contours.push_back({{-1, -1}, {1e6, -1}, {1e6, 10}, {-1, 10}});
  for (int i = 0; i < state.range(0); ++i) {
    const double x = i;
    contours.push_back({{x, 0.0}, {x, 1.0}});
  }
  constexpr std::uint64_t kMany = 1'000'000'000;
  const TopologyLimits limits{kMany, kMany, kMany, kMany, kMany, kMany, kMany, kMany};
  for (auto _ : state) {
    auto result = text_topology::nest_contours(contours, limits);
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NestManyDegenerateContours)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
