// The import cache on the synthetic board of the whole-import benchmarks (about 70 MB, with the
// board plotter's limits raised to it as there): a fresh import against a warm hit, and the parts
// of a hit (input identity, its recheck, lookup and admission, the board payload's decode on
// either road of the board reader).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "bench/kicad_pcb_import/synthetic_import_board.hpp"
#include "data_models/data_models/pcb/contracts/board_io.hpp"
#include "data_models/transforms/importers/kicad/pcb/cache_receipts.hpp"
#include "src/import_cache.hpp"
#include "src/import_cache_identity.hpp"
#include "src/import_cache_store.hpp"

namespace {

namespace fs = std::filesystem;
using tarn::import_cache::ImportCacheOptions;

struct Workspace {
  fs::path dir;
  fs::path board_path;
  std::string board;
  kicad::BoardPlotterLimits limits;

  explicit Workspace(std::size_t megabytes)
      : dir(fs::temp_directory_path() / ("tarn-import-cache-bench-" + std::to_string(::getpid()) +
                                         "-" + std::to_string(megabytes))),
        board(kicad_import::bench::synthetic_board(megabytes * 1'000'000)),
        limits(kicad_import::bench::plotter_limits_for(board)) {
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
        board_path.string(), board, std::nullopt, cache(cached), std::nullopt,
        kicad_import::builtin_import_stages(), &limits);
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

// One input identity: a typed read of the board and its digest.
void BM_HitPartInputIdentity(benchmark::State& state) {
  const Workspace ws(megabytes(state));
  const tarn::import_cache::NativeImportInput input{
      ws.board_path.string(), ws.board, std::nullopt, {}, ws.dir, {}};
  for (auto _ : state) benchmark::DoNotOptimize(tarn::import_cache::build_input_identity(input));
  report_size(state, ws);
}

// The recheck after a hit: the board hashed again against the first identity's reading of it.
void BM_HitPartRecheck(benchmark::State& state) {
  const Workspace ws(megabytes(state));
  const tarn::import_cache::NativeImportInput input{
      ws.board_path.string(), ws.board, std::nullopt, {}, ws.dir, {}};
  const auto first = tarn::import_cache::build_input_identity_with_reading(input);
  if (!first) {
    state.SkipWithError(first.error().c_str());
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(tarn::import_cache::rebuild_input_identity(input, first->board));
  }
  report_size(state, ws);
}

// Reading and verifying the stored entry, then admitting it (companion, board decode, receipts,
// the source's vias from the identity's reading of the board, as a hit does).
void BM_HitPartLookupAndAdmission(benchmark::State& state) {
  const Workspace ws(megabytes(state));
  const tarn::import_cache::NativeImportInput input{
      ws.board_path.string(), ws.board, std::nullopt, {}, ws.dir, {}};
  const auto build = tarn::import_cache::build_input_identity_with_reading(input);
  const std::optional<std::string> identity =
      build ? std::optional<std::string>(build->identity) : std::nullopt;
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
        ws.board, *identity, found.entry->board, found.entry->companion, {},
        {&*build->board.document, found.entry->header.board_sha256});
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

// The payload read straight from the text alone: zero iterations done mean the direct road gives
// up on this payload and a hit's decode takes the exact road.
void BM_HitPartBoardDecodeDirect(benchmark::State& state) {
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
    if (!pcb::read_pcb_board_json_direct(found.entry->board)) {
      state.SkipWithError("the direct road gives up on this payload");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(found.entry->board.size()) *
                          state.iterations());
}

}  // namespace

BENCHMARK(BM_HitPartBoardDecodeDirect)->Arg(70)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HitPartBoardDecode)->Arg(70)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FreshImport)->Arg(70)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_WarmHit)->Arg(70)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HitPartInputIdentity)->Arg(70)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HitPartRecheck)->Arg(70)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HitPartLookupAndAdmission)->Arg(70)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
