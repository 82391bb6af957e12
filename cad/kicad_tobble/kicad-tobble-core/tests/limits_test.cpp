// Limits records as a caller first meets them: a default record accepts a small real input,
// and a plotter limit error names the limit to raise.
#include <gtest/gtest.h>
#include <zstd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "base/base64.hpp"
#include "base/sha256.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/embedded_resource/embedded_file.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/embedded_resource/embedded_payload.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/read_pcb.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/project/project_document.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/project/schematic_settings.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/sexpr/projection.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/sexpr/tree.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/source_bundle/source_bundle.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/plotter_entry.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/render_cache.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/plotter_ir/pad_plot.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/tests/pcb/fixture_boards.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/text_layout/text_linebreak.hpp"

namespace kicad {
namespace {

namespace fs = std::filesystem;

const fs::path kLedMicro = fs::path(TARN_FIXTURES_DIR) / "kicad" / "smkent-led-micro";
const fs::path kFlexBoard =
    fs::path(TARN_FIXTURES_DIR) / "kicad" / "mk19-flex" / "mk19-flex-pcb.kicad_pcb";

std::string fixture(const fs::path& path) {
  std::string text = pcb_file::testing::read_whole_file(path);
  EXPECT_FALSE(text.empty()) << path;
  return text;
}

// The first form with head `head` in `source`, as its own text.
std::string first_form(const std::string& source, const std::string& head) {
  sexpr::FormSelector selector;
  selector.heads = std::set<std::string, std::less<>>{head};
  auto forms = sexpr::project_forms(source, selector, {});
  if (!forms || forms->empty()) return {};
  const auto& span = forms->front().span;
  return source.substr(span.start, span.end - span.start);
}

// A board with one small embedded file, its data zstd-compressed and base64-encoded.
std::string board_with_embedded_file() {
  const std::string payload = "solid body\nendsolid body\n";
  std::string compressed(ZSTD_compressBound(payload.size()), '\0');
  compressed.resize(
      ZSTD_compress(compressed.data(), compressed.size(), payload.data(), payload.size(), 3));
  return "(kicad_pcb (embedded_files (file (name \"body.stl\") (type model) (data |" +
         base::base64_encode(compressed) + "|) (checksum \"" + base::sha256_hex(payload) + "\"))))";
}

// Runs one reader or plotter call with a default-constructed limits record; empty when it
// succeeded, else what failed.
struct DefaultCase {
  const char* record;
  std::function<std::string()> run;
};

std::string failure(const KicadSourceError& error) { return error.to_string(); }

TEST(Limits, DefaultRecordsAcceptASmallRealInput) {
  const std::string board = fixture(kLedMicro / "led-micro.kicad_pcb");
  const std::string project = fixture(kLedMicro / "led-micro.kicad_pro");
  const std::string schematic = fixture(kLedMicro / "led-micro.kicad_sch");

  const DefaultCase cases[] = {
      {"SexprLimits",
       [&] {
         auto tree = sexpr::read_tree(board, sexpr::SexprLimits{});
         return tree ? "" : failure(tree.error());
       }},
      {"ProjectionLimits",
       [&] {
         auto forms = sexpr::project_forms(board, sexpr::FormSelector{}, sexpr::ProjectionLimits{});
         return forms ? "" : failure(forms.error());
       }},
      {"PcbReadLimits",
       [&] {
         auto doc = read_kicad_pcb(board, PcbReadLimits{}, family::kAll);
         return doc ? "" : failure(doc.error());
       }},
      {"BoardPlotterLimits",
       [&] {
         auto doc = read_kicad_pcb(board, PcbReadLimits{}, family::kAll);
         if (!doc) return failure(doc.error());
         auto ir = build_board_plotter_ir(*doc, BoardPlotterLimits{});
         return ir ? "" : failure(ir.error());
       }},
      {"FootprintPlotLimits",
       [&] {
         auto doc = read_kicad_pcb(board, PcbReadLimits{}, family::kAll);
         if (!doc) return failure(doc.error());
         if (doc->pads.empty()) return std::string("the board has no pad");
         const auto& span = doc->pads.front().form.span;
         auto ops = plot_footprint_pad(board, span.start, span.end, 0, 0, FootprintPlotLimits{});
         return ops ? "" : failure(ops.error());
       }},
      {"RenderCacheLimits",
       [&] {
         const std::string form = first_form(fixture(kFlexBoard), "render_cache");
         if (form.empty()) return std::string("the board has no render cache");
         auto cache = read_render_cache(form, RenderCacheLimits{});
         return cache ? "" : cache.error().message;
       }},
      {"ProjectLimits",
       [&] {
         auto document = parse_project_json_text(project, ProjectLimits{});
         return document ? "" : document.error().message;
       }},
      {"SchematicBundleLimits",
       [&] {
         auto settings = read_project_schematic_settings(
             ProjectSource{"led-micro.kicad_pro", project}, SchematicBundleLimits{});
         return settings ? "" : settings.error().message;
       }},
      {"EmbeddedPayloadLimits",
       [&] {
         const std::string embedded = board_with_embedded_file();
         sexpr::FormSelector selector;
         selector.heads = std::set<std::string, std::less<>>{"file"};
         auto forms = sexpr::project_forms(embedded, selector, {});
         if (!forms || forms->size() != 1) return std::string("no file form");
         auto entry = embedded_resource::read_embedded_file_entry(embedded, forms->front(),
                                                                  {kEmbeddedOwnerBoard, 0});
         if (!entry) return failure(entry.error());
         auto bytes =
             embedded_resource::decode_embedded_payload(embedded, *entry, EmbeddedPayloadLimits{});
         return bytes ? "" : failure(bytes.error());
       }},
      {"SourceBundleLimits",
       [&] {
         SourceBundleManifestA0 manifest{
             "led-micro.kicad_pro",
             "led-micro.kicad_sch",
             std::string(kSourceBundleManifestSchema),
             {{SourceKind::project, "led-micro.kicad_pro", 0, std::to_string(project.size())},
              {SourceKind::schematic, "led-micro.kicad_sch", 1, std::to_string(schematic.size())}},
             std::string(kSourceBundleManifestType),
             std::string(kSourceBundleManifestVersion)};
         auto bundle =
             validate_source_bundle_inventory(manifest, {project, schematic}, SourceBundleLimits{});
         return bundle ? "" : bundle.error().message;
       }},
      {"BoardPlotterBudget",
       [] {
         BoardPlotterBudget budget;
         for (auto charge :
              {&BoardPlotterBudget::charge_operations, &BoardPlotterBudget::charge_points,
               &BoardPlotterBudget::charge_text_bytes,
               &BoardPlotterBudget::charge_metadata_bytes}) {
           auto charged = (budget.*charge)(1);
           if (!charged) return failure(charged.error());
         }
         return std::string();
       }},
  };
  for (const auto& c : cases) EXPECT_EQ(c.run(), "") << c.record;

  // No value suits every caller of the text block layout: each states all its bounds.
  static_assert(!std::is_default_constructible_v<TextBlockLimits>);
  static_assert(!std::is_default_constructible_v<LineBreakLimits>);
}

// Two custom pads of one three-point polygon each: each pad passes the decoded-input limits
// alone, both together do not.
const std::string kTwoCustomPads = R"((kicad_pcb (version 20240108) (generator pcbnew)
 (layers (0 "F.Cu" signal) (31 "B.Cu" signal)) (net 0 "")
 (footprint "lib:C" (layer "F.Cu") (at 10 10)
  (pad "1" smd custom (at 0 0) (size 1 1) (layers "F.Cu") (options (clearance outline) (anchor circle))
   (primitives (gr_poly (pts (xy 0 0) (xy 1 0) (xy 1 1)) (width 0) (fill yes))))
  (pad "2" smd custom (at 3 0) (size 1 1) (layers "F.Cu") (options (clearance outline) (anchor circle))
   (primitives (gr_poly (pts (xy 0 0) (xy 1 0) (xy 1 1)) (width 0) (fill yes))))))
)";

