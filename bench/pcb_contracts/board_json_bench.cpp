// Writing and reading a large board: 100,000 pads and 1,000,000 path points, as PCB A0 JSON text,
// as the board digest, and read back from the text (straight from it, or through its parsed
// value) or from its parsed value. Reports throughput, the heap allocations of one run and the
// peak of heap bytes held during a read beyond the text itself.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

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
void read_text_benchmark(benchmark::State& state, Read read,
                         const std::string& text = board_text()) {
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

// A board made mostly of tagged unions: 100,000 copper regions and pours of 32-point regions,
// 50,000 realization fragments, 10,000 texts with full styles and keepouts, written by the board
// writer. Every union's variant is read as buffered content.
std::string uuid_text(std::uint64_t n) {
  char text[48];
  std::snprintf(text, sizeof text, "\"018f0000-0000-7000-8000-%012llx\"",
                static_cast<unsigned long long>(n));
  return text;
}

// A planar region of `points` points on a circle-like ring around (cx, cy).
std::string region_text(long long cx, long long cy, int points) {
  std::string text = R"({"outer":{"points":[)";
  for (int k = 0; k < points; ++k) {
    if (k != 0) text.push_back(',');
    const long long dx = (k % 8) * 12700 - 50800;
    const long long dy = (k / 8) * 25400 - ((k % 2) * 6350);
    text.append("[" + std::to_string(cx + dx) + "," + std::to_string(cy + dy) + "]");
  }
  text.append(R"(],"segs":[)");
  for (int k = 0; k < points; ++k)
    text.append(k == 0 ? R"({"kind":"line"})" : R"(,{"kind":"line"})");
  text.append(R"(],"type":"geom.ring2d"},"type":"geom.region"})");
  return text;
}

std::string union_board_source() {
  constexpr int kRegions = 50000;
  constexpr int kPours = 50000;
  constexpr int kKeepouts = 2000;
  constexpr int kFragments = 50000;
  constexpr int kFragmentsPerRealization = 10;
  constexpr int kTexts = 10000;
  std::uint64_t next = 100;
  std::string text = R"({"construction":{"type":"pcb.construction","version":"a0"},"features":[)";
  bool first = true;
  const auto separate = [&] {
    if (!first) text.push_back(',');
    first = false;
  };
  for (int i = 0; i < kRegions; ++i) {
    separate();
    text.append(R"({"kind":"copper_region","id":)" + uuid_text(next++) + R"(,"layer_ref":)" +
                uuid_text(5) + R"(,"net_ref":)" + uuid_text(3000 + i % 500) + R"(,"region":)" +
                region_text(i * 200000LL, i * -100000LL, 32) + "}");
  }
  for (int i = 0; i < kPours; ++i) {
    separate();
    text.append(R"({"kind":"copper_pour","boundary":)" +
                region_text(i * 300000LL, i * 100000LL, 32) + R"(,"id":)" + uuid_text(next++) +
                R"(,"layer_ref":)" + uuid_text(6) + R"(,"metadata":{"priority":[1,1.50,"x"]}})");
  }
  for (int i = 0; i < kKeepouts; ++i) {
    separate();
    text.append(
        R"({"kind":"keepout","geom":)" + region_text(i * 10000LL, 0, 16) + R"(,"id":)" +
        uuid_text(next++) +
        R"(,"keepout_policy":{"restricted_targets":["pcb.via","pcb.copper_pour"]},"layer_scope":{"kind":"board_layers","layer_refs":[)" +
        uuid_text(5) + "]}}");
  }
  text.append(R"(],"id":)" + uuid_text(1) + R"(,"realizations":[)");
  first = true;
  for (int r = 0; r < kFragments / kFragmentsPerRealization; ++r) {
    separate();
    text.append(R"({"gen_key":"text","generator_version":"1","geom":[)");
    for (int f = 0; f < kFragmentsPerRealization; ++f) {
      if (f != 0) text.push_back(',');
      text.append(
          R"({"type":"pcb.realization_fragment.copper_region","coord_frame":"board","geom":)" +
          region_text(f * 50000LL, r * 50000LL, 8) + R"(,"id":)" + uuid_text(next++) +
          R"(,"layer_ref":)" + uuid_text(5) + R"(,"purpose":"text_glyph"})");
    }
    text.append(
        R"(],"id":)" + uuid_text(next++) +
        R"(,"input_fingerprint":"sha256:aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa","input_refs":[)" +
        uuid_text(7) + R"(],"presented_text":"R1","type":"pcb.realization"})");
  }
  text.append(R"(],"text":[)");
  first = true;
  for (int t = 0; t < kTexts; ++t) {
    separate();
    text.append(
        R"({"binding":{"kind":"component_designator","comp_ref":)" + uuid_text(2000 + t) +
        R"(},"id":)" + uuid_text(next++) + R"(,"layer_ref":)" + uuid_text(8) +
        R"(,"layout":{"bounds_basis":"windows_font_cell","box":{"height_nm":1000000,"width_nm":3000000},"flow":{"kind":"multiline","line_justify":"center","line_spacing":{"kind":"multiplier","value":1.5},"vertical_justify":"middle","x_overflow":"visible","y_overflow":"visible"},"kind":"fixed","margins":{"bottom_nm":1,"left_nm":1,"right_nm":1,"top_nm":1}},"placement":{"anchor":"top_center","mirrored":false,"origin":{"x":)" +
        std::to_string(t * 10000) +
        R"(,"y":-7},"rot_deg":90.0},"style":{"decorations":{"strikeout":false,"underline":true},"font":{"family":"KiCad Font","glyph_sizing":{"kind":"size_xy","x_size_nm":1000000,"y_size_nm":1000000},"key":"kicad.stroke","kind":"stroke","posture":"italic","stroke_width_nm":150000,"weight":"bold"},"shape_appearance":{"appearance":{"fill":{"composite":"set","kind":"solid","paint":{"kind":"layer_material"}},"stroke":{"cap":"round","composite":"set","join":"round","kind":"outline","miter_limit":1.5,"paint":{"kind":"layer_material"},"pattern":"dashed","placement":"center","width_nm":1}},"shape":{"kind":"rounded_rect","radius_nm":1}},"text_composite":"set","text_paint":{"kind":"layer_material"}},"type":"pcb.text","visible":true})");
  }
  text.append(R"(],"type":"pcb.board","version":"a0"})");
  return text;
}

// The union board as the board writer writes it.
const std::string& union_board_text() {
  static const std::string text = [] {
    auto read = pcb::read_pcb_board_json_exact(union_board_source());
    if (!read) {
      std::fprintf(stderr, "union board: %s\n", read.error().c_str());
      std::abort();
    }
    std::string written;
    (void)pcb::write_pcb_board_json(*read, written);
    // The timed road is the direct one: it must read this board, and as the same board.
    auto direct = pcb::read_pcb_board_json_direct(written);
    std::string again;
    if (!direct || !pcb::write_pcb_board_json(*direct, again) || again != written) {
      std::fprintf(stderr, "union board: the direct road does not read it as written\n");
      std::abort();
    }
    return written;
  }();
  return text;
}

void BM_UnionBoardReadFromText(benchmark::State& state) {
  read_text_benchmark(
      state,
      [](const std::string& text) {
        return std::optional<pcb::PcbBoard>(pcb::deserialize_board_from_json_text(text).value());
      },
      union_board_text());
}
BENCHMARK(BM_UnionBoardReadFromText)->Unit(benchmark::kMillisecond);

void BM_UnionBoardReadFromTextExact(benchmark::State& state) {
  read_text_benchmark(
      state,
      [](const std::string& text) {
        return std::optional<pcb::PcbBoard>(pcb::read_pcb_board_json_exact(text).value());
      },
      union_board_text());
}
BENCHMARK(BM_UnionBoardReadFromTextExact)->Unit(benchmark::kMillisecond);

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
