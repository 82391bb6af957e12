#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "data_models/transforms/importers/kicad/pcb/components_stage.hpp"
#include "data_models/transforms/importers/kicad/pcb/stages.hpp"
#include "data_models/transforms/importers/kicad/pcb/tests/components_test_support.hpp"

// The components stage on small hand-made boards: the stage frame, the definition of each
// footprint occurrence with its pads and graphics, and the components placing them.
namespace kicad_import {
namespace {

using namespace components_test;

TEST(ComponentStage, FrameChecksAndSteps) {
  StageRun empty(board_with(""), true);
  ASSERT_EQ(empty.error(), "ok");
  EXPECT_TRUE(empty.session.pad_receipts.empty());
  EXPECT_FALSE(empty.board().components);
  const std::array<bool, kComponentSteps> without_footprints = {true,  true,  true, true,
                                                                false, false, true, true};
  EXPECT_EQ(empty.observation.step_seen, without_footprints);
  EXPECT_TRUE(empty.session.source_plot);

  StageRun inner(board_with(footprint("L:X", "In1.Cu", "1 1", smd("1", "0 0"))));
  EXPECT_EQ(inner.error(), "unsupported native KiCad mapping: footprint placement side");

  const std::string twin = "5a0c4b32-0000-4000-8000-0000000000aa";
  StageRun twins(board_with(footprint("L:X", "F.Cu", "1 1", "", twin) +
                            footprint("L:X", "F.Cu", "5 5", "", twin)));
  EXPECT_EQ(twins.error(), "invalid native KiCad input: duplicate plotted footprint UUID");
  StageRun anonymous(
      board_with(footprint("L:X", "F.Cu", "1 1", "") + footprint("L:X", "F.Cu", "5 5", "")));
  EXPECT_EQ(anonymous.error(), "ok");
  EXPECT_EQ(anonymous.board().components->size(), 2u);

  StageRun two(board_with(footprint("L:X", "F.Cu", "1 1", smd("1", "0 0")) +
                          footprint("L:X", "F.Cu", "5 5", smd("1", "0 0"))),
               true);
  ASSERT_EQ(two.error(), "ok");
  for (const bool seen : two.observation.step_seen) EXPECT_TRUE(seen);
}

TEST(ComponentStage, DefinitionsNamesPadsAndReceipts) {
  StageRun run(board_with(
      footprint(
          "Lib:Part:Variant", "F.Cu", "10 10",
          smd("2", "1 0", " (net 1 \"GND\")", " (uuid \"u2\")") +
              smd("10", "0 0", "", " (uuid \"u10\")") + smd("2", "-1 0", "", " (uuid \"u2b\")") +
              smd("3", "0 1", "", " (uuid \"u3\") (backdrill (size 0.3) (layers F.Cu B.Cu))") +
              "(descr \"\")") +
      footprint("  Plain  ", "B.Cu", "20 20 90", smd("1", "1 0") + "(descr \"Back part\")")));
  ASSERT_EQ(run.error(), "ok");
  const pcb::PcbFootprintDefinition& front = run.definition(0);
  EXPECT_EQ(front.name, "Part:Variant");
  EXPECT_FALSE(front.description);
  std::vector<std::string> order;
  for (const pcb::PcbLocalPad& pad : *front.pads) {
    order.push_back(pad.designator.value_or("") + "@" + std::to_string(pad.position->x));
  }
  // Designator bytes first ("10" before "2"), then x.
  EXPECT_EQ(order, (std::vector<std::string>{"10@0", "2@-1000000", "2@1000000"}));
  EXPECT_EQ(front.padstacks->size(), 3u);
  EXPECT_EQ(run.definition(1).name, "Plain");
  EXPECT_EQ(run.definition(1).description, "Back part");

  // Receipts follow the source pads; the omitted pad has a diagnostic instead.
  std::vector<std::string> receipts;
  for (const PadReceipt& receipt : run.session.pad_receipts)
    receipts.push_back(*receipt.source_uuid);
  EXPECT_EQ(receipts.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(receipts.begin(), receipts.begin() + 3),
            (std::vector<std::string>{"u2", "u10", "u2b"}));
  // The two pads "2" disagree on their net, so designator 2 gets no logical terminal.
  ASSERT_EQ(run.codes(), (std::vector<std::string>{"KICAD_UNSUPPORTED_PAD_OMITTED",
                                                   "KICAD_LOGICAL_TERMINAL_OMITTED"}));
  EXPECT_EQ(run.session.diagnostics[0].message, "Pad 3: advanced pad machining");

  const pcb::PcbComponent& back = (*run.board().components)[1];
  EXPECT_EQ(back.placement_side, pcb::PcbLayerSide::bottom);
  EXPECT_EQ(back.y, -20'000'000);
  EXPECT_EQ(back.rotation, 90.0);
  const pcb::PcbComponent& first = (*run.board().components)[0];
  const std::string gnd_pad = (*front.pads)[2].id.format_lower_hyphenated();
  EXPECT_TRUE(first.pad_net_assignments->at(gnd_pad).net_ref.net);
  EXPECT_FALSE(
      first.pad_net_assignments->at((*front.pads)[0].id.format_lower_hyphenated()).net_ref.net);
}

TEST(ComponentStage, APadThatCannotBeImportedFailsTheImportWithItsContext) {
  StageRun run(board_with(
      footprint("L:X", "F.Cu", "1 1",
                "(pad \"7\" smd circle (at 0 0) (size 0.5 0.4) (layers \"F.Cu\") (uuid \"c7\"))")));
  EXPECT_EQ(run.error(),
            "footprint L:X, pad 7, source UUID Some(\"c7\"): invalid native KiCad input: circular "
            "pad has unequal dimensions");
}

TEST(ComponentStage, FootprintGraphicsByKindAndLayer) {
  struct Case {
    const char* name;
    std::string graphics;
    std::string layer;
    std::string expected;  // the record kinds, or the error
  };
  const std::vector<Case> cases = {
      {"outline and text items are left to others",
       "(fp_line (start 0 0) (end 1 0) (stroke (width 0.1) (type solid)) (layer \"Edge.Cuts\")) "
       "(fp_text user \"x\" (at 0 0) (layer \"F.SilkS\") (effects (font (size 1 1))))",
       "F.Cu", ""},
      {"plain line",
       "(fp_line (start 0 0) (end 1 0) (stroke (width 0.1) (type solid)) (layer \"F.SilkS\"))",
       "F.Cu", "path:silkscreen.top"},
      {"back side looks up the other layer",
       "(fp_line (start 0 0) (end 1 0) (stroke (width 0.1) (type solid)) (layer \"B.SilkS\"))",
       "B.Cu", "path:silkscreen.top"},
      {"copper polygon is a region",
       "(fp_poly (pts (xy 0 0) (xy 1 0) (xy 1 1)) (stroke (width 0) (type solid)) (fill solid) "
       "(layer \"F.Cu\"))",
       "F.Cu", "region:copper.top"},
      {"collinear silkscreen polygon is dropped",
       "(fp_poly (pts (xy 0 0) (xy 1 1) (xy 2 2)) (stroke (width 0) (type solid)) (fill solid) "
       "(layer \"F.SilkS\"))",
       "F.Cu", "KICAD_DEGENERATE_COSMETIC_POLYGON_OMITTED"},
      {"self-crossing silkscreen polygon is dropped",
       "(fp_poly (pts (xy 0 0) (xy 1 1) (xy 1 0) (xy 0 1)) (stroke (width 0) (type solid)) "
       "(fill solid) (layer \"F.SilkS\"))",
       "F.Cu", "KICAD_INVALID_COSMETIC_POLYGON_OMITTED"},
      {"stroked copper polygon",
       "(fp_poly (pts (xy 0 0) (xy 1 0) (xy 1 1)) (stroke (width 0.1) (type solid)) (fill solid) "
       "(layer \"F.Cu\"))",
       "F.Cu",
       "unsupported native KiCad mapping: footprint Some(0) copper graphic Poly None: only filled "
       "local copper areas are qualified"},
      {"copper line",
       "(fp_line (start 0 0) (end 1 0) (stroke (width 0.1) (type solid)) (layer \"F.Cu\"))", "F.Cu",
       "unsupported native KiCad mapping: footprint Some(0) copper graphic Line None: only filled "
       "local copper areas are qualified"},
      {"arc without width",
       "(fp_arc (start 1 0) (mid 0.7071 0.7071) (end 0 1) (stroke (width 0) (type solid)) "
       "(layer \"F.SilkS\"))",
       "F.Cu",
       "local graphic 0 Arc, UUID None, start Some((1, 0)), end Some((0, 1)): unsupported native "
       "KiCad mapping: unfilled graphic without an explicit positive stroke width"},
      {"rounded rectangle",
       "(fp_rect (start 0 0) (end 1 1) (radius 0.2) (stroke (width 0.1) (type solid)) (fill none) "
       "(layer \"F.SilkS\"))",
       "F.Cu",
       "local graphic 0 Rect, UUID None, start Some((0, 0)), end Some((1, 1)): unsupported native "
       "KiCad mapping: rounded graphic rectangle mapping is not implemented"},
  };
  for (const Case& c : cases) {
    StageRun run(board_with(footprint("L:X", c.layer, "1 1", c.graphics)));
    if (!run.status) {
      EXPECT_EQ(run.error(), c.expected) << c.name;
      continue;
    }
    std::string kinds;
    const pcb::PcbFootprintDefinition& definition = run.definition();
    if (definition.graphics) {
      for (const pcb::PcbLocalGraphic& graphic : *definition.graphics) {
        if (const auto* path = std::get_if<pcb::PcbLocalGraphicSweptPath>(&graphic)) {
          kinds += "path:" + path->layer_key.text();
          EXPECT_FALSE(path->native_ctx) << c.name;
        }
      }
    }
    if (definition.features) {
      for (const pcb::PcbLocalFeature& feature : *definition.features) {
        kinds += "region:" + std::get<pcb::PcbLocalCopperRegion>(feature).layer_key.text();
      }
    }
    for (const std::string& code : run.codes()) kinds += code;
    EXPECT_EQ(kinds, c.expected) << c.name;
    EXPECT_EQ(run.session.component_counts.graphics,
              (definition.graphics ? definition.graphics->size() : 0) +
                  (definition.features ? definition.features->size() : 0))
        << c.name;
  }

  // A dashed or locked graphic carries its evidence.
  StageRun locked(board_with(footprint("L:X", "F.Cu", "1 1",
                                       "(fp_line (start 0 0) (end 1 0) (stroke (width 0.1) (type "
                                       "solid)) (layer \"F.SilkS\") (locked yes))")));
  ASSERT_EQ(locked.error(), "ok");
  const auto& path = std::get<pcb::PcbLocalGraphicSweptPath>(locked.definition().graphics->front());
  ASSERT_TRUE(path.native_ctx);
  EXPECT_EQ(path.native_ctx->at("kind").as_string(), "fp_line");
}

TEST(ComponentStage, PadArtworkAndFootprintZones) {
  StageRun run(board_with(footprint(
      "L:X", "F.Cu", "1 1",
      "(pad \"\" smd rect (at 0 0) (size 1 0.5) (layers \"F.SilkS\" \"F.Fab\")) "
      "(pad \"\" smd custom (at 0 0) (size 0.5 0.5) (layers \"F.Mask\") (options (anchor circle)) "
      "(primitives (gr_poly (pts (xy 0 0) (xy 1 0) (xy 1 1)) (width 0) (fill yes)))) "
      "(zone (net 0) (net_name \"\") (layer \"F.Cu\") (uuid \"z-1\") (hatch edge 0.5) "
      "(polygon (pts (xy 0 0) (xy 1 0) (xy 1 1)))) "
      "(zone (net 0) (net_name \"\") (layer \"F.Cu\") (hatch edge 0.5) "
      "(polygon (pts (xy 0 0) (xy 1 0) (xy 1 1))))",
      "5a0c4b32-0000-4000-8000-0000000000ff")));
  ASSERT_EQ(run.error(), "ok");
  EXPECT_EQ(run.codes(), (std::vector<std::string>{"KICAD_DRAWING_PAD_RETAINED_AS_ARTWORK",
                                                   "KICAD_MASK_ONLY_CUSTOM_PAD_RETAINED_AS_ARTWORK",
                                                   "KICAD_FOOTPRINT_ZONE_OMITTED",
                                                   "KICAD_FOOTPRINT_ZONE_OMITTED"}));
  EXPECT_EQ(run.session.diagnostics[2].source_uuid, "z-1");
  EXPECT_TRUE(run.session.diagnostics[3].authored_locator->starts_with("kicad.pcb.zone@byte:"));
  EXPECT_EQ(run.session.diagnostics[3].owner, "footprint:5a0c4b32-0000-4000-8000-0000000000ff");
  EXPECT_FALSE(run.definition().pads);
  EXPECT_EQ(run.definition().graphics->size(), 3u);
  EXPECT_EQ(run.session.component_counts.graphics, 3u);
  EXPECT_TRUE(run.session.pad_receipts.empty());
}

TEST(ComponentStage, AffectedPadsBecomeLandPresenceRequests) {
  StageRun run(board_with(footprint(
      "L:X", "F.Cu", "1 1",
      "(pad \"\" np_thru_hole circle (at 0 0) (size 1 1) (drill 1) (layers \"*.Cu\" \"*.Mask\") "
      "(uuid \"hole-1\")) "
      "(pad \"1\" thru_hole circle (at 3 0) (size 1.5 1.5) (drill 0.8) (layers \"*.Cu\" "
      "\"*.Mask\") "
      "(remove_unused_layers yes) (keep_end_layers yes) (uuid \"kept-1\"))")));
  ASSERT_EQ(run.error(), "ok");
  EXPECT_EQ(run.session.affected_source_pads.size(), 2u);
  ASSERT_TRUE(stages::remaining_relationships(run.session));
  const auto& requests = run.session.land_presence_requests;
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_TRUE(requests[0].layer_refs.empty());  // the hole leaves no land
  EXPECT_EQ(requests[0].member_ref, run.session.pad_receipts[0].member_ref);
  EXPECT_FALSE(requests[1].layer_refs.empty());
}

TEST(ComponentFields, AttributesPropertiesAndDescription) {
  StageRun run(board_with(footprint(
      "L:X", "F.Cu", "1 1",
      "(attr smd exclude_from_pos_files) "
      "(property \"Reference\" \"R7\" (at 0 0) (layer \"F.SilkS\") (effects (font (size 1 1)))) "
      "(property \"Value\" \"10k\" (at 0 0) (layer \"F.Fab\") (effects (font (size 1 1)))) "
      "(property \"Description\" \"thick film\" (at 0 0) (layer \"F.Fab\") (hide yes) "
      "(effects (font (size 1 1)))) "
      "(property \"MPN\" \"RC0603\" (at 0 0) (layer \"F.Fab\") (hide yes) (effects (font (size 1 "
      "1)))) "
      "(property \"Datasheet\" \"a\" (at 0 0) (layer \"F.Fab\") (hide yes) (effects (font (size 1 "
      "1)))) "
      "(property \"Datasheet\" \"b\" (at 0 0) (layer \"F.Fab\") (hide yes) (effects (font (size 1 "
      "1)))) "
      "(property \"  \" \"blank\" (at 0 0) (layer \"F.Fab\") (hide yes) (effects (font (size 1 "
      "1))))")));
  ASSERT_EQ(run.error(), "ok");
  const pcb::PcbComponent& component = run.board().components->front();
  EXPECT_EQ(component.refdes, "R7");
  EXPECT_EQ(component.value, "10k");
  EXPECT_EQ(component.description, "thick film");
  EXPECT_EQ(component.exclude_from_pnp, true);
  EXPECT_EQ(component.exclude_from_bom, false);
  EXPECT_FALSE(component.is_dnp);
  ASSERT_TRUE(component.parameters);
  std::vector<std::string> parameters;
  for (const pcb::PcbParameter& p : *component.parameters)
    parameters.push_back(p.key + "=" + p.value.as_string());
  EXPECT_EQ(parameters, (std::vector<std::string>{"Datasheet=b", "MPN=RC0603"}));
}

// The component's field-display rows come from its footprint's Reference, Value and
// Description fields, each hidden when the source hides it in any of KiCad's spellings.
TEST(ComponentFieldDisplay, RowsFollowTheSourceFieldsAndTheirHiding) {
  const auto field = [](const std::string& name, const std::string& value,
                        const std::string& hiding = "", const std::string& effects_hide = "") {
    return "(property \"" + name + "\" \"" + value + "\" (at 0 0) (layer \"F.Fab\") " + hiding +
           " (effects (font (size 1 1))" + effects_hide + ")) ";
  };
  struct Case {
    const char* name;
    std::string body;
    std::string rows;
  };
  const std::vector<Case> cases = {
      {"all visible",
       field("Reference", "R1") + field("Value", "10k") + field("Description", "res"),
       "refdes=visible value=visible comment=visible"},
      {"hide yes child",
       field("Reference", "R1", "(hide yes)") + field("Value", "10k") +
           field("Description", "res", "(hide yes)"),
       "refdes=hidden value=visible comment=hidden"},
      {"hide no child stays visible",
       field("Reference", "R1", "(hide no)") + field("Value", "10k", "(hide yes)"),
       "refdes=visible value=hidden"},
      {"hide inside effects", field("Reference", "R1") + field("Value", "10k", "", " hide"),
       "refdes=visible value=hidden"},
      {"no description field gives no comment row",
       field("Reference", "R1") + field("Value", "10k", "(hide yes)"),
       "refdes=visible value=hidden"},
      {"no fields give no rows", smd("1", "0 0"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StageRun run(board_with(footprint("L:X", "F.Cu", "1 1", c.body)));
    ASSERT_EQ(run.error(), "ok");
    const pcb::PcbComponent& component = run.board().components->front();
    std::string rows;
    if (component.field_display) {
      for (const pcb::PcbComponentFieldDisplay& row : *component.field_display) {
        if (!rows.empty()) rows += " ";
        rows += row.kind == pcb::PcbComponentFieldKind::refdes    ? "refdes="
                : row.kind == pcb::PcbComponentFieldKind::comment ? "comment="
                                                                  : "value=";
        rows += row.visibility == pcb::PcbFieldVisibility::visible ? "visible" : "hidden";
      }
    }
    EXPECT_EQ(rows, c.rows);
  }

  // Files written before fields became properties hide their fp_text with a bare token.
  StageRun legacy(
      R"((kicad_pcb (version 20221018) (generator "pcbnew")
  (general (thickness 1.6))
  (layers (0 "F.Cu" signal) (31 "B.Cu" signal) (37 "F.SilkS" user) (44 "Edge.Cuts" user)
    (49 "F.Fab" user))
  (setup (pad_to_mask_clearance 0))
  (net 0 "")
  (gr_rect (start 0 0) (end 40 30) (stroke (width 0.1) (type default)) (fill none)
    (layer "Edge.Cuts"))
  (footprint "L:X" (layer "F.Cu") (at 1 1)
    (fp_text reference "U1" (at 0 0) (layer "F.SilkS") (effects (font (size 1 1))))
    (fp_text value "MCU" (at 0 1) (layer "F.Fab") hide (effects (font (size 1 1)))))
))");
  ASSERT_EQ(legacy.error(), "ok");
  const pcb::PcbComponent& component = legacy.board().components->front();
  ASSERT_TRUE(component.field_display);
  ASSERT_EQ(component.field_display->size(), 2u);
  EXPECT_EQ((*component.field_display)[0].kind, pcb::PcbComponentFieldKind::refdes);
  EXPECT_EQ((*component.field_display)[0].visibility, pcb::PcbFieldVisibility::visible);
  EXPECT_EQ((*component.field_display)[1].kind, pcb::PcbComponentFieldKind::value);
  EXPECT_EQ((*component.field_display)[1].visibility, pcb::PcbFieldVisibility::hidden);
}

TEST(FootprintPlacement, SideRotationAndNanometres) {
  const auto place = [](std::optional<std::string> layer, std::optional<double> x,
                        std::optional<double> y, std::optional<double> angle) {
    kicad::pcb_file::TypedFootprint footprint;
    footprint.layer = std::move(layer);
    footprint.at_x = x;
    footprint.at_y = y;
    footprint.at_angle = angle;
    return pad_import::footprint_placement_from_source(footprint);
  };
  const auto origin = place("F.Cu", std::nullopt, std::nullopt, std::nullopt);
  EXPECT_EQ(origin->x_nm, 0);
  EXPECT_EQ(origin->y_nm, 0);
  EXPECT_EQ(origin->side, pcb::PcbLayerSide::top);
  const auto back = place("B.Cu", 10.5, 20.25, 90);
  EXPECT_EQ(back->x_nm, 10'500'000);
  EXPECT_EQ(back->y_nm, -20'250'000);
  EXPECT_EQ(back->rotation_deg, 90.0);
  EXPECT_EQ(back->side, pcb::PcbLayerSide::bottom);
  EXPECT_EQ(place("F.Cu", 0.0000005, 0.0000005, 450)->y_nm, -1);
  EXPECT_EQ(place("F.Cu", 0.0000005, 0.0000005, 450)->x_nm, 1);
  EXPECT_EQ(place("F.Cu", 0, 0, 450)->rotation_deg, 450.0);
  EXPECT_TRUE(std::signbit(place("F.Cu", 0, 0, -0.0)->rotation_deg));
  EXPECT_EQ(place("F.Cu", 9007199254.740992, 0, 0)->x_nm, 9'007'199'254'740'992);
  for (const auto& side : {std::optional<std::string>("In1.Cu"), std::optional<std::string>("f.cu"),
                           std::optional<std::string>()}) {
    EXPECT_EQ(place(side, 1e300, 0, 0).error().to_string(),
              "unsupported native KiCad mapping: footprint has no qualified mounted side");
  }
  EXPECT_EQ(place("F.Cu", 9007199254.740993, 0, 0).error().to_string(),
            "invalid native KiCad input: coordinate exceeds supported nm range");
  EXPECT_EQ(place("F.Cu", 0, -9007199254.740993, 0).error().to_string(),
            "invalid native KiCad input: coordinate exceeds supported nm range");
  EXPECT_EQ(place("F.Cu", 0, 0, std::numeric_limits<double>::infinity()).error().to_string(),
            "invalid native KiCad input: nonfinite footprint rotation");
}

// Two occurrences whose fingerprints share a reuse key share one definition; the second's pads are
// projected onto the first's through their tokens.
}  // namespace
}  // namespace kicad_import
