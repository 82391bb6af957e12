// Pad, via, track and layer-row forms: fields, defaults, sub-forms, custom primitives,
// padstack resolution and their errors.
#include <gtest/gtest.h>
#include "data_models/model_ops/geom/geom_types.hpp"

#include "cad/kicad_tobble/kicad-tobble-core/pcb/padstack_shape.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/read_pcb.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/track.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/via.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/tests/pcb/pcb_test_support.hpp"

namespace kicad::pcb_file {
namespace {

using testing::children_of;
using testing::error_text;
using testing::whole_form;

Read<TypedPad> pad_of(const std::string& source, const PcbReadLimits& limits = {}) {
  return read_pcb_pad_form(source, PcbFootprintChildEntry{whole_form(source), 7}, limits);
}

TEST(PcbPad, FieldsAndDefaults) {
  const std::string source =
      R"((pad "1" thru_hole roundrect (at 1 2 90 5) (size 1.5 1) (drill oval 1 2 (offset 0.1 -0.2))
          (layers "*.Cu" "*.Mask") (net 3 "GND") (uuid "u") (pinfunction "A") (roundrect_rratio 0.1)
          (chamfer top_left bottom_right) (clearance "0.2") (zone_connect 2)
          (remove_unused_layers) (keep_end_layers maybe) (rect_delta 0.1 0.2 0.3)))";
  auto pad = pad_of(source);
  ASSERT_TRUE(pad) << pad.error().to_string();
  EXPECT_EQ(pad->number, "1");
  EXPECT_EQ(pad->kind, "thru_hole");
  EXPECT_EQ(pad->shape, "roundrect");
  EXPECT_EQ(pad->at, (PadPlacement{1, 2, 90}));
  EXPECT_EQ(pad->size, (geom::FloatPoint2D{1.5, 1}));
  EXPECT_EQ(pad->drill, (TypedDrill{true, 1, 2, {0.1, -0.2}}));
  EXPECT_EQ(pad->plating, PadPlating::Plated);
  EXPECT_EQ(pad->layers, (std::vector<std::string>{"*.Cu", "*.Mask"}));
  EXPECT_EQ(pad->net, (PcbNetRef{3, "GND"}));
  EXPECT_EQ(pad->chamfer.size(), 2u);
  EXPECT_EQ(pad->clearance, 0.2);
  EXPECT_EQ(pad->zone_connect, 2);
  EXPECT_EQ(pad->remove_unused_layers, true);
  EXPECT_EQ(pad->keep_end_layers, false);
  EXPECT_EQ(pad->rect_delta, (geom::FloatPoint2D{0.1, 0.2}));
  EXPECT_EQ(pad->footprint_index, 7u);
  EXPECT_FALSE(pad->solder_mask_margin);

  auto bare = pad_of("(pad \"\" smd rect (rect_delta 0.1) (clearance abc))");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->at, (PadPlacement{0, 0, 0}));
  EXPECT_EQ(bare->size, (geom::FloatPoint2D{0, 0}));
  EXPECT_FALSE(bare->rect_delta);
  EXPECT_FALSE(bare->clearance);
  EXPECT_EQ(bare->plating, PadPlating::NoDrill);
  EXPECT_FALSE(bare->has_layers);
  EXPECT_FALSE(bare->remove_unused_layers);
}

TEST(PcbPad, PlatingFromKindAndDrill) {
  const std::vector<std::pair<std::string, PadPlating>> cases = {
      {"(pad 1 thru_hole circle (drill 1))", PadPlating::Plated},
      {"(pad 1 np_thru_hole circle (drill 1))", PadPlating::NonPlated},
      {"(pad 1 \"np_thru_hole\" circle (drill 1))", PadPlating::NonPlated},
      {"(pad 1 smd rect)", PadPlating::NoDrill},
      {"(pad 1 thru_hole circle (drill))", PadPlating::NoDrill},
      {"(pad 1 thru_hole oval (drill oval))", PadPlating::NoDrill},
  };
  for (const auto& [source, plating] : cases) {
    SCOPED_TRACE(source);
    auto pad = pad_of(source);
    ASSERT_TRUE(pad);
    EXPECT_EQ(pad->plating, plating);
  }
}

