#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "data_models/transforms/importers/kicad/pcb/components_stage.hpp"
#include "data_models/transforms/importers/kicad/pcb/stages.hpp"

// The components stage on small hand-made boards: the stage frame, the definition of each
// footprint occurrence with its pads and graphics, and the components placing them.
namespace kicad_import {
namespace {

// A two-layer board around the given footprint forms.
std::string board_with(const std::string& footprints) {
  return R"((kicad_pcb (version 20240108) (generator "pcbnew")
  (general (thickness 1.6))
  (layers (0 "F.Cu" signal) (31 "B.Cu" signal) (34 "B.Paste" user) (35 "F.Paste" user)
    (36 "B.SilkS" user) (37 "F.SilkS" user) (38 "B.Mask" user) (39 "F.Mask" user)
    (44 "Edge.Cuts" user) (48 "B.Fab" user) (49 "F.Fab" user))
  (setup (pad_to_mask_clearance 0))
  (net 0 "") (net 1 "GND") (net 2 "VCC")
  (gr_rect (start 0 0) (end 40 30) (stroke (width 0.1) (type default)) (fill none)
    (layer "Edge.Cuts"))
)" + footprints +
         ")";
}

std::string footprint(const std::string& link, const std::string& layer, const std::string& at,
                      const std::string& body, const std::string& uuid = "") {
  std::string text = "(footprint \"" + link + "\" (layer \"" + layer + "\")";
  if (!uuid.empty()) text += " (uuid \"" + uuid + "\")";
  return text + " (at " + at + ") " + body + ")\n";
}

std::string smd(const std::string& number, const std::string& at, const std::string& net = "",
                const std::string& extra = "") {
  return "(pad \"" + number + "\" smd rect (at " + at +
         ") (size 0.5 0.5) (layers \"F.Cu\" \"F.Paste\" \"F.Mask\")" + net + extra + ")";
}

struct StageRun {
  std::string text;
  ImportInputs inputs;
  ImportSession session;
  ComponentStageObservation observation;
  ImportStatus status;

  explicit StageRun(
      std::string board, bool observed = false,
      ComponentStageObservation::Mode mode = ComponentStageObservation::Mode::TimingsOnly)
      : text(std::move(board)) {
    inputs = ImportInputs{
        .board_text = text, .options = {}, .project_text = std::nullopt, .model_search = nullptr};
    session.inputs = &inputs;
    for (const ImportStage& stage :
         {ImportStage(&stages::source_context), ImportStage(&stages::construction),
          ImportStage(&stages::connectivity_defaults)}) {
      status = stage(session);
      if (!status) return;
    }
    observation.mode = mode;
    observation.timing_enabled = true;
    status = stages::components(session, observed ? &observation : nullptr);
  }

