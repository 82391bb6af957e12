#include <gtest/gtest.h>
#include "data_models/model_ops/geom/geom_types.hpp"

#include <cmath>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/read_pcb.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/footprint_items.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/footprint_pass.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/plotter_entry.hpp"

namespace kicad {
namespace {

const std::string kBoard = R"board((kicad_pcb (version 20240108)
 (layers (0 "F.Cu" signal) (31 "B.Cu" signal) (37 "F.SilkS" user) (49 "F.Fab" user))
 (footprint "Lib:R_0603" (layer "F.Cu") (at 10 20 90) (uuid "FP")
  (descr "res") (tags "r") (attr smd)
  (property "Value" "10k" (at 0 1 0) (layer "F.Fab") (uuid "v"))
  (property "Reference" "R1" (at 0 -1 0) (layer "F.SilkS") (uuid "r"))
  (property "MPN" "X-1" (at 0 2 0) (layer "F.Fab") (uuid "m"))
  (property "Datasheet" "" (at 0 0 0) (layer "F.Fab"))
  (property "Hidden" "h" (at 0 0 0) (layer "F.Fab") (hide yes))
  (property "Unplaced" "u")
  (fp_text user "${REFERENCE}-${MPN}" (at 0 3) (layer "F.Fab") (uuid "t1"))
  (fp_text user "%V" (at 0 4) (layer "F.Fab"))
  (fp_text user "${EMPTY}" (at 0 5) (layer "F.Fab"))
  (fp_text user "" (at 0 6) (layer "F.Fab"))
  (fp_text user "hidden" (at 0 7) (layer "F.Fab") hide)
 )
 (footprint "Lib:None" (at 0.0000025 0))
))board";

TEST(FootprintPass, EntriesFieldsAndTexts) {
  auto doc = read_kicad_pcb(kBoard, PcbReadLimits{}, family::kAll);
  ASSERT_TRUE(doc) << doc.error().to_string();
  auto ir = build_board_plotter_ir(*doc, BoardPlotterLimits{});
  ASSERT_TRUE(ir) << ir.error().to_string();
  ASSERT_EQ(ir->footprints.size(), 2u);
  const auto& entry = std::get<FootprintPlotEntry>(ir->footprints[0].value);
  EXPECT_EQ(entry.uuid, "FP");
  EXPECT_EQ(entry.reference, "R1");
  EXPECT_EQ(entry.value, "10k");
  EXPECT_EQ(entry.x_nm, 10'000'000);
  EXPECT_EQ(entry.y_nm, 20'000'000);
  EXPECT_EQ(entry.rotation_deg, 90);
  EXPECT_EQ(entry.attributes, (std::vector<std::string>{"smd"}));
  std::vector<std::string> texts;
  std::vector<std::string> identities;
  for (const auto& item : entry.items) {
    texts.push_back(item.text.text);
    identities.push_back(item.meta.identity);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"R1", "10k", "X-1", "R1-X-1", "10k", "${EMPTY}"}));
  EXPECT_EQ(entry.items[0].meta.source_role, "designator");
  EXPECT_EQ(entry.items[0].meta.identity, "r:footprint-text:0");
  EXPECT_EQ(entry.items[1].meta.ordinal, 1u);
  EXPECT_EQ(entry.items[2].meta.source_role, "property");
  EXPECT_EQ(entry.items[2].meta.layer_class, "fab");
  EXPECT_EQ(entry.items[3].meta.label, "user:0");
  EXPECT_EQ(entry.items[3].meta.source_role, "user");
  EXPECT_EQ(entry.items[4].meta.identity, "FP:footprint-text:1");
  EXPECT_EQ(entry.items[4].meta.owner, "FP:footprint-text:1");

  const auto& bare = std::get<FootprintPlotEntry>(ir->footprints[1].value);
  EXPECT_EQ(bare.layer, "F.Cu");
  EXPECT_EQ(bare.x_nm, 2);
  EXPECT_TRUE(bare.items.empty());
}

TEST(FootprintPass, LimitsOnChildrenOperationsAndMetadata) {
  auto doc = read_kicad_pcb(kBoard, PcbReadLimits{}, family::kAll);
  ASSERT_TRUE(doc);
  BoardPlotterLimits limits;
  limits.max_items = 2 + 3;  // two footprints, then the third child fails
  EXPECT_EQ(build_board_plotter_ir(*doc, limits).error().message,
            "Board plotter operation exceeds configured limits");
  limits = {};
  limits.max_operations = 5;
  EXPECT_EQ(build_board_plotter_ir(*doc, limits).error().message,
            "Board plotter operation exceeds configured limits");
  limits.max_operations = 6;
  EXPECT_TRUE(build_board_plotter_ir(*doc, limits));
  limits = {};
  limits.max_metadata_bytes = 20;
  EXPECT_EQ(build_board_plotter_ir(*doc, limits).error().message,
            "Board footprint metadata exceeds max_metadata_bytes");
}

