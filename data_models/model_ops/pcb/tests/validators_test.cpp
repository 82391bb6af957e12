#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "data_models/model_ops/pcb/authoring/validators.hpp"

namespace pcb::authoring {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

PcbPadstackLand land(std::string key) {
  return {.area = geom::GeomDisk2D{.center = {}, .radius = 100},
          .layer_key = *PcbPadstackLayerKey::check_pattern(key)};
}

PcbPadstackNoLand no_land(std::string key) {
  return {.layer_key = *PcbPadstackLayerKey::check_pattern(key)};
}

PcbPadstackLand with_xform(geom::GeomAffine2D xform) {
  PcbPadstackLand l = land("copper.top");
  l.xform = xform;
  return l;
}

geom::GeomPath2D two_point_path() {
  return {.points = {{0, 0}, {10, 0}}, .segs = {geom::GeomPathSegmentLine{}}};
}

std::string outcome(const AuthoringStatus& status) {
  return status ? "ok" : status.error().to_string();
}

TEST(ValidatePadstack, FirstBrokenRuleInOrder) {
  PcbPadstackLand spoke = land("copper.top");
  spoke.thermal_spoke_angle_deg = std::nan("");
  PcbPadstackLand bad_area = land("copper.top");
  bad_area.area = geom::GeomRectangle2D{.center = {}, .height = 0, .width = 5};
  const PcbPadstackOuterLayer top{.side = PcbSurfaceSide::top};
  const PcbPadstackOuterLayer both{.side = PcbSurfaceSide::both};
  const PcbPadstackOuterLayer nan_ratio{.side = PcbSurfaceSide::bottom,
                                        .solder_paste_margin_ratio = std::nan("")};
  struct Case {
    std::string name;
    PadstackRequest request;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"empty", {}, "padstack requires a land or cut"},
      {"only a no-land", {.layers = {no_land("copper.top")}}, "ok"},
      {"cut without lands", {.cut = DrillCutRequest{.dia_nm = 1}}, "ok"},
      {"land and no-land on one key",
       {.layers = {land("copper.top"), no_land("copper.top")}},
       "duplicate padstack land selector"},
      {"top and all do not collide", {.layers = {land("copper.top"), land("copper.all")}}, "ok"},
      {"spoke angle", {.layers = {spoke}}, "rotation must be finite"},
      {"land area", {.layers = {bad_area}}, "invalid padstack land geometry"},
      {"infinite tx", {.layers = {with_xform({.tx = kInf})}}, "invalid padstack land transform"},
      {"determinant 1e-12",
       {.layers = {with_xform({.a = 1e-6, .d = 1e-6})}},
       "singular padstack land transform"},
      {"determinant 2e-12", {.layers = {with_xform({.a = 2e-6, .d = 1e-6})}}, "ok"},
      {"drill", {.cut = DrillCutRequest{.dia_nm = 0}}, "drill diameter must be positive"},
      {"slot tool equals length",
       {.cut = SlotCutRequest{.length_nm = 5, .tool_diameter_nm = 5}},
       "slot length must exceed its positive tool diameter; use a round cut when equal"},
      {"slot tool zero",
       {.cut = SlotCutRequest{.length_nm = 5, .tool_diameter_nm = 0}},
       "slot length must exceed its positive tool diameter; use a round cut when equal"},
      {"slot rotation",
       {.cut = SlotCutRequest{.length_nm = 5, .tool_diameter_nm = 2, .rot_deg = kInf}},
       "rotation must be finite"},
      {"square", {.cut = SquareCutRequest{.side_nm = 0}}, "square cut side must be positive"},
      {"routed without tool", {.cut = RoutedCutRequest{.path = two_point_path()}}, "ok"},
      {"routed tool zero",
       {.cut = RoutedCutRequest{.path = two_point_path(), .tool_diameter_nm = 0}},
       "routed cut tool diameter must be positive when present"},
      {"routed path", {.cut = RoutedCutRequest{.path = {}}}, "invalid routed cut path"},
      {"top and both", {.cut = DrillCutRequest{.dia_nm = 1}, .outer_layers = {top, both}}, "ok"},
      {"two bottoms",
       {.cut = DrillCutRequest{.dia_nm = 1},
        .outer_layers = {PcbPadstackOuterLayer{.side = PcbSurfaceSide::bottom},
                         PcbPadstackOuterLayer{.side = PcbSurfaceSide::bottom}}},
       "duplicate padstack outer policy side"},
      {"paste ratio",
       {.cut = DrillCutRequest{.dia_nm = 1}, .outer_layers = {nan_ratio}},
       "paste margin ratio must be finite"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(outcome(validate_padstack(c.request)), c.expected) << c.name;
}

TEST(BuildPadstackCut, CutsSpanTheOuterCopperAndKeepTheirShape) {
  const auto slot = build_padstack_cut(
      SlotCutRequest{
          .process = PcbHoleProcess::milled, .length_nm = 9, .tool_diameter_nm = 4, .rot_deg = 30},
      "cut.k1");
  const auto& s = std::get<PcbLocalSlotCut>(slot);
  EXPECT_EQ(s.cut_key.text(), "cut.k1");
  EXPECT_EQ(s.start_layer_key->text(), "copper.top");
  EXPECT_EQ(s.stop_layer_key->text(), "copper.bottom");
  EXPECT_EQ(s.rot_deg, 30);
  EXPECT_EQ(s.process, PcbHoleProcess::milled);
  const auto routed = build_padstack_cut(RoutedCutRequest{.path = two_point_path()}, "cut.k2");
  EXPECT_FALSE(std::get<PcbLocalRoutedCut>(routed).tool_diameter_nm);
  EXPECT_FALSE(
      std::get<PcbLocalDrillCut>(build_padstack_cut(DrillCutRequest{.dia_nm = 3}, "cut.k3"))
          .plus_tol_nm);
}

TEST(PadstackKeys, CopperKeysBecomePadstackKeysUntilOneIsNot) {
  EXPECT_EQ(padstack_keys_from_copper_keys({"copper.top", "copper.inner.2"})->size(), 2u);
  EXPECT_EQ(padstack_keys_from_copper_keys({"copper.top", "Copper"}).error().to_string(),
            "copper layer key is not padstack-safe");
}

TEST(ValidateTextFragments, PurposeIsCheckedBeforeGeometry) {
  std::vector<TextFragmentDraft> bad_purpose{
      {.geometry = geom::GeomDisk2D{.center = {}, .radius = 0},
       .purpose = PcbRealizationPurpose::geometry}};
  EXPECT_EQ(validate_text_fragments(bad_purpose, gfx::GfxComposite::set).error().to_string(),
            "fragment purpose is not a text purpose");
  std::vector<TextFragmentDraft> bad_geometry{
      {.geometry = geom::GeomDisk2D{.center = {}, .radius = 1},
       .purpose = PcbRealizationPurpose::textFill},
      {.geometry = geom::GeomDisk2D{.center = {}, .radius = 0},
       .purpose = PcbRealizationPurpose::glyph}};
  EXPECT_EQ(validate_text_fragments(bad_geometry, gfx::GfxComposite::set).error().to_string(),
            "invalid text realization geometry");
  std::vector<TextFragmentDraft> good{{.geometry = geom::GeomDisk2D{.center = {}, .radius = 1},
                                       .purpose = PcbRealizationPurpose::textStroke}};
  EXPECT_EQ(validate_text_fragments(good, gfx::GfxComposite::set)->size(), 1u);
}

TEST(ValidateTextFragments, OnlyAKnockoutTextTakesClearingGlyphs) {
  using gfx::GfxComposite;
  struct Case {
    GfxComposite fragment;
    GfxComposite text;
    bool accepted;
  };
  for (const Case& c : {Case{GfxComposite::set, GfxComposite::set, true},
                        Case{GfxComposite::set, GfxComposite::sourceOver, true},
                        Case{GfxComposite::clear, GfxComposite::clear, true},
                        Case{GfxComposite::clear, GfxComposite::set, false},
                        Case{GfxComposite::set, GfxComposite::clear, false}}) {
    std::vector<TextFragmentDraft> pieces{{.geometry = geom::GeomDisk2D{.center = {}, .radius = 1},
                                           .purpose = PcbRealizationPurpose::glyph,
                                           .composite = c.fragment}};
    auto checked = validate_text_fragments(pieces, c.text);
    EXPECT_EQ(checked.has_value(), c.accepted)
        << static_cast<int>(c.fragment) << " on " << static_cast<int>(c.text);
    if (!c.accepted) {
      EXPECT_EQ(checked.error().to_string(), "text fragment composite differs from its text style");
    }
  }
}

TEST(ValidateGraphics, HairlinesAreAcceptedOnlyOffCopper) {
  const geom::GeomSweptPath2D hairline{.path = two_point_path(), .width = 0};
  EXPECT_TRUE(validate_graphic_swept_path(hairline, false));
  EXPECT_EQ(validate_graphic_swept_path(hairline, true).error().to_string(),
            "copper-bound graphic width must be positive");
  EXPECT_EQ(validate_graphic_swept_path({.path = {}, .width = 3}, false).error().to_string(),
            "invalid graphic swept path");
  EXPECT_EQ(validate_graphic_area(geom::GeomDisk2D{.center = {}, .radius = -1}).error().to_string(),
            "invalid graphic area");
}

}  // namespace
}  // namespace pcb::authoring
