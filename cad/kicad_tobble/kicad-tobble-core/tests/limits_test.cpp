// Limits records as a caller first meets them: a default record accepts a small real input.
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
  std::string text = pcb::testing::read_whole_file(path);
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

}  // namespace
}  // namespace kicad
