// The board plotter entry over small hand-made boards and every fixture board.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/read_pcb.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/track.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/board_graphics.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/copper_connectivity.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/plotter_entry.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/plotter_read_limits.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/tests/pcb/fixture_boards.hpp"

namespace kicad {
namespace {

namespace fs = std::filesystem;

// The document borrows `source`, which must outlive it.
TypedPcbDocument read_board(const std::string& source, PcbSourceFamilies families = family::kAll) {
  auto doc = read_kicad_pcb(source, PcbReadLimits{}, families);
  EXPECT_TRUE(doc) << (doc ? "" : doc.error().to_string());
  return std::move(*doc);
}

const std::string kLayers = R"((layers (0 "F.Cu" signal) (1 "In1.Cu" signal) (2 "In2.Cu" signal)
 (31 "B.Cu" signal) (37 "F.SilkS" user) (39 "F.Mask" user) (44 "Edge.Cuts" user)))";

std::string board(const std::string& body) {
  return "(kicad_pcb (version 20240108) (generator pcbnew) " + kLayers +
         " (setup (pad_to_mask_clearance 0.05)) (net 0 \"\") (net 1 \"GND\") (net 2 \"VCC\") " +
         body + ")";
}

// A removable through-hole pad at (10, 10) with a track on In1.Cu reaching its drill.
const std::string kRemovable = board(R"(
 (footprint "lib:TH" (layer "F.Cu") (at 10 10)
  (pad "1" thru_hole circle (at 0 0) (size 2 2) (drill 1) (layers "*.Cu" "F.Mask")
   (remove_unused_layers yes) (keep_end_layers yes) (net 1 "GND") (uuid "pad-1"))
  (pad "2" smd rect (at 3 0) (size 1 1) (layers "F.Cu" "F.Mask") (net 1 "GND") (uuid "pad-2"))
  (pad "3" np_thru_hole circle (at 6 0) (size 1 1) (drill 1.2) (layers "*.Cu") (uuid "pad-3")))
 (segment (start 10 10) (end 20 10) (width 0.2) (layer "In1.Cu") (net 1))
 (segment (start 10 10) (end 20 10) (width 0.2) (layer "In2.Cu") (net 2))
 (via (at 30 30) (size 0.6) (drill 0.3) (layers "B.Cu" "F.Cu") (start_end_only yes) (net 2) (uuid "via-1"))
 (via (at 40 30) (size 0.6) (drill 0.3) (layers "F.Cu" "B.Cu") (keep_end_layers no) (net 2) (uuid "via-2"))
 (via (at 50 30) (size 0.6) (drill 0.3) (layers "F.Cu" "B.Cu") (net 2))
)");

TEST(BoardPlotter, PadAndViaLayerSets) {
  const auto doc = read_board(kRemovable);
  auto ir = build_board_plotter_ir(doc, BoardPlotterLimits{});
  ASSERT_TRUE(ir) << ir.error().to_string();
  ASSERT_EQ(ir->pad_layer_sets.size(), 2u);  // the SMD pad keeps all its layers: no record
  const auto& th = ir->pad_layer_sets[0];
  EXPECT_EQ(th.pad_uuid, "pad-1");
  ASSERT_TRUE(th.layers);
  EXPECT_EQ(*th.layers, (std::vector<std::string>{"F.Cu", "In1.Cu", "B.Cu"}));
  EXPECT_FALSE(th.covered_by_hole);
  const auto& npth = ir->pad_layer_sets[1];
  EXPECT_EQ(npth.pad_uuid, "pad-3");
  EXPECT_TRUE(npth.covered_by_hole);
  EXPECT_FALSE(npth.layers);

  ASSERT_EQ(ir->via_layer_sets.size(), 2u);
  EXPECT_EQ(ir->via_layer_sets[0].layers, (std::vector<std::string>{"F.Cu", "B.Cu"}));
  EXPECT_EQ(ir->via_layer_sets[1].via_uuid, "via-2");
  EXPECT_EQ(ir->via_layer_sets[1].layers,
            (std::vector<std::string>{"F.Cu", "In1.Cu", "In2.Cu", "B.Cu"}));
  EXPECT_TRUE(ir_matches_source(*ir, doc.source));
  EXPECT_FALSE(ir_matches_source(*ir, std::string(doc.source) + " "));
}