TEST(PcbPad, Errors) {
  PcbReadLimits limits;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"(pad 1)", "Expected pad kind"},
      {"(pad 1 smd)", "Expected pad shape"},
      {"(pad 1 smd rect (at 1 2 unlocked))", "Expected numeric value"},
      {"(pad 1 smd rect (at 1))", "Expected second numeric value"},
      {"(pad 1 smd rect (solder_mask_margin \"0.2\"))", "Expected numeric value"},
      {"(pad 1 smd rect (drill 1 2 3 4))", "PCB typed read exceeds configured limits"},
      {"(pad 1 smd rect (zone_connect 1.5))", "Expected integer value"},
  };
  for (const auto& [source, error] : cases) {
    SCOPED_TRACE(source);
    EXPECT_EQ(error_text(pad_of(source)), error);
  }
  std::string corners = "(pad 1 smd rect (chamfer";
  for (int i = 0; i < 65; ++i) corners += " top_left";
  corners += "))";
  EXPECT_EQ(error_text(pad_of(corners)), "PCB typed read exceeds configured limits");
  auto located = pad_of("(pad 1)");
  EXPECT_EQ(located.error().location->offset, 7u);
}

TEST(PcbPadSubForms, SecondaryDrillsMachiningAndConnections) {
  const std::string source =
      "(pad 1 thru_hole circle (backdrill (size 0.3) (layers F.Cu)) (tertiary_drill (layers a)) "
      "(front_post_machining countersink (size 1) (angle 90)) (back_post_machining (size 1)) "
      "(zone_layer_connections))";
  auto pad = pad_of(source);
  ASSERT_TRUE(pad) << pad.error().to_string();
  ASSERT_TRUE(pad->backdrill);
  EXPECT_EQ(pad->backdrill->size, 0.3);
  EXPECT_EQ(pad->backdrill->start_layer, "");
  EXPECT_FALSE(pad->tertiary_drill);
  ASSERT_TRUE(pad->front_post_machining);
  EXPECT_EQ(pad->front_post_machining->kind, "countersink");
  EXPECT_EQ(pad->front_post_machining->angle, 90);
  EXPECT_FALSE(pad->front_post_machining->depth);
  EXPECT_FALSE(pad->back_post_machining);
  ASSERT_TRUE(pad->zone_layer_connections);
  EXPECT_TRUE(pad->zone_layer_connections->layers.empty());
}

TEST(PcbPadSubForms, Teardrops) {
  struct Case {
    std::string teardrops;
    std::string error;
  };
  auto read = [](const std::string& teardrops) {
    return pad_of("(pad 1 smd rect " + teardrops + ")");
  };
  auto both = read("(teardrops (enabled yes) enabled no)");
  ASSERT_TRUE(both) << both.error().to_string();
  EXPECT_EQ(both->teardrops->enabled, true);
  auto atoms = read("(teardrops best_length_ratio 0.5) max_length 1) enabled yes odd)");
  ASSERT_TRUE(atoms);
  EXPECT_EQ(atoms->teardrops->best_length_ratio, 0.5);
  EXPECT_EQ(atoms->teardrops->max_length, 1);
  EXPECT_EQ(atoms->teardrops->enabled, true);
  EXPECT_FALSE(atoms->teardrops->max_width);
  auto empty_child = read("(teardrops (enabled) enabled yes (max_width) max_width 2) )");
  ASSERT_TRUE(empty_child);
  EXPECT_FALSE(empty_child->teardrops->enabled);
  EXPECT_EQ(empty_child->teardrops->max_width, 2);
  auto stray = read("(teardrops best_length_ratio 0.5) max_length 1) (curved_edges TRUE))");
  ASSERT_TRUE(stray) << stray.error().to_string();
  EXPECT_EQ(stray->teardrops->max_length, 1);
  EXPECT_EQ(stray->teardrops->curved_edges, true);
  EXPECT_EQ(error_text(read("(teardrops (enabled 1))")), "Expected yes/no for teardrops field");
  EXPECT_EQ(error_text(read("(teardrops max_length abc) )")), "Expected numeric value");
}

