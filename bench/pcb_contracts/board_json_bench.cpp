// Writing and reading a large board: 100,000 pads and 1,000,000 path points, as PCB A0 JSON text,
// as the board digest, and read back from the text or from its parsed value. Reports throughput and
// the heap allocations of one write.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "base/json_parse.hpp"
#include "data_models/data_models/pcb/contracts/board.hpp"
#include "data_models/data_models/pcb/contracts/board_io.hpp"

namespace {

std::atomic<std::size_t> g_allocations{0};

}  // namespace

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// The replaced operator new allocates with malloc, so free is the matching release; the compiler
// cannot see that pairing through the replacement.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

pcb::UuidV7 id(std::uint64_t n) { return base::make_uuid_v7(0x018f00000000 + n, n, 0x9abc); }

pcb::PcbBoard large_board() {
  pcb::PcbBoard board{.id = id(0)};
  constexpr int kPads = 100000;
  constexpr int kPaths = 10000;
  constexpr int kPointsPerPath = 100;
  auto& pads = board.pads.emplace();
  pads.reserve(kPads);
  for (int i = 0; i < kPads; ++i) {
    pcb::PcbBoardPad pad{.id = id(1000000 + i), .padstack_ref = id(7)};
    pad.comp_ref = id(2000000 + i / 4);
    pad.designator = std::to_string(i % 4 + 1);
    pad.net_ref = id(3000000 + i % 500);
    pad.position = geom::Coordinate2D{i * 1270000LL, -i * 635000LL};
    pad.rot_deg = (i % 4) * 90.0;
    pads.push_back(std::move(pad));
  }
  auto& features = board.features.emplace();
  features.reserve(kPaths);
  for (int p = 0; p < kPaths; ++p) {
    geom::GeomSweptPath2D sweep{};
    sweep.width = 150000;
    sweep.path.points.reserve(kPointsPerPath);
    for (int k = 0; k < kPointsPerPath; ++k) {
      sweep.path.points.push_back({p * 1000000LL + k * 25400, k * -12700LL});
    }
    sweep.path.segs.assign(kPointsPerPath - 1, geom::GeomPathSegmentLine{});
    features.push_back(pcb::PcbBoardCopperPath{.geom = std::move(sweep),
                                               .id = id(4000000 + p),
                                               .layer_ref = id(5),
                                               .net_ref = id(3000000 + p % 500)});
  }
  return board;
}

const pcb::PcbBoard& board() {
  static const pcb::PcbBoard b = large_board();
  return b;
}

void BM_BoardToJsonBytes(benchmark::State& state) {
  const auto& b = board();
  std::size_t bytes = 0;
  std::size_t allocations = 0;
  for (auto _ : state) {
    std::size_t before = g_allocations.load();
    auto text = b.to_json_bytes();
    allocations = g_allocations.load() - before;
    bytes = text->size();
    benchmark::DoNotOptimize(text->data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["allocations"] = static_cast<double>(allocations);
}
BENCHMARK(BM_BoardToJsonBytes)->Unit(benchmark::kMillisecond);

void BM_BoardDigest(benchmark::State& state) {
  const auto& b = board();
  std::size_t bytes = b.to_json_bytes()->size();
  std::size_t allocations = 0;
  for (auto _ : state) {
    std::size_t before = g_allocations.load();
    auto digest = b.digest();
    allocations = g_allocations.load() - before;
    benchmark::DoNotOptimize(digest->data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
  state.counters["allocations"] = static_cast<double>(allocations);
}
BENCHMARK(BM_BoardDigest)->Unit(benchmark::kMillisecond);

const std::string& board_text() {
  static const std::string text = board().to_json_bytes().value();
  return text;
}

void BM_BoardReadFromText(benchmark::State& state) {
  const std::string& text = board_text();
  for (auto _ : state) {
    auto read = pcb::deserialize_board_from_json_text(text);
    if (!read) state.SkipWithError(read.error().c_str());
    benchmark::DoNotOptimize(read->id);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * state.iterations());
}
BENCHMARK(BM_BoardReadFromText)->Unit(benchmark::kMillisecond);

// The record reader alone: the parsed value is copied outside the timed region.
void BM_BoardReadFromValue(benchmark::State& state) {
  const std::string& text = board_text();
  const base::JsonValue parsed = base::parse_json(text, {}).value();
  for (auto _ : state) {
    state.PauseTiming();
    base::JsonValue copy = parsed;
    state.ResumeTiming();
    auto read = pcb::deserialize_board_from_value(std::move(copy));
    if (!read) state.SkipWithError(read.error().c_str());
    benchmark::DoNotOptimize(read->id);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * state.iterations());
}
BENCHMARK(BM_BoardReadFromValue)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
