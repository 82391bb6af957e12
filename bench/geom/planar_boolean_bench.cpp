// Batched planar booleans. Each request looks like a piece of copper: a square grid of
// overlapping pads (octagons), a stroked trace running diagonally across them and a clip ring
// cutting out the middle; the operand segments number about the benchmark size. The batch series
// splits the size into requests of about 100 segments; the single series solves one request
// holding all of them, so the union itself has to scale. That series grows faster than n log n
// above about 10,000 segments: the clipping library walks the whole output contour each time
// it merges another pad into one large connected polygon (about 40 s at 100,000 segments).

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "data_models/model_ops/geom/planar_boolean_batch.hpp"

namespace {

using geom::KernelPoint;
using geom::PlanarBooleanRequest;

std::vector<KernelPoint> octagon(std::int64_t cx, std::int64_t cy, std::int64_t r) {
  std::vector<KernelPoint> ring;
  for (int k = 0; k < 8; ++k) {
    const double a = (k + 0.5) * std::numbers::pi / 4;
    ring.push_back({cx + std::llround(r * std::cos(a)), cy + std::llround(r * std::sin(a))});
  }
  return ring;
}

// About `segments` operand segments: 8 per pad, plus the trace and the clip.
PlanarBooleanRequest fill_request(std::int64_t segments, std::int64_t origin_y) {
  PlanarBooleanRequest request;
  request.maximum_input_error = 500;
  const std::int64_t pads = std::max<std::int64_t>(1, (segments - 8) / 8);
  constexpr std::int64_t pitch = 800'000;
  for (std::int64_t i = 0; i < pads; ++i) {
    request.subjects.push_back(octagon(i * pitch, origin_y + (i % 3) * 200'000, 500'000));
  }
  geom::PlanarStroke trace;
  trace.width = 150'000;
  trace.points = {
      {-pitch, origin_y}, {pads * pitch / 2, origin_y + 300'000}, {pads * pitch, origin_y}};
  request.strokes.push_back(trace);
  request.clips.push_back({{-pitch, origin_y - 100'000},
                           {pads * pitch, origin_y - 100'000},
                           {pads * pitch, origin_y + 50'000},
                           {-pitch, origin_y + 50'000}});
  return request;
}

void BM_PlanarBooleanBatch(benchmark::State& state) {
  const std::int64_t total = state.range(0);
  constexpr std::int64_t per_request = 100;
  std::vector<PlanarBooleanRequest> batch;
  for (std::int64_t done = 0, row = 0; done < total; done += per_request, ++row) {
    batch.push_back(fill_request(std::min(per_request, total - done), row * 10'000'000));
  }
  for (auto _ : state) {
    auto result = geom::planar_boolean::solve_batch(batch);
    if (!result) state.SkipWithError(result.error().c_str());
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations() * total);
  state.counters["requests"] = static_cast<double>(batch.size());
}

void BM_PlanarBooleanSingleRequest(benchmark::State& state) {
  const std::vector<PlanarBooleanRequest> batch = {fill_request(state.range(0), 0)};
  for (auto _ : state) {
    auto result = geom::planar_boolean::solve_batch(batch);
    if (!result) state.SkipWithError(result.error().c_str());
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_PlanarBooleanBatch)
    ->RangeMultiplier(10)
    ->Range(10, 100'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanarBooleanSingleRequest)
    ->RangeMultiplier(10)
    ->Range(10, 100'000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