TEST(PcbPadCustom, OptionsPrimitivesAndBudgets) {
  const std::string source = R"((pad 1 smd custom (options (clearance outline) (anchor ""))
      (primitives
        (gr_poly (pts (xy 0 0) (xy 1 0) (xy 1 1) (xy 0 1)) (width 0.1) (fill yes))
        (gr_line (start 0 0) (end 1 1) (stroke (width 0.1) (type solid)) (width 0.2))
        (gr_circle (start 0 0) (end 1 1) (width 0.2) (stroke (width 0.1)))
        (gr_rect (start 0 0) (end 1 1) (radius 0.2))
        (gr_arc (start 0 0) (end 1 1))
        (gr_curve (pts (xy 0 0) (xy 1 0) (xy 1 1) (xy 0 1) (xy 0 2)))
        (gr_poly (pts (xy 0 0) (xy 1 0) (xy 1 1) (xy 1)))
        (gr_bbox (start 0 0) (end 1 1) (fill)))))";
  auto pad = pad_of(source);
  ASSERT_TRUE(pad) << pad.error().to_string();
  ASSERT_TRUE(pad->custom.options);
  EXPECT_EQ(pad->custom.options->clearance, "outline");
  EXPECT_FALSE(pad->custom.options->anchor);
  const auto& p = pad->custom.primitives;
  ASSERT_EQ(p.size(), 8u);
  EXPECT_EQ(std::get<primitive::Polygon>(p[0].geometry.geometry).elements.size(), 4u);
  EXPECT_EQ(p[0].fill, "yes");
  EXPECT_EQ(p[1].width, 0.2);
  EXPECT_TRUE(std::holds_alternative<primitive::Line>(p[1].geometry.geometry));
  EXPECT_EQ(p[2].width, 0.1);
  EXPECT_TRUE(std::holds_alternative<primitive::Unsupported>(p[2].geometry.geometry));
  EXPECT_EQ(std::get<primitive::Rect>(p[3].geometry.geometry).radius, 0.2);
  EXPECT_TRUE(std::holds_alternative<primitive::Unsupported>(p[4].geometry.geometry));
  EXPECT_TRUE(std::holds_alternative<primitive::Unsupported>(p[5].geometry.geometry));
  EXPECT_TRUE(std::holds_alternative<primitive::Unsupported>(p[6].geometry.geometry));
  EXPECT_EQ(p[6].geometry.points.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<primitive::BBox>(p[7].geometry.geometry));
  EXPECT_FALSE(p[7].fill);

  const std::string shared =
      "(pad 1 smd custom (primitives (gr_line (start 0 0) (end 1 1)) (gr_line (start 0 0) (end 1 "
      "1)))"
      " (padstack (mode custom) (layer B.Cu (primitives (gr_line (start 0 0) (end 1 1))%s))))";
  PcbReadLimits limits;
  limits.max_pad_primitives = 3;
  std::string fits = shared;
  fits.replace(fits.find("%s"), 2, "");
  EXPECT_TRUE(pad_of(fits, limits));
  std::string over = shared;
  over.replace(over.find("%s"), 2, " (gr_line (start 0 0) (end 1 1))");
  EXPECT_EQ(error_text(pad_of(over, limits)), "Projection selection exceeds max_selected_forms");

  limits = {};
  limits.max_primitive_points = 5;
  EXPECT_EQ(error_text(pad_of(over, limits)), "PCB typed read exceeds configured limits");
}