TEST(BoardPlotter, EntryPreconditionsAndLimits) {
  const auto doc = read_board(kRemovable);
  auto missing = read_board(kRemovable, family::kAll & ~family::bit(family::kFootprintTexts));
  missing.selection &= ~family::bit(family::kFootprintTexts);
  auto families = build_board_plotter_ir(missing, BoardPlotterLimits{});
  ASSERT_FALSE(families);
  EXPECT_EQ(families.error().message, "Import facts require their selected source families");
  EXPECT_FALSE(families.error().location);

  BoardPlotterLimits limits;
  limits.max_source_bytes = doc.source.size();
  EXPECT_TRUE(build_board_plotter_ir(doc, limits));
  limits.max_source_bytes = doc.source.size() - 1;
  EXPECT_EQ(build_board_plotter_ir(doc, limits).error().message,
            "Board plotter operation exceeds configured limits");

  limits = {};
  limits.max_items = 2;  // three pads
  EXPECT_EQ(build_board_plotter_ir(doc, limits).error().message,
            "Board plotter operation exceeds configured limits");

  limits = {};
  limits.max_operations = 1;  // the through-hole pad alone needs a shape and a hole
  EXPECT_EQ(build_board_plotter_ir(doc, limits).error().message,
            "Footprint plotter operation exceeds configured limits");
  limits.max_operations = 3;  // two pad records and two via records, one operation each
  EXPECT_EQ(build_board_plotter_ir(doc, limits).error().message,
            "Board plotter operation exceeds configured limits");
  limits.max_operations = 4;
  EXPECT_TRUE(build_board_plotter_ir(doc, limits));

  limits = {};
  limits.max_metadata_bytes = 5 + 4 + 6 + 4;  // pad-1 F.Cu In1.Cu B.Cu
  auto metadata = build_board_plotter_ir(doc, limits);
  ASSERT_FALSE(metadata);
  EXPECT_EQ(metadata.error().message, "Board footprint metadata exceeds max_metadata_bytes");

  const std::string far_source = "(kicad_pcb (version 9007199254740992) " + kLayers + ")";
  const auto far = read_board(far_source);
  EXPECT_EQ(build_board_plotter_ir(far, BoardPlotterLimits{}).error().message,
            "Document version exceeds JavaScript safe-integer range");
  const std::string empty_source = "(kicad_pcb " + kLayers + ")";
  const auto empty = read_board(empty_source);
  auto nothing = build_board_plotter_ir(empty, BoardPlotterLimits{});
  ASSERT_TRUE(nothing);
  EXPECT_TRUE(nothing->pad_layer_sets.empty() && nothing->via_layer_sets.empty() &&
              nothing->board_graphics.empty() && nothing->footprints.empty() &&
              nothing->board_texts.empty() && nothing->issues.empty());
}

TEST(BoardPlotter, DecodedInputPointsBeforePolygons) {
  // Each pad is within the per-pad read limits; the sums over all pads are what is checked.
  const std::string source = board(R"(
 (footprint "lib:C" (at 0 0)
  (pad "1" smd custom (at 0 0) (size 1 1) (layers "F.Cu")
   (primitives (gr_poly (pts (xy 0 0) (xy 1 0) (xy 1 1)))))
  (pad "2" smd custom (at 0 0) (size 1 1) (layers "F.Cu")
   (primitives (gr_poly (pts (xy 0 0) (xy 1 0) (xy 1 1)))))
  (pad "3" smd custom (at 0 0) (size 1 1) (layers "F.Cu")
   (primitives (gr_polyx (pts (xy 0 0))))))
)");
  const auto doc = read_board(source);
  BoardPlotterLimits limits;
  limits.max_input_points = 5;
  limits.max_input_polygons = 1;
  auto over = build_board_plotter_ir(doc, limits);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message, "Board plotter decoded points exceed max_input_points");
  limits.max_input_points = 7;
  EXPECT_EQ(build_board_plotter_ir(doc, limits).error().message,
            "Board plotter decoded polygons exceed max_input_polygons");
  limits.max_input_polygons = 2;  // the gr_polyx primitive is not a polygon
  EXPECT_TRUE(build_board_plotter_ir(doc, limits));
}

