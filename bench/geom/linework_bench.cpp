// Linework polygonization (exact noding, then face extraction) on a row of squares, each with
// both diagonals crossing at its centre: every square adds five segments, one
// crossing and four enclosed cells, so the work per segment is constant and the total grows
// as n log n with the ordered sets and sorts.

#include <benchmark/benchmark.h>

#include <vector>

#include "data_models/model_ops/geom/linework_polygonization/faces.hpp"
#include "data_models/model_ops/geom/linework_polygonization/noding.hpp"

namespace {

std::vector<geom::LineworkSegment> row_of_crossed_squares(std::int64_t segment_count) {
  constexpr std::int64_t side = 1'000'000;
  std::vector<geom::LineworkSegment> segments;
  segments.reserve(static_cast<std::size_t>(segment_count) + 1);
  segments.push_back({0, 0, 0, side});
  for (std::int64_t i = 0; static_cast<std::int64_t>(segments.size()) < segment_count; ++i) {
    const std::int64_t x = i * side;
    segments.push_back({x, 0, x + side, 0});
    segments.push_back({x, side, x + side, side});
    segments.push_back({x + side, 0, x + side, side});
    segments.push_back({x, 0, x + side, side});
    segments.push_back({x, side, x + side, 0});
  }
  segments.resize(static_cast<std::size_t>(segment_count));
  return segments;
}

void BM_LineworkPolygonization(benchmark::State& state) {
  const auto segments = row_of_crossed_squares(state.range(0));
  const geom::LineworkLimits limits{};
  std::size_t cells = 0;
  for (auto _ : state) {
    auto noded = geom::noding::node_linework_segments(segments, limits);
    if (!noded) {
      state.SkipWithError(noded.error().c_str());
      return;
    }
    auto result = geom::faces::extract_enclosed_cells(*noded, limits.max_enclosed_cells);
    if (!result) {
      state.SkipWithError(result.error().c_str());
      return;
    }
    cells = result->size();
    benchmark::DoNotOptimize(result);
  }
  state.counters["cells"] = static_cast<double>(cells);
  state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_LineworkPolygonization)
    ->RangeMultiplier(10)
    ->Range(10, 100'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

}  // namespace

BENCHMARK_MAIN();