TEST(PcbPadstack, ReadAndResolve) {
  auto pad = pad_of(R"((pad 1 thru_hole circle (size 1 1) (thermal_bridge_angle 30)
      (padstack (mode front_inner_back)
        (layer "B.Cu" (shape rect) (size 2 2) (thermal_bridge_angle 30))
        (layer "Inner" (size 3 3)))))");
  ASSERT_TRUE(pad) << pad.error().to_string();
  ASSERT_TRUE(pad->custom.padstack);
  EXPECT_EQ(pad->custom.padstack->rows.size(), 2u);
  auto back = resolve_padstack_layer_shape(*pad, "B.Cu");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->size, (geom::FloatPoint2D{2, 2}));
  EXPECT_EQ(back->thermal_spoke_angle, 90);
  EXPECT_EQ(back->anchor, "rect");
  auto inner = resolve_padstack_layer_shape(*pad, "In3.Cu");
  EXPECT_EQ(inner->size, (geom::FloatPoint2D{3, 3}));
  EXPECT_EQ(inner->shape, "circle");
  EXPECT_EQ(inner->thermal_spoke_angle, 45);
  EXPECT_EQ(inner->roundrect_rratio, 0);
  auto front = resolve_padstack_layer_shape(*pad, "F.Cu");
  EXPECT_EQ(front->size, (geom::FloatPoint2D{1, 1}));
  EXPECT_EQ(front->thermal_spoke_angle, 30);
  EXPECT_EQ(front->roundrect_rratio, 0.25);
  EXPECT_EQ(front->chamfer_ratio, 0.2);
  EXPECT_EQ(front->zone_connect, -1);

  struct Case {
    std::string padstack;
    std::string layer;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"(padstack (layer B.Cu))", "F.Cu", "Padstack mode is absent"},
      {"(padstack (mode odd))", "B.Cu", "Unsupported padstack mode"},
      {"(padstack (mode custom) (layer B.Cu) (layer B.Cu))", "B.Cu",
       "Duplicate padstack rows require ordered source interpretation"},
      {"(padstack (mode custom) (layer F.Cu))", "B.Cu",
       "Explicit F.Cu padstack rows require ordered source interpretation"},
      {"(padstack (mode front_inner_back) (layer In1.Cu))", "B.Cu",
       "Unsupported padstack row selector for this mode"},
      {"(padstack (mode custom) (layer Inner))", "B.Cu",
       "Unsupported padstack row selector for this mode"},
      {"(padstack (mode custom) (layer In1.Cu))", "Inner",
       "Custom padstacks require a concrete inner layer"},
      {"", "In63.Cu", "Expected a concrete copper layer or Inner selector"},
      {"", "in1.cu", "Expected a concrete copper layer or Inner selector"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.padstack + " " + c.layer);
    auto typed = pad_of("(pad 1 smd rect " + c.padstack + ")");
    ASSERT_TRUE(typed);
    auto shape = resolve_padstack_layer_shape(*typed, c.layer);
    EXPECT_EQ(error_text(shape), c.error);
    EXPECT_FALSE(shape.error().location);
  }
  auto custom =
      pad_of("(pad 1 smd rect (size 1 1) (padstack (mode custom) (layer In1.Cu (size 4 4))))");
  EXPECT_EQ(resolve_padstack_layer_shape(*custom, "In1.Cu")->size, (geom::FloatPoint2D{4, 4}));
  EXPECT_EQ(resolve_padstack_layer_shape(*custom, "In2.Cu")->size, (geom::FloatPoint2D{1, 1}));

  std::string many = "(pad 1 smd rect (padstack (mode custom)";
  for (int i = 0; i < 257; ++i) many += " (layer B.Cu)";
  many += "))";
  PcbReadLimits wide;
  wide.max_pad_member_forms = 1000;
  EXPECT_EQ(error_text(pad_of(many, wide)), "PCB typed read exceeds configured limits");
}

TEST(PcbPadstack, CopperSelectors) {
  for (const char* name :
       {"F.Cu", "B.Cu", "Inner", "In1.Cu", "In30.Cu", "In62.Cu", "In001.Cu", "In+5.Cu"}) {
    EXPECT_TRUE(is_copper_layer_selector(name)) << name;
  }
  for (const char* name :
       {"In0.Cu", "In63.Cu", "In-1.Cu", "In.Cu", "In+.Cu", "in1.Cu", "F.Mask", "Inner1"}) {
    EXPECT_FALSE(is_copper_layer_selector(name)) << name;
  }
}

TEST(PcbVia, FieldsTreatmentsAndType) {
  const std::string source =
      "(via blind micro (at 1) (layers F.Cu In1.Cu) (free Yes) (tenting (front yes)) "
      "(covering (front maybe) (back maybe)) (plugging front back) (capping YES) (filling) "
      "(net \"GND\") (start_end_only) (padstack (mode custom) (layer B.Cu (size 0.5))))";
  auto via = read_pcb_via_form(source, whole_form(source), PcbReadLimits{});
  ASSERT_TRUE(via) << via.error().to_string();
  EXPECT_EQ(via->at, (geom::FloatPoint2D{1, 0}));
  EXPECT_EQ(via->size, 0);
  EXPECT_EQ(via->drill, 0);
  EXPECT_TRUE(via->free);
  ASSERT_TRUE(via->tenting);
  EXPECT_EQ(via->tenting->front, true);
  EXPECT_FALSE(via->tenting->back);
  EXPECT_FALSE(via->covering);
  EXPECT_FALSE(via->plugging);
  EXPECT_EQ(via->capping, true);
  EXPECT_FALSE(via->filling);
  EXPECT_EQ(via->net, (PcbNetRef{std::nullopt, "GND"}));
  EXPECT_EQ(via->via_type, "blind");
  EXPECT_EQ(via->start_end_only, true);
  ASSERT_TRUE(via->padstack);
  EXPECT_EQ(via->padstack->rows[0].size, 0.5);

  const std::string plain = "(via \"micro\" (free true))";
  auto bare = read_pcb_via_form(plain, whole_form(plain), PcbReadLimits{});
  ASSERT_TRUE(bare);
  EXPECT_FALSE(bare->via_type);
  EXPECT_FALSE(bare->free);
  EXPECT_EQ(bare->net, (PcbNetRef{0, std::nullopt}));

  std::string crowded = "(via";
  for (int i = 0; i < 33; ++i) crowded += " x";
  crowded += ")";
  auto crowded_via = read_pcb_via_form(crowded, whole_form(crowded), PcbReadLimits{});
  EXPECT_EQ(error_text(crowded_via), "PCB typed read exceeds configured limits");
  EXPECT_EQ(crowded_via.error().snippet, "max_via_atoms");
}