TEST(BoardPlotter, PatternedBoardLinesAndArcs) {
  const std::string source = board(R"(
 (gr_arc (start 0 0) (mid 1 1) (end 2 0) (stroke (width 0.1) (type dot)) (layer "F.SilkS"))
 (gr_line (start 0 0) (end 2 0) (stroke (width 0.1) (type dash)) (uuid "l1"))
 (gr_line (start 0 0) (end 2 0) (stroke (width 0.1) (type solid)) (layer "F.SilkS"))
 (gr_line (start 0 0) (end 2 0) (stroke (width 0.1) (type default)) (layer "F.SilkS"))
 (gr_line (start 0 0) (end 2 0) (stroke (width 0.1)) (layer "F.SilkS"))
 (gr_rect (start 0 0) (end 2 2) (stroke (width 0.1) (type dash)) (layer "F.SilkS"))
 (gr_line (start 5 5) (end 5 5) (stroke (width 0.1) (type dash_dot)) (layer "F.SilkS"))
)");
  const auto doc = read_board(source);
  auto ir = build_board_plotter_ir(doc, BoardPlotterLimits{});
  ASSERT_TRUE(ir) << ir.error().to_string();
  ASSERT_EQ(ir->board_graphics.size(), 3u);
  const auto& dashed = ir->board_graphics[0];
  EXPECT_EQ(dashed.kind, 0);
  EXPECT_EQ(dashed.uuid, "l1");
  EXPECT_EQ(dashed.layer, "Edge.Cuts");
  ASSERT_EQ(dashed.operations.size(), 2u);
  const auto& first = std::get<plot_op::Segment>(dashed.operations[0]);
  EXPECT_EQ(first.x1, 1'100'000);
  EXPECT_EQ(first.width, 100'000);
  EXPECT_TRUE(first.layers.empty());
  const auto& point = ir->board_graphics[1];  // zero length: one whole segment
  ASSERT_EQ(point.operations.size(), 1u);
  EXPECT_EQ(std::get<plot_op::Segment>(point.operations[0]).x0, 5'000'000);
  const auto& arc = ir->board_graphics[2];
  EXPECT_EQ(arc.kind, 1);
  EXPECT_GT(arc.operations.size(), 1u);
}

TEST(BoardGraphics, StrokeReading) {
  BoardPlotterLimits limits;
  struct Case {
    std::string form;
    std::int64_t width;
    PlotStrokeType type;
    std::string_view error;
  };
  const Case cases[] = {
      {"(gr_line (width 0.15))", 150'000, PlotStrokeType::Default, ""},
      {"(gr_line (stroke (width 0.2) (type dash_dot_dot)))", 200'000, PlotStrokeType::DashDotDot,
       ""},
      {"(gr_line (stroke (width 0.2) (type)))", 200'000, PlotStrokeType::Default, ""},
      {"(gr_line (stroke (type dot)))", 0, PlotStrokeType::Dot, ""},
      {"(gr_line (stroke (width -1) (type dot)))", 0, PlotStrokeType::Dot, ""},
      {"(gr_line (stroke (width 0.2) (type wavy)))",
       0,
       {},
       "Unsupported board graphic stroke type"},
      {"(gr_line (stroke (width \"0.2\")))", 0, {}, "Expected numeric coordinate"},
      {"(gr_line (stroke (width)))", 0, {}, "Expected numeric coordinate"},
  };
  for (const auto& c : cases) {
    auto stroke = read_board_graphic_stroke(c.form, 0, c.form.size(), limits);
    if (c.error.empty()) {
      ASSERT_TRUE(stroke) << c.form;
      EXPECT_EQ(stroke->first, c.width) << c.form;
      EXPECT_EQ(stroke->second, c.type) << c.form;
    } else {
      ASSERT_FALSE(stroke) << c.form;
      EXPECT_EQ(stroke.error().message, c.error);
    }
  }
  EXPECT_EQ(read_board_graphic_stroke("(a)", 0, 4, limits).error().message,
            "Board graphic span is out of range");
}

TEST(CopperConnectivity, ShapesTouchRules) {
  using copper::Capsule;
  using copper::Disc;
  using copper::Polygon;
  auto touch = [](CopperShape a, CopperShape b) { return copper_shapes_touch({a}, {b}); };
  EXPECT_TRUE(touch(Disc{1, {0, 0}}, Disc{1, {2, 0}}));
  EXPECT_FALSE(touch(Disc{1, {0, 0}}, Disc{1, {2.1, 0}}));
  EXPECT_TRUE(touch(Capsule{0, {-1, -1}, {1, 1}}, Capsule{0, {-1, 1}, {1, -1}}));
  EXPECT_TRUE(touch(Disc{1, {0, 1}}, Polygon{{{-1, 0}, {1, 0}}}));  // two-point polygon edge
  EXPECT_FALSE(touch(Disc{0.5, {0, 1}}, Polygon{{{-1, 0}, {1, 0}}}));
  EXPECT_FALSE(touch(Disc{0.5, {0, 0.9}}, Polygon{{{-1, 0}, {1, 0}}}));
  EXPECT_TRUE(touch(Disc{0.01, {0.5, 0.5}}, Polygon{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}));
  EXPECT_TRUE(touch(Polygon{{{0.2, 0.2}, {0.3, 0.2}, {0.3, 0.3}}},
                    Polygon{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}));
  // On one line, 1.7 apart: rounding makes each segment's ends look strictly on opposite
  // sides of the other's line, yet they do not cross.
  EXPECT_FALSE(touch(Capsule{0.1,
                             {0.42999999999999999, 0.42999999999999999},
                             {1.1060000000000001, 0.94700000000000006}},
                     Capsule{0.1,
                             {2.4580000000000002, 1.9810000000000001},
                             {3.1340000000000003, 2.4980000000000002}}));
}

TEST(CopperConnectivity, LayerResolutionAndArcFlattening) {
  const std::vector<std::string> copper = {"F.Cu", "In1.Cu", "In2.Cu", "B.Cu"};
  EXPECT_EQ(resolve_pad_copper_layers({"*.Cu", "F.Mask"}, copper), copper);
  EXPECT_EQ(resolve_pad_copper_layers({"B.Cu", "F.Cu"}, copper),
            (std::vector<std::string>{"F.Cu", "B.Cu"}));
  EXPECT_TRUE(resolve_pad_copper_layers({"F&B.Cu"}, copper).empty());
  EXPECT_EQ(resolve_via_layer_span({"B.Cu", "F.Cu"}, copper), copper);
  EXPECT_EQ(resolve_via_layer_span({"In2.Cu", "X.Cu"}, copper),
            (std::vector<std::string>{"In2.Cu"}));

  auto collinear = flatten_track_arc({0, 0}, {1, 1}, {2, 2}, 0.1);
  ASSERT_EQ(collinear.size(), 1u);
  EXPECT_EQ(std::get<copper::Capsule>(collinear[0]).half_width, 0.1);
  // Radius 1 around the origin, 91 degrees counter-clockwise in the numeric frame.
  const double a = 91.0 * std::numbers::pi / 180.0;
  auto arc = flatten_track_arc({1, 0}, {std::cos(a / 2), std::sin(a / 2)},
                               {std::cos(a), std::sin(a)}, 0.1);
  ASSERT_EQ(arc.size(), 37u);
  EXPECT_NEAR(std::get<copper::Capsule>(arc[0]).half_width, 0.1 + (1 - std::cos(a / 37 / 2)),
              1e-12);
  auto clockwise = flatten_track_arc({1, 0}, {std::cos(a / 2), -std::sin(a / 2)},
                                     {std::cos(a), -std::sin(a)}, 0.1);
  EXPECT_LT(std::get<copper::Capsule>(clockwise[0]).end.y, 0);
}

TEST(CopperConnectivity, PadKeptLayersOrder) {
  const std::string source = board(R"(
 (footprint "lib:A" (at 0 0)
  (pad "1" smd rect (at 0 0) (size 1 1) (layers "F.Mask" "B.Cu" "F.Cu") (net 1))
  (pad "2" thru_hole circle (at 5 0) (size 1 1) (drill 0.5) (layers "*.Cu" "F.Mask")
   (remove_unused_layers yes) (zone_layer_connections "In2.Cu") (net 1))
  (pad "3" thru_hole circle (at 5.5 0) (size 1 1) (drill 0.5) (layers "*.Cu")
   (remove_unused_layers yes) (net 1)))
)");
  const auto doc = read_board(source);
  auto index = build_copper_connectivity_index(doc);
  ASSERT_TRUE(index) << index.error().to_string();
  std::vector<std::string> kept[3];
  for (std::size_t i = 0; i < 3; ++i) {
    auto pad = pcb_file::read_pcb_pad_form_with_net(doc, doc.pads[i]);
    ASSERT_TRUE(pad);
    kept[i] = pad_kept_layers(*index, *pad);
  }
  EXPECT_EQ(kept[0], (std::vector<std::string>{"F.Mask", "F.Cu", "B.Cu"}));
  // Pads of one footprint never connect each other; the zone layer stays.
  EXPECT_EQ(kept[1], (std::vector<std::string>{"In2.Cu", "F.Mask"}));
  EXPECT_TRUE(kept[2].empty());
}

TEST(PlotterReadLimits, PositionsFollowThePlotterLimits) {
  BoardPlotterLimits limits;
  limits.max_nodes = 100;
  auto derived = derive_plotter_read_limits(limits);
  EXPECT_EQ(derived.max_footprint_list_atoms, 100u);
  EXPECT_EQ(derived.max_pad_atoms, 100u);
  limits.max_nodes = 1'000'000;
  derived = derive_plotter_read_limits(limits);
  EXPECT_EQ(derived.max_footprint_list_atoms, 256u);
  EXPECT_EQ(derived.max_source_bytes, limits.max_source_bytes);
  EXPECT_EQ(derived.extra_limit_1, 536'870'912u);
  limits.max_input_points = 7;
  limits.max_input_polygons = 3;
  derived = derive_plotter_read_limits(limits);
  EXPECT_EQ(derived.max_text_box_points, 7u);
  EXPECT_EQ(derived.max_primitive_point_forms, 7u);
  EXPECT_EQ(derived.max_primitive_points, 7u);
  EXPECT_EQ(derived.max_zone_points, 7u);
  EXPECT_EQ(derived.max_graphic_points, 7u);
  EXPECT_EQ(derived.max_pad_primitives, 3u);
  EXPECT_EQ(derived.max_zone_polygons, 3u);
  EXPECT_EQ(derived.max_pads, limits.max_items);
  EXPECT_EQ(derived.extra_limit_7, limits.max_nodes);
}

TEST(BoardPlotter, EveryFixtureBoardPlotsWithMatchingCounts) {
  std::size_t boards = 0;
  for (const auto& board : pcb_file::testing::fixture_boards()) {
    SCOPED_TRACE(board.path.string());
    ++boards;
    const std::string& source = board.source;
    const auto doc = read_board(source);
    auto ir = build_board_plotter_ir(doc, BoardPlotterLimits{});
    ASSERT_TRUE(ir) << ir.error().to_string();
    std::size_t expected_pads = 0;
    for (const auto& pad_entry : doc.pads) {
      auto pad = pcb_file::read_pcb_pad_form_with_net(doc, pad_entry);
      ASSERT_TRUE(pad);
      if ((pad->remove_unused_layers && *pad->remove_unused_layers) ||
          pad->kind == "np_thru_hole") {
        ++expected_pads;
      }
    }
    EXPECT_EQ(ir->pad_layer_sets.size(), expected_pads);
    std::size_t expected_vias = 0;
    for (const auto& form : doc.vias) {
      auto via = pcb_file::read_pcb_via_form_with_net(doc, form);
      ASSERT_TRUE(via);
      if ((via->remove_unused_layers && *via->remove_unused_layers) ||
          (via->start_end_only && *via->start_end_only) || via->keep_end_layers ||
          via->zone_layer_connections) {
        ++expected_vias;
      }
    }
    EXPECT_EQ(ir->via_layer_sets.size(), expected_vias);
    std::size_t texts = 0;
    std::size_t patterned = 0;
    for (const auto& form : doc.graphics) {
      auto record = pcb_file::read_pcb_graphic_form(doc.source, form, doc.limits);
      ASSERT_TRUE(record);
      if (record->kind == pcb_file::GraphicKind::Text) ++texts;
      if (record->kind != pcb_file::GraphicKind::Text && board_graphic_is_plotted(*record))
        ++patterned;
    }
    EXPECT_EQ(ir->board_texts.size(), texts);
    EXPECT_EQ(ir->footprints.size(), doc.footprints.size());
    // Every drawn footprint text sits on the layer its form names.
    std::size_t drawn = 0;
    for (const auto& item : ir->footprints) {
      for (const auto& text : std::get<FootprintPlotEntry>(item.value).items) {
        ++drawn;
        EXPECT_TRUE(text.meta.layer.has_value());
        EXPECT_FALSE(text.text.text.empty());
      }
    }
    if (!doc.footprints.empty()) {
      EXPECT_GT(drawn, 0u);
    }
    EXPECT_EQ(ir->board_graphics.size(), patterned);
    // Per layer: a pad keeps only copper layers it spans on this board.
    std::vector<std::string> board_copper;
    for (const auto& row : doc.layer_rows) {
      auto layer = pcb_file::read_pcb_layers_table(doc.source, row);
      ASSERT_TRUE(layer);
      if (layer->name.size() > 2 && layer->name.ends_with(".Cu"))
        board_copper.push_back(layer->name);
    }
    std::size_t pad_index = 0;
    for (const auto& set : ir->pad_layer_sets) {
      while (pad_index < doc.pads.size() &&
             doc.pads[pad_index].form.span.start != set.source_span_start) {
        ++pad_index;
      }
      ASSERT_LT(pad_index, doc.pads.size());
      if (!set.layers) continue;
      auto pad = pcb_file::read_pcb_pad_form_with_net(doc, doc.pads[pad_index]);
      ASSERT_TRUE(pad);
      const auto spanned = resolve_pad_copper_layers(pad->layers, board_copper);
      for (const auto& layer : *set.layers) {
        EXPECT_NE(std::find(spanned.begin(), spanned.end(), layer), spanned.end()) << layer;
      }
    }
  }
  EXPECT_GE(boards, 6u);
}

}  // namespace
}  // namespace kicad