TEST(FootprintItems, LayerClassesAndIdentity) {
  struct Case {
    std::string_view layer;
    std::string_view cls;
  };
  const Case cases[] = {{"F.Cu", "copper"},
                        {"F&B.Cu", "copper"},
                        {"B.SilkS", "silkscreen"},
                        {"*.Mask", "soldermask"},
                        {"F.Paste", "paste"},
                        {".Fab", "fab"},
                        {"Edge.Cuts", "board-outline"},
                        {"edge.cuts", "other"},
                        {"B.Courtyard", "courtyard"},
                        {"DRILLS", "drill"},
                        {"User.Comments", "user"},
                        {"Dwgs.User", "user"},
                        {"F.Adhes", "other"},
                        {"Cu", "other"}};
  for (const auto& c : cases) EXPECT_EQ(footprint_layer_class(c.layer), c.cls) << c.layer;

  FootprintTextSource source;
  source.item_kind = "footprint-text";
  source.ordinal = 3;
  source.owner = "";
  auto meta = build_footprint_item_meta({std::nullopt, std::string("U"), "L"}, source);
  EXPECT_EQ(meta.identity, "U:footprint-text:3");
  EXPECT_EQ(meta.owner, "");
  EXPECT_FALSE(meta.layer);
  source.owner.reset();
  source.sub_index = 7;
  EXPECT_EQ(build_footprint_item_meta({std::nullopt, std::nullopt, "L"}, source).identity,
            "L:footprint-text:3:7");
  EXPECT_EQ(build_footprint_item_meta({std::nullopt, std::nullopt, ""}, source).owner,
            "footprint:footprint-text:3:7");

  BoardPlotterBudget budget;
  budget.max_metadata_bytes = 0;
  meta = build_footprint_item_meta({std::nullopt, std::nullopt, ""}, FootprintTextSource{});
  std::uint64_t bytes = meta.identity.size() * 2;  // identity and owner
  budget.max_metadata_bytes = bytes - 1;
  EXPECT_FALSE(charge_item_metadata(meta, budget));
  budget.max_metadata_bytes = bytes;
  EXPECT_TRUE(charge_item_metadata(meta, budget));
}

TEST(FootprintItems, TextAttributesColourAndJustify) {
  struct Case {
    std::optional<pcb_file::TypedTextColor> color;
    std::string text;
  };
  const Case cases[] = {
      {std::nullopt, "#000000"},
      {pcb_file::TypedTextColor{1, 2, 3, 0}, "#000000"},
      {pcb_file::TypedTextColor{1, 2, 3, 0.5}, "#01020380"},
      {pcb_file::TypedTextColor{1, 2, 3, 1}, "#010203FF"},
      {pcb_file::TypedTextColor{1, 2, 3, 2}, "#01020302"},
      {pcb_file::TypedTextColor{300, -4, 3, 1}, "#FF0003FF"},
      {pcb_file::TypedTextColor{1, 2, 3, std::nan("")}, "#01020300"},
  };
  for (const auto& c : cases) EXPECT_EQ(footprint_text_color(c.color), c.text);

  FootprintTextRequest request;
  request.layer = "F.SilkS";
  request.x = 1;
  request.effects.justify = {"mirror", "top"};
  auto attributes = make_footprint_text_attributes("T", request);
  ASSERT_TRUE(attributes);
  EXPECT_EQ(attributes->h_justify, 0);
  EXPECT_EQ(attributes->v_justify, 0);
  EXPECT_EQ(attributes->mirror, 1);
  EXPECT_EQ(attributes->size_a_nm, 1'270'000);
  request.x = 1e10;
  EXPECT_EQ(make_footprint_text_attributes("T", request).error().message,
            "Coordinate exceeds JavaScript safe-integer range");
  EXPECT_EQ(footprint_text_source_role("REFERENCE", false), "designator");
  EXPECT_EQ(footprint_text_source_role("Value", true), "value");
  EXPECT_EQ(footprint_text_source_role("MPN", true), "property");
  EXPECT_EQ(footprint_text_source_role("user", false), "user");
}

}  // namespace
}  // namespace kicad