// One plotter limit narrowed at a time on a real board: the run fails with the limit's own
// message, located at the board's start, and names the limit as its snippet.
TEST(Limits, PlotterLimitErrorsNameTheirLimit) {
  const std::string flex = fixture(kFlexBoard);
  const std::string shared = "Board plotter operation exceeds configured limits";
  struct Case {
    const std::string& source;
    std::uint64_t BoardPlotterLimits::*field;
    std::uint64_t value;
    std::string message;
    std::string name;
  };
  const Case cases[] = {
      {flex, &BoardPlotterLimits::max_source_bytes, 1'000, shared, "max_source_bytes"},
      {flex, &BoardPlotterLimits::max_items, 3, shared, "max_items"},
      {flex, &BoardPlotterLimits::max_operations, 3, shared, "max_operations"},
      {flex, &BoardPlotterLimits::max_points, 3, "Board plotter geometry exceeds max_points",
       "max_points"},
      {flex, &BoardPlotterLimits::max_text_bytes, 3,
       "Board plotter retained text exceeds max_text_bytes", "max_text_bytes"},
      {flex, &BoardPlotterLimits::max_metadata_bytes, 3,
       "Board footprint metadata exceeds max_metadata_bytes", "max_metadata_bytes"},
      {flex, &BoardPlotterLimits::max_cache_polygons, 0,
       "Board text cache exceeds max_cache_polygons", "max_cache_polygons"},
      {kTwoCustomPads, &BoardPlotterLimits::max_input_points, 5,
       "Board plotter decoded points exceed max_input_points", "max_input_points"},
      {kTwoCustomPads, &BoardPlotterLimits::max_input_polygons, 1,
       "Board plotter decoded polygons exceed max_input_polygons", "max_input_polygons"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = read_kicad_pcb(c.source, PcbReadLimits{}, family::kAll);
    ASSERT_TRUE(doc) << doc.error().to_string();
    ASSERT_TRUE(build_board_plotter_ir(*doc, BoardPlotterLimits{}));
    BoardPlotterLimits limits;
    limits.*c.field = c.value;
    auto ir = build_board_plotter_ir(*doc, limits);
    ASSERT_FALSE(ir);
    EXPECT_EQ(ir.error().message, c.message);
    EXPECT_EQ(ir.error().snippet, c.name);
    EXPECT_EQ(ir.error().location, (SourceLocation{0, 1, 1}));
    EXPECT_EQ(ir.error().kind, source_kind::kLimit);
  }
}

}  // namespace
}  // namespace kicad
