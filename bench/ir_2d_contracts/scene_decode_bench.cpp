// Decoding IR 2D scenes of 100,000 area nodes, once flat in one paint layer and once as the same
// leaves under a chain of 60 groups. A node is read where it stands in the document, so the time
// per node must not grow with the depth of the groups above it: the two per-node figures (items
// per second) should stay within a factor of two of each other.
#include <benchmark/benchmark.h>

#include <string>

#include "base/json_parse.hpp"
#include "data_models/data_models/ir_2d/contracts/ir2d_decode.hpp"

namespace {

constexpr int kLeaves = 100000;

constexpr std::string_view kBounds =
    R"({"max":{"x":1000,"y":1000},"min":{"x":-1000,"y":-1000},"type":"geom.bounds2d"})";

// An area leaf shallow enough to sit under 60 groups within the text's nesting limit.
void append_leaf(std::string& out, int index) {
  out.append(R"({"appearance":{"fill":{"kind":"none"},"stroke":{"kind":"none"}},"bounds":)");
  out.append(kBounds);
  out.append(R"(,"geometry":{"center":[)");
  out.append(std::to_string(index));
  out.append(R"(,0],"radius":500,"type":"geom.disk2d"},"key":"leaf-)");
  out.append(std::to_string(index));
  out.append(R"(","kind":"area"})");
}

std::string scene_text(int depth) {
  std::string out = R"({"bounds":)";
  out.append(kBounds);
  out.append(R"(,"key":"bench","paint_layers":[{"key":"layer","nodes":[)");
  for (int i = 0; i < depth; ++i) {
    out.append(R"({"bounds":)");
    out.append(kBounds);
    out.append(R"(,"key":"g)");
    out.append(std::to_string(i));
    out.append(R"(","kind":"group","children":[)");
  }
  for (int i = 0; i < kLeaves; ++i) {
    if (i != 0) out.push_back(',');
    append_leaf(out, i);
  }
  for (int i = 0; i < depth; ++i) out.append("]}");
  out.append(R"(]}],"type":"ir_2d.scene","version":"a0"})");
  return out;
}

// The whole decode: the text parsed, then the scene read from it.
void BM_DecodeScene(benchmark::State& state) {
  const std::string text = scene_text(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto scene = ir2d::decode_ir2d_scene_json(text);
    if (!scene) state.SkipWithError(scene.error().with_cause().c_str());
    benchmark::DoNotOptimize(scene);
  }
  state.SetItemsProcessed(state.iterations() * kLeaves);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// The scene read from an already parsed document: the node union's own share.
void BM_ReadScene(benchmark::State& state) {
  const std::string text = scene_text(static_cast<int>(state.range(0)));
  base::JsonParseLimits limits;
  limits.max_depth = ir2d::kIr2DMaxJsonDepth;
  auto document = base::parse_json(text, limits);
  if (!document) {
    state.SkipWithError(document.error().c_str());
    return;
  }
  for (auto _ : state) {
    auto scene = ir2d::read_ir2d_scene(*document);
    if (!scene) state.SkipWithError(scene.error().c_str());
    benchmark::DoNotOptimize(scene);
  }
  state.SetItemsProcessed(state.iterations() * kLeaves);
}

}  // namespace

BENCHMARK(BM_DecodeScene)->Arg(0)->Arg(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadScene)->Arg(0)->Arg(60)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
