// Embedded files of a KiCad board: decoding the largest fixture 3D model as KiCad 9 embeds it
// (zstd frame with its content size, base64 over lines, MurmurHash3 checksum), whole and by
// stage, and checking that every embedded file of a board with many of them belongs to it.
// Reports decoded bytes per second and entries per second.
#include <benchmark/benchmark.h>
#include <zstd.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "base/base64.hpp"
#include "base/murmur3.hpp"
#include "bench/support/bench_support.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/embedded_resource/embedded_document.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/embedded_resource/embedded_payload.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/read_pcb.hpp"

namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

const std::string& largest_fixture_model() {
  static const std::string bytes =
      tarn_bench::read_whole_file(tarn_bench::largest_fixture_file(".step"));
  return bytes;
}

std::string zstd_frame(std::string_view bytes) {
  std::string frame(ZSTD_compressBound(bytes.size()), '\0');
  frame.resize(ZSTD_compress(frame.data(), frame.size(), bytes.data(), bytes.size(), 3));
  return frame;
}

std::string file_form(std::string_view name, std::string_view bytes) {
  const std::string text = base::base64_encode(zstd_frame(bytes));
  std::string data = "|";
  for (std::size_t at = 0; at < text.size(); at += 76) {
    if (at != 0) data += "\n\t\t\t\t";
    data.append(text, at, 76);
  }
  data += "|";
  const auto* raw = reinterpret_cast<const std::uint8_t*>(bytes.data());
  return "(file (name \"" + std::string(name) + "\") (type model)\n\t\t\t(data " + data +
         ")\n\t\t\t(checksum \"" +
         kicad::embedded_resource::mmh3_128_hex({raw, bytes.size()}, false) + "\"))";
}

// A board with `footprints` footprints, each embedding `bytes` under its own name.
std::string board_embedding(std::size_t footprints, std::string_view bytes) {
  std::string board = "(kicad_pcb (version 20241229) (generator \"pcbnew\")\n";
  for (std::size_t i = 0; i < footprints; ++i) {
    const std::string name = "model_" + std::to_string(i) + ".step";
    board += "\t(footprint \"P:" + name + "\" (layer \"F.Cu\") (at 0 0)\n\t\t(embedded_files " +
             file_form(name, bytes) + "))\n";
  }
  return board + ")\n";
}

constexpr kicad::PcbSourceFamilies kFileFamilies =
    kicad::family::bit(kicad::family::kFootprints) |
    kicad::family::bit(kicad::family::kFootprintEmbeddedFiles);

struct OneModelBoard {
  std::string text;
  kicad::TypedPcbDocument document;
  kicad::EmbeddedFileEntry entry;
};

const OneModelBoard& one_model_board() {
  static const OneModelBoard board = [] {
    OneModelBoard out;
    out.text = board_embedding(1, largest_fixture_model());
    out.document = *kicad::read_kicad_pcb(out.text, kicad::PcbReadLimits{}, kFileFamilies);
    const auto& file = out.document.embedded_files.at(0);
    out.entry = *kicad::embedded_resource::read_embedded_file_entry(out.text, file.form,
                                                                    kicad::embedded_owner_of(file));
    return out;
  }();
  return board;
}

void BM_DecodeLargestFixtureModel(benchmark::State& state) {
  const OneModelBoard& board = one_model_board();
  std::size_t decoded = 0;
  for (auto _ : state) {
    auto bytes = kicad::decode_embedded_file_entry(board.document, board.entry, {});
    if (!bytes || !bytes->has_value()) {
      state.SkipWithError("model does not decode");
      return;
    }
    decoded = (*bytes)->size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * decoded));
  state.counters["decoded_bytes"] = static_cast<double>(decoded);
  state.counters["encoded_bytes"] = static_cast<double>(board.entry.encoded_bytes);
}

// The stages of one decode on the same model, each measured alone; bytes per second are counted
// in decoded bytes so that the stages compare with the whole.
void BM_DecodeStage(benchmark::State& state) {
  const OneModelBoard& board = one_model_board();
  const std::string& model = largest_fixture_model();
  const std::string encoded =
      **kicad::embedded_resource::read_embedded_entry_data(board.text, board.entry, kMax);
  const std::vector<std::uint8_t> compressed = *base::base64_decode(encoded);
  const auto* raw = reinterpret_cast<const std::uint8_t*>(model.data());
  for (auto _ : state) {
    switch (state.range(0)) {
      case 0:
        benchmark::DoNotOptimize(
            kicad::embedded_resource::read_embedded_entry_data(board.text, board.entry, kMax));
        break;
      case 1:
        benchmark::DoNotOptimize(base::base64_decode(encoded));
        break;
      case 2: {
        bool exceeded = false;
        benchmark::DoNotOptimize(kicad::embedded_resource::zstd_decompress_bounded(
            compressed, kicad::EmbeddedPayloadLimits{}.max_decoded_bytes, exceeded));
        break;
      }
      default:
        benchmark::DoNotOptimize(
            kicad::embedded_resource::mmh3_128_hex({raw, model.size()}, false));
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * model.size()));
  static const char* const kStages[] = {"reread form", "base64", "zstd", "mmh3"};
  state.SetLabel(kStages[state.range(0)]);
}

// Membership of every embedded file of a board with `n` footprint files: each check is a binary
// search, so time per entry grows with log n (and cache misses once the list leaves the cache),
// not with n.
void BM_CheckEveryEmbeddedFile(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const std::string text = board_embedding(n, "x");
  const auto document = *kicad::read_kicad_pcb(text, kicad::PcbReadLimits{}, kFileFamilies);
  std::vector<kicad::EmbeddedFileEntry> entries;
  for (const auto& file : document.embedded_files) {
    entries.push_back(*kicad::embedded_resource::read_embedded_file_entry(
        text, file.form, kicad::embedded_owner_of(file)));
  }
  for (auto _ : state) {
    std::size_t members = 0;
    for (const auto& entry : entries) {
      members += kicad::check_embedded_entry_membership(document, entry).has_value();
    }
    if (members != entries.size()) state.SkipWithError("an entry is refused");
    benchmark::DoNotOptimize(members);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * entries.size()));
}

}  // namespace

BENCHMARK(BM_DecodeLargestFixtureModel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeStage)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CheckEveryEmbeddedFile)->Arg(1'000)->Arg(4'000)->Arg(16'000)->Arg(64'000);