TEST(PcbTrack, SegmentsArcsAndLocked) {
  const std::string source =
      "(segment (start 0 0) (end 1 0) (width 0.2) (layer \"F.Cu\") (net 2) (uuid x))";
  auto segment = read_pcb_segment_form(source, whole_form(source), PcbReadLimits{});
  ASSERT_TRUE(segment) << segment.error().to_string();
  EXPECT_EQ(segment->end, (geom::FloatPoint2D{1, 0}));
  EXPECT_EQ(segment->layer, "F.Cu");
  EXPECT_FALSE(segment->layers);
  EXPECT_FALSE(segment->locked);
  EXPECT_EQ(segment->net, (PcbNetRef{2, std::nullopt}));

  struct Case {
    std::string source;
    std::optional<bool> locked;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"(segment locked (start 0 0) (end 1 0))", true, ""},
      {"(segment (start 0 0) (end 1 0) locked)", std::nullopt,
       "Routing bare locked must precede a declaration"},
      {"(segment locked (start 0 0) (end 1 0) (locked no))", false, ""},
      {"(segment (locked no) locked (start 0 0) (end 1 0))", true, ""},
      {"(segment (start 0 0) (end 1 0) (locked Yes))", std::nullopt,
       "Routing locked requires yes/no/true/false"},
      {"(segment (start 0 0) (end 1 0) (locked \"yes\"))", std::nullopt,
       "Routing locked requires an empty form or one boolean token"},
      {"(segment (start 0 0) (end 1 0) (locked))", true, ""},
      {"(segment (start 0 0) (end 1 0) (layers))", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    auto read = read_pcb_segment_form(c.source, whole_form(c.source), PcbReadLimits{});
    if (c.locked) {
      ASSERT_TRUE(read) << read.error().to_string();
      EXPECT_EQ(read->locked, *c.locked);
    } else {
      EXPECT_EQ(error_text(read), c.error);
    }
  }
  const std::string no_mid = "(arc (start 0 0) (end 1 0))";
  EXPECT_EQ(error_text(read_pcb_arc_track_form(no_mid, whole_form(no_mid), PcbReadLimits{})),
            "Expected coordinate form");
  const std::string arc = "(arc (start 0 0) (mid 1 1) (end 2 0) (layers))";
  auto typed = read_pcb_arc_track_form(arc, whole_form(arc), PcbReadLimits{});
  ASSERT_TRUE(typed);
  EXPECT_EQ(typed->mid, (geom::FloatPoint2D{1, 1}));
  EXPECT_TRUE(typed->layers && typed->layers->empty());
}

TEST(PcbLayers, Rows) {
  const std::string source =
      "(layers (31 \"B.Cu\" signal) (44 \"Edge.Cuts\" user \"Board outline\") (+3 a b) (F.Cu a b) "
      "(0 \"F.Cu\"))";
  const auto rows = children_of(source, whole_form(source));
  auto back = read_pcb_layers_table(source, rows[0]);
  EXPECT_EQ(back->ordinal, 31);
  EXPECT_EQ(back->name, "B.Cu");
  EXPECT_FALSE(back->user_name);
  EXPECT_EQ(read_pcb_layers_table(source, rows[1])->user_name, "Board outline");
  EXPECT_EQ(read_pcb_layers_table(source, rows[2])->ordinal, 3);
  EXPECT_EQ(error_text(read_pcb_layers_table(source, rows[3])), "Expected layer ordinal");
  EXPECT_EQ(error_text(read_pcb_layers_table(source, rows[4])), "Expected layer kind");
}

}  // namespace
}  // namespace kicad::pcb_file
