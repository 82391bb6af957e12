// Import stages 0 to 2 (source facts, construction, nets) on the largest fixture board and on
// synthetic boards made of N copies of its items, each copy with nets of its own, for N = 1, 2,
// 4 and 25, 50, 100: the time per byte should stay flat as the board grows. Reports bytes per
// second, the board's size, its nets and footprints, and the process's peak resident memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "bench/support/bench_support.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/sexpr/projection.hpp"
#include "data_models/transforms/importers/kicad/pcb/profiling.hpp"
#include "data_models/transforms/importers/kicad/pcb/source_facts.hpp"
#include "data_models/transforms/importers/kicad/pcb/stages.hpp"

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Fixture {
  std::string board;
  std::string project;
};

const Fixture& largest_fixture() {
  static const Fixture fixture = [] {
    fs::path largest;
    std::uintmax_t size = 0;
    for (const auto& entry :
         fs::recursive_directory_iterator(fs::path(TARN_FIXTURES_DIR) / "kicad")) {
      if (entry.path().extension() != ".kicad_pcb" || entry.file_size() <= size) continue;
      size = entry.file_size();
      largest = entry.path();
    }
    return Fixture{read_file(largest),
                   read_file(fs::path(largest).replace_extension(".kicad_pro"))};
  }();
  return fixture;
}

// The text with every net reference of copy `copy` made its own: codes moved by `copy` times
// `stride`, names given the suffix "_copy". Copy 0 is the text unchanged.
std::string with_own_nets(std::string_view text, std::int64_t copy, std::int64_t stride) {
  if (copy == 0) return std::string(text);
  const std::string suffix = "_" + std::to_string(copy);
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  std::size_t pos = 0;
  while (true) {
    const std::size_t found = text.find("(net", pos);
    if (found == std::string_view::npos) break;
    std::size_t cursor = found + 4;
    const bool name_form = text.substr(cursor).starts_with("_name ");
    if (!name_form && (cursor >= text.size() || text[cursor] != ' ')) {
      out.append(text, pos, cursor - pos);
      pos = cursor;
      continue;
    }
    cursor += name_form ? 6 : 1;
    out.append(text, pos, cursor - pos);
    if (!name_form && cursor < text.size() && (std::isdigit(text[cursor]) || text[cursor] == '-')) {
      std::int64_t code = 0;
      const auto [end, ec] = std::from_chars(text.data() + cursor, text.data() + text.size(), code);
      out += std::to_string(code == 0 ? 0 : code + copy * stride);
      cursor = static_cast<std::size_t>(end - text.data());
      if (cursor < text.size() && text[cursor] == ' ') out += text[cursor++];
    }
    if (cursor < text.size() && text[cursor] == '"') {
      std::size_t close = cursor + 1;
      while (close < text.size() && text[close] != '"') close += text[close] == '\\' ? 2 : 1;
      out.append(text, cursor, close - cursor);
      if (close > cursor + 1) out += suffix;
      cursor = close;
    }
    pos = cursor;
  }
  out.append(text, pos);
  return out;
}

// The fixture's header forms once (its nets for every copy), then `copies` copies of its items.
// Items on Edge.Cuts stay single so that the copies share the one outline.
std::string synthetic_board(int copies) {
  const std::string& board = largest_fixture().board;
  kicad::sexpr::FormSelector selector;
  selector.min_depth = 1;
  selector.max_depth = 1;
  auto forms = kicad::sexpr::project_forms(board, selector, {~0ull, 512, ~0ull, 1 << 20});
  std::string header = "(kicad_pcb\n";
  std::string nets;
  std::string items;
  std::int64_t stride = 1;
  for (const auto& form : *forms) {
    const std::string_view head = form.head ? std::string_view(*form.head) : "";
    const std::string_view text(board.data() + form.span.start, form.span.end - form.span.start);
    const bool outline = text.find("\"Edge.Cuts\"") != std::string_view::npos;
    const bool item =
        !outline && (head == "footprint" || head == "segment" || head == "via" || head == "arc" ||
                     head == "zone" || head == "dimension" || head.starts_with("gr_"));
    if (head == "net") {
      std::int64_t code = 0;
      const std::size_t digits = text.find_first_of("0123456789");
      std::from_chars(text.data() + digits, text.data() + text.size(), code);
      stride = std::max(stride, code + 1);
      if (code != 0) nets.append(text).append("\n");
    }
    (item ? items : header).append(text).append("\n");
  }
  std::string out = header;
  for (int copy = 1; copy < copies; ++copy) out += with_own_nets(nets, copy, stride);
  for (int copy = 0; copy < copies; ++copy) out += with_own_nets(items, copy, stride);
  out += ")\n";
  return out;
}

void BM_StagesZeroToTwo(benchmark::State& state) {
  const std::string board = synthetic_board(static_cast<int>(state.range(0)));
  const std::string& project = largest_fixture().project;
  const kicad_import::ImportInputs inputs{.board_text = board,
                                          .options = {},
                                          .project_text = std::optional<std::string_view>(project),
                                          .model_search = nullptr};
  std::size_t nets = 0;
  std::size_t footprints = 0;
  std::array<double, 3> stage_seconds{};
  for (auto _ : state) {
    kicad_import::ImportSession session;
    session.inputs = &inputs;
    std::size_t index = 0;
    for (auto* stage : {&kicad_import::stages::source_context, &kicad_import::stages::construction,
                        &kicad_import::stages::connectivity_defaults}) {
      const auto start = std::chrono::steady_clock::now();
      if (auto status = stage(session); !status) {
        state.SkipWithError(status.error().to_string().c_str());
        return;
      }
      stage_seconds[index++] +=
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    nets = session.board->board.nets ? session.board->board.nets->size() : 0;
    footprints = session.source_facts->footprints.size();
    benchmark::DoNotOptimize(session.board->board.id);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * board.size()));
  state.counters["board_MB"] = static_cast<double>(board.size()) / 1e6;
  state.counters["nets"] = static_cast<double>(nets);
  state.counters["footprints"] = static_cast<double>(footprints);
  for (std::size_t i = 0; i < stage_seconds.size(); ++i) {
    state.counters["stage" + std::to_string(i) + "_ms"] =
        stage_seconds[i] * 1000 / static_cast<double>(state.iterations());
  }
  state.counters["peak_rss_MB"] = tarn_bench::peak_rss_mib();
}
BENCHMARK(BM_StagesZeroToTwo)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(25)
    ->Arg(50)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
