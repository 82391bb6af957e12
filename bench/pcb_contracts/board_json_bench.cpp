// Writing and reading a large board: 100,000 pads and 1,000,000 path points, as PCB A0 JSON text,
// as the board digest, and read back from the text (straight from it, or through its parsed
// value) or from its parsed value. Reports throughput, the heap allocations of one run and the
// peak of heap bytes held during a read beyond the text itself.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#include "base/json_parse.hpp"
#include "data_models/data_models/pcb/contracts/board.hpp"
#include "data_models/data_models/pcb/contracts/board_io.hpp"

#include <optional>

namespace {

std::atomic<std::size_t> g_allocations{0};
// Heap bytes held through operator new, and the most held since the last reset.
std::atomic<std::size_t> g_held{0};
std::atomic<std::size_t> g_peak{0};

void reset_peak() { g_peak.store(g_held.load()); }

}  // namespace

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) {
    const std::size_t held = g_held.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
    std::size_t peak = g_peak.load();
    while (held > peak && !g_peak.compare_exchange_weak(peak, held)) {
    }
    return p;
  }
  throw std::bad_alloc();
}
// The replaced operator new allocates with malloc, so free is the matching release; the compiler
// cannot see that pairing through the replacement.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
  if (p != nullptr) g_held.fetch_sub(malloc_usable_size(p));
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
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

// Reads the text with `read` and reports its throughput, its allocations and the peak of heap
// bytes it held beyond the text, as a multiple of the text's size.
template <class Read>
void read_text_benchmark(benchmark::State& state, Read read) {
  const std::string& text = board_text();
  std::size_t allocations = 0;
  std::size_t peak = 0;
  for (auto _ : state) {
    const std::size_t before_allocations = g_allocations.load();
    const std::size_t before_held = g_held.load();
    reset_peak();
    auto board = read(text);
    if (!board) state.SkipWithError("the board does not read");
    peak = g_peak.load() - before_held;
    allocations = g_allocations.load() - before_allocations;
    benchmark::DoNotOptimize(board->id);
    // Releasing the board is not part of reading it.
    state.PauseTiming();
    board.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * state.iterations());
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["peak_x_input"] = static_cast<double>(peak) / static_cast<double>(text.size());
}

// The saved-board road: straight from the text, the exact road only where it gives up.
void BM_BoardReadFromText(benchmark::State& state) {
  read_text_benchmark(state, [](const std::string& text) {
    return std::optional<pcb::PcbBoard>(pcb::deserialize_board_from_json_text(text).value());
  });
}
BENCHMARK(BM_BoardReadFromText)->Unit(benchmark::kMillisecond);

// The exact road alone: the text parsed into a document value, then read from it.
void BM_BoardReadFromTextExact(benchmark::State& state) {
  read_text_benchmark(state, [](const std::string& text) {
    return std::optional<pcb::PcbBoard>(pcb::read_pcb_board_json_exact(text).value());
  });
}
BENCHMARK(BM_BoardReadFromTextExact)->Unit(benchmark::kMillisecond);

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