namespace kicad {
namespace {

const std::string kCachedBoard = R"board((kicad_pcb (version 20240108)
 (layers (0 "F.Cu" signal) (31 "B.Cu" signal) (37 "F.SilkS" user))
 (footprint "Lib:X" (layer "F.Cu") (at 10 20 90) (uuid "FP")
  (property "Reference" "U1" (at 0 1 0) (layer "F.SilkS" knockout) (uuid "r")
   (effects (font (face "Arial") (size 1 1) (thickness 0.15)))
   (render_cache "U1" 0 (polygon (pts (xy 10 21) (xy 11 21) (xy 11 22)))))
  (property "Value" "V" (at 0 2 0) (layer "F.SilkS")
   (effects (font (face "Arial")))
   (render_cache "V" 0 (polygon (pts (xy 10 21) (xy 11 21)))))
  (property "Note" "${REFERENCE}" (at 0 3 0) (layer "F.SilkS"))
  (fp_text user "${REFERENCE}" (at 0 4) (layer "F.SilkS")
   (effects (font (face "Arial")))
   (render_cache "bad" x))
 )
))board";

TEST(FootprintTextGeometry, CacheInFootprintFrameKnockoutAndIgnoredCaches) {
  auto doc = read_kicad_pcb(kCachedBoard, PcbReadLimits{}, family::kAll);
  ASSERT_TRUE(doc) << doc.error().to_string();
  auto ir = build_board_plotter_ir(*doc, BoardPlotterLimits{});
  ASSERT_TRUE(ir) << ir.error().to_string();
  const auto& entry = std::get<FootprintPlotEntry>(ir->footprints.at(0).value);
  ASSERT_EQ(entry.items.size(), 4u);
  const TextPlotOp& reference = entry.items[0].text;
  ASSERT_TRUE(reference.cache);
  EXPECT_TRUE(reference.footprint_local);
  EXPECT_TRUE(reference.knockout);
  // (10, 21) mm relative to (10, 20) turned by 90 degrees is (-1, 0) mm; the knockout box
  // grows by max(0.15 / 2, 1 / 9) mm.
  const auto& glyph = reference.cache->cache_polygons.at(0).at(1);
  EXPECT_EQ(glyph.at(0), (geom::KernelPoint{-1'000'000, 0}));
  EXPECT_EQ(reference.outlines.at(0).at(0).x, -2'000'000 - 111'111);  // min x is -2 mm

  EXPECT_FALSE(entry.items[1].text.cache);              // a two-point contour is not a usable cache
  EXPECT_EQ(entry.items[2].text.text, "${REFERENCE}");  // stroke-font field: not expanded
  EXPECT_EQ(entry.items[3].text.text, "U1");            // a free text is expanded
  EXPECT_FALSE(entry.items[3].text.cache);              // its broken cache is ignored
}

const std::string kLegacyBoard = R"board((kicad_pcb (version 20221018)
 (layers (0 "F.Cu" signal) (31 "B.Cu" signal) (37 "F.SilkS" user) (49 "F.Fab" user))
 (footprint "Lib:Old" (layer "F.Cu") (at 1 2)
  (fp_text reference "R9" (at 0 -1) (layer "F.SilkS"))
  (fp_text value "1k" (at 0 1) (layer "F.Fab"))
  (fp_text user "%R" (at 0 2) (layer "F.Fab")))
))board";

TEST(FootprintPass, LegacyTextFieldsStayTexts) {
  auto doc = read_kicad_pcb(kLegacyBoard, PcbReadLimits{}, family::kAll);
  ASSERT_TRUE(doc) << doc.error().to_string();
  auto ir = build_board_plotter_ir(*doc, BoardPlotterLimits{});
  ASSERT_TRUE(ir) << ir.error().to_string();
  const auto& entry = std::get<FootprintPlotEntry>(ir->footprints.at(0).value);
  EXPECT_EQ(entry.reference, "R9");
  EXPECT_EQ(entry.value, "1k");
  ASSERT_EQ(entry.items.size(), 3u);
  EXPECT_EQ(entry.items[0].meta.source_form, "fp_text");
  EXPECT_EQ(entry.items[0].meta.text_kind, "reference");
  EXPECT_EQ(entry.items[0].meta.source_role, "designator");
  EXPECT_EQ(entry.items[1].meta.source_role, "value");
  EXPECT_EQ(entry.items[1].text.text, "1k");
  EXPECT_EQ(entry.items[2].text.text, "R9");  // "%R" is the reference placeholder
}

}  // namespace
}  // namespace kicad
