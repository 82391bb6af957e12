// `tarn import` of a large saved board (the JSON road: read, decode, encode, publish), run in
// process with progress off. Reports the board's size and throughput in bytes per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/uuid_v7.hpp"
#include "data_models/data_models/pcb/contracts/board_io.hpp"
#include "src/dispatch.hpp"

namespace {

namespace fs = std::filesystem;

pcb::UuidV7 id(std::uint64_t n) { return base::make_uuid_v7(0x018f00000000 + n, n, 0x9abc); }

// Pads and copper paths in proportion to `scale`: 10,000 pads and 1,000 paths of 100 points per
// unit.
std::string large_board_json(int scale) {
  pcb::PcbBoard board{.id = id(0)};
  const int pads_count = 10000 * scale;
  const int paths_count = 1000 * scale;
  constexpr int kPointsPerPath = 100;
  auto& pads = board.pads.emplace();
  pads.reserve(pads_count);
  for (int i = 0; i < pads_count; ++i) {
    pcb::PcbBoardPad pad{.id = id(1000000 + i), .padstack_ref = id(7)};
    pad.comp_ref = id(2000000 + i / 4);
    pad.designator = std::to_string(i % 4 + 1);
    pad.net_ref = id(3000000 + i % 500);
    pad.position = geom::Coordinate2D{i * 1270000LL, -i * 635000LL};
    pad.rot_deg = (i % 4) * 90.0;
    pads.push_back(std::move(pad));
  }
  auto& features = board.features.emplace();
  features.reserve(paths_count);
  for (int p = 0; p < paths_count; ++p) {
    geom::GeomSweptPath2D sweep{};
    sweep.width = 150000;
    for (int k = 0; k < kPointsPerPath; ++k) {
      sweep.path.points.push_back({p * 1000000LL + k * 25400, k * -12700LL});
    }
    sweep.path.segs.assign(kPointsPerPath - 1, geom::GeomPathSegmentLine{});
    features.push_back(pcb::PcbBoardCopperPath{.geom = std::move(sweep),
                                               .id = id(4000000 + p),
                                               .layer_ref = id(5),
                                               .net_ref = id(3000000 + p % 500)});
  }
  std::string bytes;
  if (!pcb::write_pcb_board_json(board, bytes)) return {};
  return bytes;
}

void BM_ImportSavedBoard(benchmark::State& state) {
  const fs::path dir =
      fs::temp_directory_path() / ("tarn-import-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path input = dir / "board.pcb-a0.json";
  const fs::path output = dir / "out.pcb-a0.json";
  const std::string bytes = large_board_json(static_cast<int>(state.range(0)));
  std::ofstream(input, std::ios::binary) << bytes;
  const std::vector<std::string> args = {"import",        input.string(), "-o",
                                         output.string(), "--force",      "--quiet"};
  const tarn::Console quiet{[](std::string_view) {}, [](std::string_view) {}, {}};
  for (auto _ : state) {
    if (tarn::dispatch_command(args, quiet) != 0) {
      state.SkipWithError("import failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes.size()) * state.iterations());
  state.counters["board_bytes"] = static_cast<double>(bytes.size());
  fs::remove_all(dir);
}
BENCHMARK(BM_ImportSavedBoard)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