  std::string error() const { return status ? "ok" : status.error().to_string(); }
  const pcb::PcbBoard& board() const { return session.board->board; }
  const pcb::PcbFootprintDefinition& definition(std::size_t i = 0) const {
    return (*board().footprints)[i];
  }
  std::vector<std::string> codes() const {
    std::vector<std::string> out;
    for (const auto& diagnostic : session.diagnostics) out.push_back(diagnostic.code);
    return out;
  }
};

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
TEST(OccurrenceBinding, SharedReuseKeysShareOneDefinition) {
  const std::string text = board_with(
      footprint("L:X", "F.Cu", "1 1", smd("1", "0 0", " (net 1 \"GND\")") + smd("2", "1 0")) +
      footprint("L:Y", "F.Cu", "5 5", smd("1", "0 0", " (net 2 \"VCC\")") + smd("2", "1 0")));
  // The definitions the stage built (two names, so two definitions), bound again by hand with one
  // reuse key and matching tokens.
  StageRun run(text);
  ASSERT_EQ(run.error(), "ok");
  ImportSession& session = run.session;
  const pcb::PcbBoard& built = run.board();
  const auto entry = [&](std::size_t k, std::string key) {
    pad_import::OccurrenceEntry e;
    e.footprint_index = k;
    e.build.definition = (*built.footprints)[k];
    for (std::size_t i = 0; i < e.build.definition.pads->size(); ++i) {
      const pcb::PcbLocalPad& pad = (*e.build.definition.pads)[i];
      e.build.pad_receipts.push_back({.local_pad = pad.id, .source_index = i});
      e.fingerprint.pad_tokens.emplace(pad.id.format_lower_hyphenated(), "pad:" + *pad.designator);
    }
    e.fingerprint.reuse_key = std::move(key);
    return e;
  };
  std::vector<pad_import::OccurrenceEntry> entries;
  entries.push_back(entry(0, "same"));
  entries.push_back(entry(1, "same"));
  pcb::authoring::UuidV7Allocator allocator;
  pcb::authoring::PcbBoardBuilder board(pcb::PcbBoard{.id = allocator.next()}, allocator.next(),
                                        allocator.next(), allocator);
  const auto add_nets = [&](pcb::authoring::PcbBoardBuilder& target) {
    for (pcb::PcbNet net : *built.nets) {
      net.pin_links.reset();
      target.append_net(std::move(net));
    }
  };
  add_nets(board);
  std::vector<kicad::pcb_file::TypedFootprint> footprints(2);
  footprints[0].layer = footprints[1].layer = "F.Cu";
  footprints[0].reference = "U1";
  std::vector<std::vector<kicad::pcb_file::TypedPad>> pads(2);
  for (auto& list : pads) {
    list.resize(2);
    list[0].number = "1";
    list[1].number = "2";
  }
  pads[0][0].net.name = "GND";
  pads[1][0].net.name = "VCC";
  pads[1][1].uuid = "second-2";
  const std::vector<std::vector<kicad::pcb_file::TypedFootprintProperty>> properties(2);
  const std::vector<std::map<std::string, std::string>> maps(2);
  const std::vector<std::uint8_t> sides = {0, 0};
  std::vector<pcb::PcbImportDiagnostic> diagnostics;
  const pad_import::OccurrenceBindingContext context{.board = &board,
                                                     .net_ids_by_code = &session.net_ids_by_code,
                                                     .net_ids_by_name = &session.net_ids_by_name,
                                                     .diagnostics = &diagnostics,
                                                     .footprints = footprints,
                                                     .pads = pads,
                                                     .properties = properties,
                                                     .property_maps = maps,
                                                     .back_sides = sides,
                                                     .file_version = 20240108};
  auto result = pad_import::finalize_footprint_occurrences(entries, context);
  ASSERT_TRUE(result) << result.error().to_string();
  EXPECT_EQ(board.board.footprints->size(), 1u);
  EXPECT_EQ(board.board.components->size(), 2u);
  EXPECT_EQ(result->new_definitions, (std::set<std::uint64_t>{0}));
  ASSERT_EQ(result->pad_receipts.size(), 4u);
  EXPECT_EQ(result->pad_receipts[2].member_ref, result->pad_receipts[0].member_ref);
  EXPECT_EQ(result->pad_receipts[3].source_uuid, "second-2");
  // Each component links its designator 1 to its own net.
  std::size_t links = 0;
  for (const pcb::PcbNet& net : *board.board.nets)
    links += net.pin_links ? net.pin_links->size() : 0;
  EXPECT_EQ(links, 2u);

  // Each occurrence's primary marks become its component's field-display rows; a mark that names
  // no field or no visibility is refused.
  EXPECT_FALSE(board.board.components->front().field_display);
  std::vector<std::vector<pad_import::PrimaryMark>> marks = {
      {{.mark = pad_import::kPrimaryMarkHidden, .role_index = pad_import::kPrimaryRoleReference},
       {.mark = pad_import::kPrimaryMarkVisible, .role_index = pad_import::kPrimaryRoleValue}},
      {}};
  pad_import::OccurrenceBindingContext marked = context;
  marked.primary_marks = marks;
  const auto bind_marked = [&] {
    pcb::authoring::PcbBoardBuilder target(pcb::PcbBoard{.id = allocator.next()}, allocator.next(),
                                           allocator.next(), allocator);
    add_nets(target);
    marked.board = &target;
    auto bound = pad_import::finalize_footprint_occurrences(entries, marked);
    marked.board = nullptr;
    return std::make_pair(
        bound ? std::string("ok") : bound.error().to_string(),
        target.board.components ? *target.board.components : std::vector<pcb::PcbComponent>{});
  };
  const auto [status, placed] = bind_marked();
  ASSERT_EQ(status, "ok");
  ASSERT_EQ(placed.size(), 2u);
  ASSERT_TRUE(placed[0].field_display);
  ASSERT_EQ(placed[0].field_display->size(), 2u);
  EXPECT_EQ((*placed[0].field_display)[0].kind, pcb::PcbComponentFieldKind::refdes);
  EXPECT_EQ((*placed[0].field_display)[0].visibility, pcb::PcbFieldVisibility::hidden);
  EXPECT_EQ((*placed[0].field_display)[1].kind, pcb::PcbComponentFieldKind::value);
  EXPECT_EQ((*placed[0].field_display)[1].visibility, pcb::PcbFieldVisibility::visible);
  EXPECT_FALSE(placed[1].field_display);
  marks[1] = {{.mark = 2, .role_index = pad_import::kPrimaryRoleValue}};
  EXPECT_EQ(bind_marked().first,
            "invalid native KiCad input: primary field mark names no field visibility");
  marks[1] = {{.mark = pad_import::kPrimaryMarkVisible, .role_index = 3}};
  EXPECT_EQ(bind_marked().first,
            "invalid native KiCad input: primary field mark names no component field");

  // A second occurrence whose pad number changed, or that lost a pad, is refused.
  pads[1][1].number = "9";
  pcb::authoring::PcbBoardBuilder again(pcb::PcbBoard{.id = allocator.next()}, allocator.next(),
                                        allocator.next(), allocator);
  add_nets(again);
  pad_import::OccurrenceBindingContext renumbered = context;
  renumbered.board = &again;
  entries.clear();
  entries.push_back(entry(0, "same"));
  entries.push_back(entry(1, "same"));
  EXPECT_EQ(pad_import::finalize_footprint_occurrences(entries, renumbered).error().to_string(),
            "invalid native KiCad input: reusable footprint pad designator changed during identity "
            "projection");
  entries.clear();
  entries.push_back(entry(0, "other"));
  entries.push_back(entry(1, "other"));
  entries[1].build.pad_receipts.pop_back();
  pcb::authoring::PcbBoardBuilder third(pcb::PcbBoard{.id = allocator.next()}, allocator.next(),
                                        allocator.next(), allocator);
  add_nets(third);
  renumbered.board = &third;
  EXPECT_EQ(
      pad_import::finalize_footprint_occurrences(entries, renumbered).error().to_string(),
      "invalid native KiCad input: reusable footprint pad cardinality changed during identity "
      "projection");
}

// Occurrences of one footprint share a definition whatever their placement and the nets of their
// pads (nets belong to the component); a moved pad keeps its own.
TEST(FootprintReuse, RepeatedFootprintsShareOneDefinition) {
  // Pad and text angles in the file include the footprint's rotation.
  const auto rotated = [](const std::string& angle) {
    return smd("1", "0 0 " + angle) + smd("2", "1 0 " + angle) +
           "(fp_text reference \"R1\" (at 0 -1 " + angle +
           ") (layer \"F.SilkS\") (effects (font (size 1 1) (thickness 0.15))))";
  };
  const std::string part = rotated("0");
  struct Case {
    const char* name;
    std::string footprints;
    std::size_t definitions;
    std::uint64_t unique;  // occurrences whose fingerprint is their own
  };
  const std::vector<Case> cases = {
      {"three placements of one part",
       footprint("L:R", "F.Cu", "1 1", part) + footprint("L:R", "F.Cu", "10 5 90", rotated("90")) +
           footprint("L:R", "F.Cu", "20 20 45", rotated("45")),
       1, 0},
      {"a moved pad",
       footprint("L:R", "F.Cu", "1 1", part) +
           footprint("L:R", "F.Cu", "10 5", smd("1", "0 0") + smd("2", "2 0")),
       2, 0},
      {"pads on different nets",
       footprint("L:R", "F.Cu", "1 1", smd("1", "0 0", " (net 1 \"GND\")")) +
           footprint("L:R", "F.Cu", "10 5", smd("1", "0 0", " (net 2 \"VCC\")")) +
           footprint("L:R", "F.Cu", "20 5", smd("1", "0 0", " (net 2 \"VCC\")")),
       1, 0},
  };
  for (const Case& c : cases) {
    std::size_t definitions = 0;
    for (int run_index = 0; run_index < 2; ++run_index) {
      StageRun run(board_with(c.footprints), true,
                   ComponentStageObservation::Mode::TimingsAndReuse);
      ASSERT_EQ(run.error(), "ok") << c.name;
      const std::size_t occurrences = run.board().components->size();
      if (run_index == 0) definitions = run.board().footprints->size();
      // The same number of definitions on every run, though every identity is new.
      EXPECT_EQ(run.board().footprints->size(), definitions) << c.name;
      EXPECT_EQ(definitions, c.definitions) << c.name;
      const ImportReuseWork& work = run.observation.reuse;
      EXPECT_EQ(work.definitions, occurrences) << c.name;
      EXPECT_EQ(work.injective_successes + work.legacy_equal_fallbacks + work.cap_fallbacks +
                    work.equitable_early_fallbacks,
                occurrences)
          << c.name;
      EXPECT_EQ(work.legacy_equal_fallbacks + work.cap_fallbacks + work.equitable_early_fallbacks,
                c.unique)
          << c.name;
      // Every label of a repeat is answered by the memo.
      EXPECT_EQ(work.memo_lookups, work.memo_hits + work.memo_misses) << c.name;
      if (c.definitions == 1) EXPECT_GT(work.memo_hits, 0u) << c.name;
    }
  }
}

bool is_label(const std::string& text) {
  return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Designator (or text value) to token, so tokens of two definitions can be compared.
std::map<std::string, std::string> pad_tokens_by_designator(
    const pcb::PcbFootprintDefinition& definition,
    const footprint_reuse::ReuseFingerprint& fingerprint) {
  std::map<std::string, std::string> out;
  for (const pcb::PcbLocalPad& pad : *definition.pads) {
    out[*pad.designator] =
        *import_hashmap::get_by_str(fingerprint.pad_tokens, pad.id.format_lower_hyphenated());
  }
  return out;
}

TEST(FootprintReuse, FingerprintsOfDefinitions) {
  const std::string part = smd("1", "0 0") + smd("2", "1 0") + smd("3", "2 0") +
                           "(fp_line (start 0 0) (end 1 0) (stroke (width 0.1) (type solid)) "
                           "(layer \"F.SilkS\")) (fp_line (start 0 1) (end 1 1) (stroke (width "
                           "0.2) (type solid)) (layer \"F.SilkS\"))";
  StageRun first(board_with(footprint("L:R", "F.Cu", "1 1", part)));
  StageRun second(board_with(footprint("L:R", "F.Cu", "10 5", part)));
  ASSERT_EQ(first.error(), "ok");
  ASSERT_EQ(second.error(), "ok");
  const pcb::PcbFootprintDefinition& a = first.definition();
  const pcb::PcbFootprintDefinition& b = second.definition();
  ASSERT_NE(a.id, b.id);
  const auto print = [](const pcb::PcbFootprintDefinition& definition,
                        const std::vector<base::JsonValue>& models = {},
                        ImportReuseWork* work = nullptr,
                        footprint_reuse::LabelMemo* memo = nullptr) {
    auto fingerprint =
        footprint_reuse::fingerprint_footprint_definition(definition, models, work, memo);
    EXPECT_TRUE(fingerprint) << fingerprint.error().to_string();
    return fingerprint.value_or(footprint_reuse::ReuseFingerprint{});
  };

  // Different identities, same content: one fingerprint and the same token for each designator.
  const auto fa = print(a);
  ImportReuseWork work;
  footprint_reuse::LabelMemo memo;
  const auto fb = print(b, {}, &work, &memo);
  EXPECT_TRUE(is_label(fa.reuse_key)) << fa.reuse_key;
  EXPECT_EQ(fa.reuse_key, fb.reuse_key);
  EXPECT_EQ(pad_tokens_by_designator(a, fa), pad_tokens_by_designator(b, fb));
  EXPECT_EQ(work.definitions, 1u);
  EXPECT_EQ(work.injective_successes, 1u);
  // The memo changes nothing but its counters; a second pass over the same records only hits.
  const ImportReuseWork before = work;
  const auto again = print(b, {}, &work, &memo);
  EXPECT_EQ(again.reuse_key, fb.reuse_key);
  EXPECT_EQ(again.pad_tokens.size(), fb.pad_tokens.size());
  EXPECT_EQ(work.memo_hits - before.memo_hits, work.memo_lookups - before.memo_lookups);
  EXPECT_EQ(work.memo_misses, before.memo_misses);

  // Model placements take part, in no particular order.
  const auto model = [](const char* offset) {
    base::JsonObject members;
    members.emplace_back("offset", base::JsonValue::string(offset));
    return base::JsonValue::object(std::move(members));
  };
  const std::vector<base::JsonValue> models = {model("0 0 0"), model("0 0 1")};
  const std::vector<base::JsonValue> reversed = {model("0 0 1"), model("0 0 0")};
  const std::vector<base::JsonValue> moved = {model("0 0 0"), model("0 0 2")};
  EXPECT_EQ(print(a, models).reuse_key, print(b, reversed).reuse_key);
  EXPECT_NE(print(a, models).reuse_key, print(b, moved).reuse_key);
  EXPECT_NE(print(a, models).reuse_key, fa.reuse_key);

  // The order of the pads means nothing; the order of the graphics does.
  pcb::PcbFootprintDefinition swapped = b;
  std::swap((*swapped.pads)[0], (*swapped.pads)[2]);
  EXPECT_EQ(print(swapped).reuse_key, fa.reuse_key);
  swapped = b;
  ASSERT_EQ(swapped.graphics->size(), 2u);
  std::swap((*swapped.graphics)[0], (*swapped.graphics)[1]);
  EXPECT_NE(print(swapped).reuse_key, fa.reuse_key);

  // Two pads nothing tells apart: a stable partition, so the definition's own fingerprint.
  pcb::PcbFootprintDefinition twins = a;
  twins.pads->resize(2);
  pcb::PcbLocalPad copy = (*twins.pads)[0];
  copy.id = (*b.pads)[0].id;
  (*twins.pads)[1] = copy;
  ImportReuseWork twin_work;
  const auto unique = print(twins, {}, &twin_work);
  EXPECT_EQ(unique.reuse_key, "unique:" + twins.id.format_lower_hyphenated());
  for (const pcb::PcbLocalPad& pad : *twins.pads) {
    EXPECT_EQ(*import_hashmap::get_by_str(unique.pad_tokens, pad.id.format_lower_hyphenated()),
              "unique:" + pad.id.format_lower_hyphenated());
  }
  EXPECT_EQ(twin_work.equitable_early_fallbacks, 1u);

  // Only the root: one node, told apart in the first round.
  pcb::PcbFootprintDefinition root{.id = a.id, .name = a.name};
  ImportReuseWork root_work;
  EXPECT_TRUE(is_label(print(root, {}, &root_work).reuse_key));
  EXPECT_EQ(root_work.nodes, 1u);
  EXPECT_EQ(root_work.max_rounds, 1u);
}

TEST(OccurrenceBinding, ConflictingDesignatorsAreReportedAsOmittedTerminals) {
  StageRun run(board_with(
      footprint("L:X", "F.Cu", "1 1",
                smd("1", "0 0", " (net 1 \"GND\")") + smd("1", "1 0", " (net 2 \"VCC\")"))));
  ASSERT_EQ(run.error(), "ok");
  ASSERT_EQ(run.codes(), std::vector<std::string>{"KICAD_LOGICAL_TERMINAL_OMITTED"});
  const pcb::PcbImportDiagnostic& diagnostic = run.session.diagnostics.front();
  EXPECT_EQ(
      diagnostic.message,
      "Derived logical terminal 1 was omitted for 2 physical pads with conflicting source net "
      "assignments. Physical pad assignments were retained.");
  EXPECT_EQ(diagnostic.authored_locator, "footprint[0]/terminal");
  EXPECT_FALSE(diagnostic.owner);
}

// Each user text of a footprint takes the one way its source supports: its glyphs drawn, kept
// without glyphs with a note, or left out with a limitation.
TEST(FootprintTexts, EachUserTextTakesItsWay) {
  const auto user_text = [](const std::string& text, const std::string& extra = "",
                            const std::string& effects_extra = "") {
    return "(fp_text user \"" + text + "\" (at 0 -2) (layer \"F.SilkS\"" + extra +
           ") (uuid \"5a0c4b32-0000-4000-8000-0000000000" + std::to_string(10 + text.size()) +
           "\") (effects (font (size 1 1) (thickness 0.15))" + effects_extra + "))";
  };
  struct Case {
    const char* name;
    std::string text;
    std::uint64_t texts;
    std::uint64_t realized;
    std::string note;  // a diagnostic code or the start of a limitation, or ""
  };
  const std::vector<Case> cases = {
      {"a literal in the stroke font", user_text("AB"), 1, 1, ""},
      {"the reference alias", user_text("${REFERENCE}"), 1, 0, "KICAD_TEXT_REALIZATION_OMITTED"},
      {"a hidden text", user_text("AB", "", " hide"), 1, 0, ""},
      {"two lines", user_text("A\\nB"), 1, 0, "KICAD_TEXT_REALIZATION_OMITTED"},
      {"an expression the plotter resolved", user_text("${VALUE}x"), 1, 1, ""},
      {"knockout in the stroke font", user_text("AB", " knockout"), 0, 0,
       "Footprint 0 user text 0: native footprint Newstroke requires single-line resolved "
       "non-knockout stroke-font text."},
  };
  for (const Case& c : cases) {
    StageRun run(board_with(footprint("L:X", "F.Cu", "10 10",
                                      "(property \"Reference\" \"R1\" (at 0 0) (layer \"F.SilkS\") "
                                      "(effects (font (size 1 1)))) (property \"Value\" \"10k\" "
                                      "(at 0 0) (layer \"F.Fab\") (effects (font (size 1 1)))) " +
                                          c.text,
                                      "5a0c4b32-0000-4000-8000-0000000000f1")));
    ASSERT_EQ(run.error(), "ok") << c.name;
    const pcb::PcbFootprintDefinition& definition = run.definition();
    // The Reference and Value properties are texts of the definition too, after the user text.
    ASSERT_TRUE(definition.text) << c.name;
    ASSERT_EQ(definition.text->size(), c.texts + 2) << c.name;
    for (std::size_t i = c.texts; i < c.texts + 2; ++i) {
      EXPECT_TRUE(std::holds_alternative<pcb::PcbLocalFieldBinding>(
          (*definition.text)[i].binding.as_variant()))
          << c.name;
    }
    EXPECT_EQ(definition.realizations ? definition.realizations->size() : 0, c.realized) << c.name;
    EXPECT_EQ(run.session.component_counts.texts, c.texts + 2) << c.name;
    const std::vector<std::string> codes = run.codes();
    const bool diagnosed =
        std::find(codes.begin(), codes.end(), "KICAD_TEXT_REALIZATION_OMITTED") != codes.end();
    EXPECT_EQ(diagnosed, c.note == "KICAD_TEXT_REALIZATION_OMITTED") << c.name;
    if (c.note.starts_with("Footprint ")) {
      EXPECT_EQ(run.session.footprint_limitations, std::vector<std::string>{c.note}) << c.name;
    }
    if (c.texts == 1 && c.realized == 1) {
      const pcb::PcbLocalRealization& realization = definition.realizations->front();
      EXPECT_EQ(realization.gen_key, "kicad.stroke_text") << c.name;
      EXPECT_EQ(realization.input_refs, std::vector<pcb::UuidV7>{definition.text->front().id});
    }
  }
}

// A field alias in a named font shows each occurrence's own value: its render cache becomes a
// realization of that occurrence's component, while the occurrences share one definition.
TEST(FootprintTexts, NamedFontAliasesAreRealizedPerComponent) {
  const auto part = [](const std::string& reference, const std::string& cache_text,
                       const std::string& at) {
    return footprint(
        "L:X", "F.Cu", at,
        "(property \"Reference\" \"" + reference +
            "\" (at 0 0) (layer \"F.Fab\") (effects (font (size 1 1)))) " + smd("1", "0 0") +
            "(fp_text user \"${REFERENCE}\" (at 0 0) (layer \"F.SilkS\") (effects (font (face "
            "\"Arial\") (size 1 1) (thickness 0.15))) (render_cache \"" +
            cache_text + "\" 0 (polygon (pts (xy " + at + ") (xy 10.5 10) (xy 10.5 10.5)))))");
  };
  StageRun run(board_with(part("R1", "R1", "10 10") + part("R2", "R2", "10 10")));
  ASSERT_EQ(run.error(), "ok");
  ASSERT_EQ(run.board().footprints->size(), 1u);
  ASSERT_EQ(run.board().components->size(), 2u);
  const pcb::PcbLocalText& text = run.definition().text->front();
  for (std::size_t k = 0; k < 2; ++k) {
    const pcb::PcbComponent& component = (*run.board().components)[k];
    ASSERT_TRUE(component.occurrence_realizations) << k;
    ASSERT_EQ(component.occurrence_realizations->size(), 1u) << k;
    const pcb::PcbLocalRealization& realization = component.occurrence_realizations->front();
    EXPECT_EQ(realization.presented_text, k == 0 ? "R1" : "R2");
    EXPECT_EQ(realization.input_refs, std::vector<pcb::UuidV7>{text.id});
  }

  // A cache that shows another value keeps the text without glyphs, with the reason.
  StageRun stale(board_with(part("R1", "R9", "10 10")));
  ASSERT_EQ(stale.error(), "ok");
  EXPECT_FALSE((*stale.board().components)[0].occurrence_realizations);
  ASSERT_FALSE(stale.session.footprint_limitations.empty());
  EXPECT_NE(stale.session.footprint_limitations.back().find(
                "named alias cache does not match the actual source value/angle"),
            std::string::npos)
      << stale.session.footprint_limitations.back();
}

}  // namespace
}  // namespace kicad_import
