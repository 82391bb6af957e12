// Throughput of the JSON reader and writer on a board-shaped document and on a real KiCad project
// file, and of SHA-256 over the written text.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "base/file_read.hpp"
#include "base/json_parse.hpp"
#include "base/json_write.hpp"
#include "base/sha256.hpp"

namespace {

// About 10 MB shaped like canonical board JSON: many small records with identities, nested
// coordinates, floats and strings.
const std::string& board_like_text() {
  static const std::string text = [] {
    std::string out = R"({"type":"pcb.board","version":"a0","pads":[)";
    for (int i = 0; i < 40000; ++i) {
      if (i) out += ",";
      out +=
          R"({"id":"01890a5d-ac96-774b-bcce-)" + std::to_string(100000000000 + i) +
          R"(","layer_ref":"copper.top","position":{"x":)" + std::to_string(i * 1270) +
          R"(,"y":-)" + std::to_string(i * 635) + R"(},"rotation":90.0,"name":"pad )" +
          std::to_string(i) +
          R"(","mirrored":false,"size":[1500000,800000],"metadata":{"net":"GND","scale":1.25e-3}})";
    }
    out += "]}";
    return out;
  }();
  return text;
}

const std::string& project_text() {
  static const std::string text = [] {
    const std::filesystem::path path = std::filesystem::path(TARN_FIXTURES_DIR) /
                                       "kicad/olimex-mod-esp32-c5/MOD-ESP32-C5_Rev_A.kicad_pro";
    auto read = base::read_input_file_bounded(path, 1 << 26);
    return read ? *read : std::string("{}");
  }();
  return text;
}

void parse(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    auto value = base::parse_json(text, {});
    if (!value) state.SkipWithError(value.error().c_str());
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_ParseBoardLike(benchmark::State& state) { parse(state, board_like_text()); }
void BM_ParseProjectFile(benchmark::State& state) { parse(state, project_text()); }

void BM_ParseBoardLikeReferenceReader(benchmark::State& state) {
  const std::string& text = board_like_text();
  for (auto _ : state) {
    auto value = base::parse_json_document_reference(text, {});
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_WriteCompactBoardLike(benchmark::State& state) {
  const auto value = base::parse_json(board_like_text(), {});
  std::string out;
  for (auto _ : state) {
    out.clear();
    base::write_json_compact(out, *value);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.size()));
}

void BM_Sha256BoardLike(benchmark::State& state) {
  const std::string& text = board_like_text();
  for (auto _ : state) benchmark::DoNotOptimize(base::sha256(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

}  // namespace

BENCHMARK(BM_ParseBoardLike)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseBoardLikeReferenceReader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseProjectFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteCompactBoardLike)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sha256BoardLike)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
