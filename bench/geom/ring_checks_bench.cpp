// The per-ring checks every imported outline passes: exact geometry validation (segment rules
// and the curve-aware signed area), the simplicity sweep of a flattened polygon and ring
// assembly from loose segments, on regular polygons of n vertices.

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "data_models/model_ops/geom/ring_assembly/ring_assembly.hpp"
#include "data_models/model_ops/geom/ring_topology/ring_topology.hpp"
#include "data_models/model_ops/geom/semantic/validate_geometry.hpp"

namespace {

using geom::KernelPoint;

std::vector<KernelPoint> regular_polygon(std::int64_t n) {
  std::vector<KernelPoint> points;
  const double radius = 1e9;
  for (std::int64_t k = 0; k < n; ++k) {
    const double a = 2 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n);
    points.push_back({std::llround(radius * std::cos(a)), std::llround(radius * std::sin(a))});
  }
  return points;
}

geom::GeomRing2D line_ring(std::vector<KernelPoint> points) {
  geom::GeomRing2D ring;
  ring.segs.assign(points.size(), geom::GeomPathSegmentLine{});
  ring.points = std::move(points);
  return ring;
}

void BM_ValidateRing(benchmark::State& state) {
  const geom::GeomValue value = line_ring(regular_polygon(state.range(0)));
  for (auto _ : state) {
    auto status = geom::semantic::validate_geometry(value);
    if (!status) state.SkipWithError(status.error().c_str());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ValidateSimplePolygon(benchmark::State& state) {
  const auto polygon = regular_polygon(state.range(0));
  for (auto _ : state) {
    auto status = geom::ring_topology::validate_simple_polygon(polygon);
    if (!status) state.SkipWithError(status.error().c_str());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_AssembleRings(benchmark::State& state) {
  const auto polygon = regular_polygon(state.range(0));
  std::vector<geom::GeomPath2D> paths;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    geom::GeomPath2D path;
    // Every other segment is given backwards, as loose outline drawings often are.
    const auto& a = polygon[i];
    const auto& b = polygon[(i + 1) % polygon.size()];
    path.points = i % 2 == 0 ? std::vector{a, b} : std::vector{b, a};
    path.segs = {geom::GeomPathSegmentLine{}};
    paths.push_back(std::move(path));
  }
  for (auto _ : state) {
    auto rings = geom::ring_assembly::assemble_rings_from_paths(paths);
    if (!rings) state.SkipWithError(rings.error().c_str());
    benchmark::DoNotOptimize(rings);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_ValidateRing)->RangeMultiplier(10)->Range(10, 100'000);
BENCHMARK(BM_ValidateSimplePolygon)->RangeMultiplier(10)->Range(10, 100'000);
BENCHMARK(BM_AssembleRings)->RangeMultiplier(10)->Range(10, 100'000);

}  // namespace

BENCHMARK_MAIN();
