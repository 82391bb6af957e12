// The import cache on a synthetic KiCad board of 64 MB (tracks and vias on the largest fixture's
// header): a fresh import against a warm hit, and the parts of a hit (input identity, lookup and
// admission, the board payload's decode). The component stage is stood in for by the board
// plotter's reading alone with raised limits (its default limits stop at 100,000 items and
// 64 MiB, so the 70 MB board of the reader benchmarks does not import); the board has no
// footprints, so the stand-in leaves nothing out.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench/kicad_tobble_core/synthetic_board.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/plotter_entry.hpp"
#include "data_models/data_models/pcb/contracts/board_io.hpp"
#include "data_models/transforms/importers/kicad/pcb/cache_receipts.hpp"
#include "data_models/transforms/importers/kicad/pcb/source_facts.hpp"
#include "src/import_cache.hpp"
#include "src/import_cache_identity.hpp"
#include "src/import_cache_store.hpp"

namespace {

namespace fs = std::filesystem;
using tarn::import_cache::ImportCacheOptions;

// Straight front-copper tracks on the largest fixture's nets and layers, with one via every tenth
// track, up to at least `bytes`, inside one outline.
std::string synthetic_board(std::size_t bytes) {
  const std::size_t base = kicad::bench::footprints_and_tracks_board(0, 0).size();
  const std::size_t per_segment =
      (kicad::bench::footprints_and_tracks_board(0, 1'000).size() - base) / 1'000;
  const std::size_t segments = bytes > base ? (bytes - base) / per_segment * 10 / 11 + 1 : 0;
  std::string board = kicad::bench::footprints_and_tracks_board(0, segments);
  std::string extra =
      "(gr_rect (start -10 -10) (end 600 600) (stroke (width 0.1) (type default)) (fill none) "
      "(layer \"Edge.Cuts\"))\n";
  char line[256];
  for (std::size_t i = 0; i < segments / 10; ++i) {
    std::snprintf(line, sizeof line,
                  "(via (at %.3f %.3f) (size 0.6) (drill 0.3) (layers \"F.Cu\" \"B.Cu\") "
                  "(net %zu) (uuid \"%08zx-0000-4000-8000-000000000001\"))\n",
                  static_cast<double>(i % 1000) * 0.5 + 0.2,
                  static_cast<double>(i / 1000) * 5.0 + 0.25, 1 + i % 64, i);
    extra += line;
  }
  board.insert(board.rfind(')'), extra);
  return board;
}

// The component stage stood in for by the board plotter's reading alone, with its limits raised
// to the board (the board has no footprints; the plotter's default limits stop at 100,000 items).
kicad_import::ImportStatus plot_only(kicad_import::ImportSession& session,
                                     kicad_import::ComponentStageObservation*) {
  kicad::BoardPlotterLimits limits;
  limits.max_source_bytes *= 2;
  limits.max_items *= 20;
  limits.max_operations *= 20;
  limits.max_points *= 20;
  limits.max_nodes *= 20;
  auto plot = kicad::build_board_plotter_ir(session.source_facts->document, limits);
  if (!plot) {
    return std::unexpected(
        kicad_import::KicadImportError::from_source_error(std::move(plot).error()));
  }
  session.source_plot = std::make_shared<const kicad::BoardPlotterIr>(std::move(*plot));
  return {};
}

const kicad_import::ImportStages& bench_stages() {
  static const kicad_import::ImportStages stages = [] {
    kicad_import::ImportStages s = kicad_import::builtin_import_stages();
    s.components = &plot_only;
    return s;
  }();
  return stages;
}

struct Workspace {
  fs::path dir;
  fs::path board_path;
  std::string board;

  explicit Workspace(std::size_t megabytes)
      : dir(fs::temp_directory_path() / ("tarn-import-cache-bench-" + std::to_string(::getpid()) +
                                         "-" + std::to_string(megabytes))),
        board(synthetic_board(megabytes * 1'000'000)) {
    fs::create_directories(dir);
    board_path = dir / "synthetic.kicad_pcb";
    std::ofstream(board_path, std::ios::binary) << board;
  }
  ~Workspace() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  ImportCacheOptions cache(bool enabled) const { return {dir / "cache", enabled}; }
  tarn::import_cache_inventory::ImportCacheLocation location() const {
    return {dir / "cache" / "native-import" / "v1", {}};
  }
  // Empty on success, else the import's error.
  std::string import(bool cached) const {
    auto outcome = tarn::import_cache::run_cached_native_import(
        board_path.string(), board, std::nullopt, cache(cached), std::nullopt, bench_stages());
    return outcome ? std::string() : outcome.error();
  }
};

std::size_t megabytes(const benchmark::State& state) {
  return static_cast<std::size_t>(state.range(0));
}

void report_size(benchmark::State& state, const Workspace& ws) {
  state.SetBytesProcessed(static_cast<std::int64_t>(ws.board.size()) * state.iterations());
  state.counters["board_bytes"] = static_cast<double>(ws.board.size());
}

void BM_FreshImport(benchmark::State& state) {
  const Workspace ws(megabytes(state));
  for (auto _ : state) {
    if (const std::string error = ws.import(false); !error.empty()) {
      state.SkipWithError(error.c_str());
      break;
    }
  }
  report_size(state, ws);
}

void BM_WarmHit(benchmark::State& state) {
  const Workspace ws(megabytes(state));
  if (!ws.import(true).empty() ||
      tarn::import_cache_inventory::lookup_entry(
          ws.location(), *tarn::import_cache::build_input_identity(
                             {ws.board_path.string(), ws.board, std::nullopt, {}, ws.dir, {}}))
              .entry == std::nullopt) {
    state.SkipWithError("no entry was published");
    return;
  }
  for (auto _ : state) {
    if (!ws.import(true).empty()) {
      state.SkipWithError("hit failed");
      break;
    }
  }
  report_size(state, ws);
}

// One input identity: a typed read of the board and its digest (a hit builds it twice).
void BM_HitPartInputIdentity(benchmark::State& state) {
  const Workspace ws(megabytes(state));
  const tarn::import_cache::NativeImportInput input{
      ws.board_path.string(), ws.board, std::nullopt, {}, ws.dir, {}};
  for (auto _ : state) benchmark::DoNotOptimize(tarn::import_cache::build_input_identity(input));
  report_size(state, ws);
}

// Reading and verifying the stored entry, then admitting it (companion, board decode, receipts,
// the source read again for its vias).
void BM_HitPartLookupAndAdmission(benchmark::State& state) {
  const Workspace ws(megabytes(state));
  const tarn::import_cache::NativeImportInput input{
      ws.board_path.string(), ws.board, std::nullopt, {}, ws.dir, {}};
  const auto identity = tarn::import_cache::build_input_identity(input);
  if (!identity || !ws.import(true).empty()) {
    state.SkipWithError("no entry");
    return;
  }
  std::int64_t stored = 0;
  for (auto _ : state) {
    auto found = tarn::import_cache_inventory::lookup_entry(ws.location(), *identity);
    if (!found.entry) {
      state.SkipWithError("no entry");
      break;
    }
    stored = static_cast<std::int64_t>(found.entry->board.size() + found.entry->companion.size());
    auto admitted = kicad_import::companion::admit_cached_import(
        ws.board, *identity, found.entry->board, found.entry->companion, {});
    if (!admitted) {
      state.SkipWithError(admitted.error().message.c_str());
      break;
    }
  }
  report_size(state, ws);
  state.counters["entry_bytes"] = static_cast<double>(stored);
}

// The part of admission that decodes the stored board payload (PCB A0 JSON).
void BM_HitPartBoardDecode(benchmark::State& state) {
  const Workspace ws(megabytes(state));
  const tarn::import_cache::NativeImportInput input{
      ws.board_path.string(), ws.board, std::nullopt, {}, ws.dir, {}};
  const auto identity = tarn::import_cache::build_input_identity(input);
  if (!identity || !ws.import(true).empty()) {
    state.SkipWithError("no entry");
    return;
  }
  auto found = tarn::import_cache_inventory::lookup_entry(ws.location(), *identity);
  if (!found.entry) {
    state.SkipWithError("no entry");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(pcb::deserialize_board_from_json_text(found.entry->board));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(found.entry->board.size()) *
                          state.iterations());
  state.counters["payload_bytes"] = static_cast<double>(found.entry->board.size());
}

}  // namespace

BENCHMARK(BM_HitPartBoardDecode)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FreshImport)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_WarmHit)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HitPartInputIdentity)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HitPartLookupAndAdmission)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
