#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_models/transforms/importers/kicad/pcb/tests/stage_harness.hpp"
#include "data_models/transforms/importers/kicad/pcb/zones.hpp"

// The zone stage and the artwork stage on small hand-made boards, after stages 0 to 4 (the
// component stage stood in for).
namespace kicad_import {
namespace {

using testing_stages::four_layer_board;
using testing_stages::Staged;

const std::string kSquare = "(polygon (pts (xy 0 0) (xy 10 0) (xy 10 10) (xy 0 10)))";

std::string fill(std::string_view layer,
                 std::string_view points = "(xy 1 1) (xy 9 1) (xy 9 9) (xy 1 9)",
                 std::string_view extra = "") {
  return "(filled_polygon (layer \"" + std::string(layer) + "\") " + std::string(extra) + " (pts " +
         std::string(points) + "))";
}

std::string zone(std::string_view layers, std::string_view body, std::string_view net = "(net 1)") {
  return "(zone " + std::string(net) + " " + std::string(layers) +
         " (hatch edge 0.5) (connect_pads (clearance 0.5)) (min_thickness 0.25) "
         "(fill yes (thermal_gap 0.5) (thermal_bridge_width 0.5)) " +
         kSquare + " " + std::string(body) + ")\n";
}

std::unique_ptr<Staged> zoned(std::string_view items) {
  auto staged = std::make_unique<Staged>(four_layer_board(items));
  staged->then(&stages::routing).then(&stages::zones);
  return staged;
}

template <class T>
std::vector<const T*> features_of(const pcb::PcbBoard& board) {
  std::vector<const T*> out;
  if (!board.features) return out;
  for (const pcb::PcbBoardFeature& f : *board.features) {
    if (const auto* x = std::get_if<T>(&f)) out.push_back(x);
  }
  return out;
}

TEST(ZoneStage, CopperZonesBecomePoursWithTheirFillsRealized) {
  auto s =
      zoned(zone("(layers \"F&B.Cu\")", fill("F.Cu") + fill("F.Cu", "(xy 2 2) (xy 3 2) (xy 3 3)") +
                                            fill("B.Cu", "(xy 1 1) (xy 2 1)")));
  ASSERT_EQ(s->error(), "ok");
  const auto pours = features_of<pcb::PcbBoardCopperPour>(s->board());
  ASSERT_EQ(pours.size(), 2u);
  EXPECT_EQ(pours[0]->layer_ref, s->layer("F.Cu"));
  EXPECT_EQ(pours[1]->layer_ref, s->layer("B.Cu"));
  EXPECT_EQ(pours[0]->net_ref, s->net("GND"));
  EXPECT_EQ(pours[0]->metadata, pours[1]->metadata);
  EXPECT_EQ(pours[0]->pour_policy, pours[1]->pour_policy);
  EXPECT_EQ(pours[0]->native_ctx->at("layer_ref"), base::JsonValue::string("F.Cu"));
  EXPECT_EQ(pours[1]->native_ctx->at("layer_ref"), base::JsonValue::string("B.Cu"));
  EXPECT_EQ(pours[0]->native_ctx->at("polygon_index"), base::JsonValue::integer(0));
  // Both F.Cu fills in one realization, in source order; the B.Cu fill could not be converted.
  const auto& realizations = *s->board().realizations;
  ASSERT_EQ(realizations.size(), 1u);
  const pcb::PcbBoardRealization& fill_of = realizations[0];
  EXPECT_EQ(fill_of.input_refs, (std::vector<pcb::UuidV7>{pours[0]->id}));
  EXPECT_EQ(fill_of.gen_key, "kicad.polygon_pour");
  EXPECT_FALSE(fill_of.native_ctx->contains("polygon_index"));
  ASSERT_EQ(fill_of.geom->size(), 2u);
  for (int i = 0; i < 2; ++i) {
    const auto& fragment = std::get<pcb::PcbBoardCopperAreaFragment>((*fill_of.geom)[i]);
    EXPECT_EQ(fragment.metadata->at("kicad_filled_polygon_index"),
              base::JsonValue::unsigned_integer(i));
    EXPECT_EQ(fragment.net_ref, s->net("GND"));
  }
  const auto& outcome = *s->session.zone_outcome;
  ASSERT_EQ(outcome.realized_fills.size(), 1u);
  EXPECT_EQ(outcome.realized_fills[0].fragments, 2u);
  EXPECT_EQ(outcome.realized_fills[0].diagnostic.authored_locator, "zones[0].filled_polygons");
  ASSERT_EQ(s->session.diagnostics.size(), 1u);
  EXPECT_EQ(s->session.diagnostics[0].code, "KICAD_ZONE_FILL_CACHE_OMITTED");
  EXPECT_EQ(s->session.diagnostics[0].authored_locator, "zones[0].filled_polygons[2]");
  EXPECT_EQ(s->session.diagnostics[0].owner, "zone-index:0");
  EXPECT_EQ(s->session.diagnostics[0].layer, "B.Cu");
  const std::vector<std::string>& limitations = s->session.limitations;
  EXPECT_NE(std::find(limitations.begin(), limitations.end(),
                      "Zone 0 cached fill 2 on \"B.Cu\" had invalid localized polygon geometry and "
                      "was omitted; authored pour intent and other valid cached fills were "
                      "retained."),
            limitations.end());
  EXPECT_NE(std::find(limitations.begin(), limitations.end(),
                      "Zone 0 has no cached fill on B.Cu; no fill was synthesized."),
            limitations.end());
  EXPECT_EQ(s->session.counts.pours, 2u);
  EXPECT_EQ(s->session.counts.pour_fragments, 2u);
}

TEST(ZoneStage, KeepoutsPlacementRulesArtworkAndClosingTexts) {
  const std::string keepout =
      "(keepout (tracks not_allowed) (vias allowed) (pads allowed) (copperpour not_allowed) "
      "(footprints allowed))";
  const std::string allowed =
      "(keepout (tracks allowed) (vias allowed) (pads allowed) (copperpour allowed) "
      "(footprints allowed))";
  auto s = zoned(
      zone("(layer \"F.Cu\")", allowed + " (placement (enabled yes) (sheetname \"\"))", "(net 0)") +
      zone("(layer \"F.Cu\")", keepout + " (placement (enabled no) (sheetname \"\"))", "(net 0)") +
      zone("(layers \"F.Cu\" \"F.SilkS\")", fill("F.SilkS"), "(net 0)") +
      zone("(layer \"B.Cu\")", ""));
  ASSERT_EQ(s->error(), "ok");
  EXPECT_EQ(features_of<pcb::PcbBoardKeepout>(s->board()).size(), 1u);
  const auto& outcome = *s->session.zone_outcome;
  ASSERT_EQ(outcome.artwork_candidates.size(), 1u);
  EXPECT_EQ(outcome.artwork_candidates[0].zone_index, 2u);
  std::vector<std::string> zone_texts;
  for (const std::string& text : s->session.limitations) {
    if (text.starts_with("zone ") || text.starts_with("Zone ") || text.starts_with("Board keep") ||
        text.starts_with("Native zone") || text.starts_with("Zone authored") ||
        text.starts_with("Authored zone")) {
      zone_texts.push_back(text.substr(0, 40));
    }
  }
  EXPECT_EQ(
      zone_texts,
      (std::vector<std::string>{
          "zone 0 (None): placement-only rule area ", "Zone 3 has no cached fill on B.Cu; no fi",
          "Board keepouts preserve effective restri", "Native zone policy retains the exposed c",
          "Zone authored-outline and cache mapping ", "Authored zone contours preserve KiCad's "}));
}

TEST(ZoneStage, ZonesTheStageRefuses) {
  const std::string unsupported = "unsupported native KiCad mapping: ";
  const std::string tracks =
      "(keepout (tracks not_allowed) (vias allowed) (pads allowed) (copperpour allowed) "
      "(footprints allowed))";
  struct Case {
    std::string items;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {zone("(layer \"F.Cu\")", tracks + " (placement (enabled yes) (sheetname \"\"))", "(net 0)"),
       unsupported +
           "zone 0: active or ambiguous placement-rule mapping; only explicitly disabled placement "
           "on an ordinary keepout is supported"},
      {zone("(layers \"F.Cu\" \"F.SilkS\")", ""),
       unsupported + "zone 0: net-assigned non-copper artwork"},
      {zone("(layers \"F.Cu\" \"B.Cu\")", fill("")),
       unsupported + "zone 0: cached fill layer \"\" has no corresponding copper-pour intent"},
      {"(zone (net 1) (layer \"F.Cu\") (polygon (pts (xy 0 0) (xy 1 0) (xy 2 0))))",
       "zone 0 (None): invalid native KiCad input: authored zone outline: ring curve-aware "
       "signed area is zero or cannot be established"},
      {zone("(layer \"In7.Cu\")", ""),
       "invalid native KiCad input: zone layer \"In7.Cu\" is not registered"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(zoned(c.items)->error(), c.expected);
  }
  // A single-layer zone takes a fill without a layer name.
  auto single = zoned(zone("(layer \"F.Cu\")", fill("")));
  ASSERT_EQ(single->error(), "ok");
  EXPECT_EQ(single->board().realizations->size(), 1u);
  // A board without zones says nothing about zones.
  auto none = zoned("");
  ASSERT_EQ(none->error(), "ok");
  EXPECT_TRUE(none->session.limitations.empty());
}

TEST(ArtworkStage, ZoneArtworkBoardGraphicsAndTheirRefusals) {
  auto s = zoned(
      zone("(layer \"F.SilkS\")",
           fill("F.SilkS") + fill("F.SilkS", "(xy 1 1) (xy 9 9) (xy 9 1) (xy 1 9)") + fill(""),
           "(net 0)") +
      "(gr_line (start 0 0) (end 5 0) (stroke (width 0.1) (type solid)) (layer \"F.SilkS\"))\n"
      "(gr_line (start 0 0) (end 5 0) (stroke (width 0.2) (type solid)) (layer \"F.Cu\") "
      "(net 1) (locked yes))\n");
  s->then(&stages::artwork);
  ASSERT_EQ(s->error(), "ok");
  // The first fill is one region; the second crosses itself, is refused by the polygon rules and
  // listed; the third takes the zone's one layer.
  std::vector<const pcb::PcbBoardGraphicArea*> areas;
  for (const auto& g : *s->board().graphics) {
    if (const auto* a = std::get_if<pcb::PcbBoardGraphicArea>(&g)) areas.push_back(a);
  }
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_EQ(areas[0]->native_ctx->at("source_group_key"), base::JsonValue::string("zone:0:fill:0"));
  EXPECT_EQ(areas[1]->native_ctx->at("source_group_key"), base::JsonValue::string("zone:0:fill:2"));
  EXPECT_EQ(areas[0]->native_ctx->at("canonical_area_sha256").as_string().size(), 64u);
  EXPECT_EQ(areas[0]->metadata->at("is_filled"), base::JsonValue::boolean(true));
  EXPECT_EQ(areas[0]->layer_ref, s->layer("F.SilkS"));
  // The copper line is a copper path on its net; its lock is reported.
  const auto paths = features_of<pcb::PcbBoardCopperPath>(s->board());
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(paths[0]->net_ref, s->net("GND"));
  std::vector<std::string> codes;
  for (const auto& d : s->session.diagnostics) codes.push_back(d.code);
  EXPECT_EQ(codes, (std::vector<std::string>{"KICAD_COPPER_GRAPHIC_LOCK_OMITTED",
                                             "KICAD_ZONE_FILL_CACHE_OMITTED"}));
  EXPECT_NE(std::find(s->session.limitations.begin(), s->session.limitations.end(),
                      "zone 0 (None): retained 2 cached non-copper artwork regions with holes; no "
                      "fill regenerated. Authored zone editing/writeback is not preserved by this "
                      "visual mapping; absent cache remains absent."),
            s->session.limitations.end());
  EXPECT_EQ(s->session.artwork_counts.graphics, 4u);

  const auto refusal = [](std::string items) {
    auto staged = zoned(items);
    staged->then(&stages::artwork);
    return staged->error();
  };
  EXPECT_EQ(
      refusal("(gr_line (start 0 0) (end 5 0) (stroke (width 0.1)) (layer \"F.SilkS\") (net 1))"),
      "unsupported native KiCad mapping: net-assigned non-copper graphic");
  EXPECT_EQ(refusal(zone("(layers \"F.SilkS\" \"F.Cu\")", "", "(net 0)")),
            "unsupported native KiCad mapping: zone 0: artwork requires explicit registered "
            "non-copper layers");
  // A fill the bridged-polygon builder refuses before the geometry rules ends the import.
  EXPECT_EQ(refusal(zone("(layer \"F.SilkS\")", fill("F.SilkS", "(xy 1 1) (xy 2 1)"), "(net 0)")),
            "invalid native KiCad input: source polygon requires at least three vertices");
  EXPECT_EQ(refusal(zone("(layers \"F.SilkS\" \"F.Fab\")", fill(""), "(net 0)")),
            "invalid native KiCad input: zone 0: cached artwork layer \"\" has no source layer "
            "declaration");
  EXPECT_EQ(
      refusal("(gr_line (start 0 0) (end 5 0) (stroke (width 0.1) (type dash)) (layer \"F.Cu\"))"),
      "unsupported native KiCad mapping: patterned board graphic without a source UUID");
}

}  // namespace
}  // namespace kicad_import
