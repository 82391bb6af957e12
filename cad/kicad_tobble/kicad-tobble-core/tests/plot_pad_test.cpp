#include <gtest/gtest.h>
#include "data_models/model_ops/geom/geom_types.hpp"

#include "cad/kicad_tobble/kicad-tobble-core/src/plotter_ir/footprint_child_form.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/plotter_ir/pad_plot.hpp"

namespace kicad {
namespace {

constexpr FootprintPlotLimits kLimits{10, 1000, 128, 100000};

PlotResult<PadPlotOps> plot(std::string_view pad, double margin = 0, double rotation = 0,
                            FootprintPlotLimits limits = kLimits) {
  // The pad sits after a prefix so that spans are not trivially from 0.
  static std::string source;
  source = "xx " + std::string(pad);
  return plot_footprint_pad(source, 3, source.size(), margin, rotation, limits);
}

template <class T>
const T& only_shape(const PadPlotOps& ops) {
  EXPECT_EQ(ops.shapes.size(), 1u);
  return std::get<T>(ops.shapes.at(0));
}

TEST(PadPlot, PlacementSizeAndMaskMargin) {
  auto bare = plot("(pad 1 smd rect (layers F.Cu F.Mask F.Cu))", -1);
  ASSERT_TRUE(bare);
  const auto& rect = only_shape<plot_op::RectPad>(*bare);
  EXPECT_EQ(rect.pad.x, 0);
  EXPECT_EQ(rect.size_x, 0);
  EXPECT_EQ(rect.pad.solder_mask_margin, 0);  // clamped by the zero size
  EXPECT_EQ(rect.pad.layers, (std::vector<std::string>{"F.Cu", "F.Mask", "F.Cu"}));
  EXPECT_TRUE(bare->holes.empty());

  auto clamped = plot("(pad 1 smd oval (at 1 2 30) (size 1 3) (solder_mask_margin -1))", 0, 15);
  ASSERT_TRUE(clamped);
  const auto& oval = only_shape<plot_op::OvalPad>(*clamped);
  EXPECT_EQ(oval.pad.solder_mask_margin, -500'000);
  EXPECT_EQ(oval.pad.x, 1'000'000);
  EXPECT_EQ(oval.pad.y, 2'000'000);
  EXPECT_EQ(oval.angle, 45.0);

  auto tiny = plot("(pad 1 smd rect (size 0.0000005 0.0000025))");
  EXPECT_EQ(only_shape<plot_op::RectPad>(*tiny).size_x, 0);
  EXPECT_EQ(only_shape<plot_op::RectPad>(*tiny).size_y, 2);
}

TEST(PadPlot, HolesAndDrillOffsets) {
  auto plated = plot("(pad 1 thru_hole circle (at 1 2) (size 1.6 1.6) (drill 0.8) (layers *.Cu))");
  ASSERT_TRUE(plated);
  EXPECT_EQ(only_shape<plot_op::CirclePad>(*plated).diameter, 1'600'000);
  const auto& hole = std::get<plot_op::Circle>(plated->holes.at(0));
  EXPECT_EQ(hole.hole_kind, "pad_drill");
  EXPECT_EQ(hole.diameter, 800'000);
  EXPECT_EQ(hole.x, 1'000'000);
  EXPECT_EQ(hole.y, 2'000'000);
  EXPECT_FALSE(hole.size_x);
  EXPECT_TRUE(hole.fill);

  auto offset = plot("(pad 1 thru_hole rect (at 1 2 90) (size 2 2) (drill 0.8 (offset 0.5 0)))");
  ASSERT_TRUE(offset);
  const auto& shape = only_shape<plot_op::RectPad>(*offset);
  EXPECT_EQ(shape.pad.x, 1'000'000);
  EXPECT_EQ(shape.pad.y, 1'500'000);
  EXPECT_EQ(std::get<plot_op::Circle>(offset->holes.at(0)).y, 2'000'000);

  auto covered = plot("(pad \"\" np_thru_hole circle (size 3 3) (drill 3))");
  ASSERT_TRUE(covered);
  EXPECT_TRUE(covered->shapes.empty());
  const auto& npth = std::get<plot_op::Circle>(covered->holes.at(0));
  EXPECT_EQ(npth.hole_kind, "npth_hole");
  EXPECT_EQ(npth.size_x, 3'000'000);
  auto not_covered = plot("(pad \"\" np_thru_hole circle (size 3 3) (drill 2.9))");
  EXPECT_EQ(not_covered->shapes.size(), 1u);

  auto npth_no_drill = plot("(pad \"\" np_thru_hole rect (size 3 2))");
  EXPECT_EQ(std::get<plot_op::Circle>(npth_no_drill->holes.at(0)).diameter, 2'000'000);
  EXPECT_TRUE(plot("(pad 1 thru_hole rect (size 3 2))")->holes.empty());
  EXPECT_TRUE(plot("(pad 1 smd rect (size 3 2) (drill 1))")->holes.empty());
  EXPECT_TRUE(plot("(pad 1 thru_hole rect (size 3 2) (drill 0))")->holes.empty());
  EXPECT_TRUE(plot("(pad 1 thru_hole rect (size 3 2) (drill -1))")->holes.empty());
  EXPECT_TRUE(plot("(pad 1 thru_hole weird (size 3 2) (drill 1))")->shapes.empty());
}

TEST(PadPlot, OvalDrillsBecomeSlots) {
  struct Case {
    std::string drill;
    double angle;
    std::optional<plot_op::Segment> slot;
    std::int64_t circle_diameter;
  };
  auto segment = [](std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
    plot_op::Segment s;
    s.layers = {"*.Cu"};
    s.hole_kind = "pad_drill";
    s.x0 = x0;
    s.y0 = y0;
    s.x1 = x1;
    s.y1 = y1;
    s.width = 800'000;
    return s;
  };
  const Case cases[] = {
      {"(drill oval 1.2 0.8)", 0, segment(-200'000, 0, 200'000, 0), 0},
      {"(drill oval 1.2 0.8)", 90, segment(0, 200'000, 0, -200'000), 0},
      {"(drill oval 0.8 1.2)", 0, segment(0, -200'000, 0, 200'000), 0},
      {"(drill oval 1 1)", 0, std::nullopt, 1'000'000},
      {"(drill oval 1)", 0, std::nullopt, 1'000'000},
  };
  for (const auto& c : cases) {
    auto ops = plot("(pad 1 thru_hole circle (at 0 0 " + std::to_string(c.angle) +
                    ") (size 2 2) (layers *.Cu) " + c.drill + ")");
    ASSERT_TRUE(ops) << c.drill;
    if (c.slot) {
      EXPECT_EQ(std::get<plot_op::Segment>(ops->holes.at(0)), *c.slot) << c.drill;
    } else {
      EXPECT_EQ(std::get<plot_op::Circle>(ops->holes.at(0)).diameter, c.circle_diameter);
    }
  }
}

TEST(PadPlot, TrapezoidRoundRectAndChamfers) {
  auto trapezoid = plot("(pad 1 smd trapezoid (size 3 2) (rect_delta 0 0.5))");
  ASSERT_TRUE(trapezoid);
  const auto& t = only_shape<plot_op::TrapezoidPad>(*trapezoid);
  EXPECT_EQ(t.corners[0], (geom::KernelPoint{-1'750'000, 1'000'000}));
  EXPECT_EQ(t.corners[1], (geom::KernelPoint{1'750'000, 1'000'000}));
  EXPECT_EQ(t.corners[2], (geom::KernelPoint{1'250'000, -1'000'000}));
  EXPECT_EQ(t.corners[3], (geom::KernelPoint{-1'250'000, -1'000'000}));

  auto chamfered = plot(
      "(pad 1 smd roundrect (size 2 2) (roundrect_rratio 0) (chamfer_ratio 0.25) "
      "(chamfer top_left bottom_right))");
  ASSERT_TRUE(chamfered);
  const auto& poly = only_shape<plot_op::PolygonPad>(*chamfered);
  EXPECT_EQ(poly.rings.at(0).size(), 6u);
  EXPECT_FALSE(poly.ring_widths);

  auto rounded = plot(
      "(pad 1 smd roundrect (size 2 2) (roundrect_rratio 0.1) (chamfer_ratio 0.25) "
      "(chamfer top_left))");
  EXPECT_EQ(only_shape<plot_op::RoundRectPad>(*rounded).corner_radius, 200'000);

  auto diamond = plot(
      "(pad 1 smd roundrect (size 2 2) (roundrect_rratio 0) (chamfer_ratio 0.5) "
      "(chamfer top_left top_right bottom_right bottom_left))");
  ASSERT_TRUE(diamond);
  EXPECT_EQ(only_shape<plot_op::PolygonPad>(*diamond).rings.at(0),
            (std::vector<geom::KernelPoint>{
                {-1'000'000, 0}, {0, -1'000'000}, {1'000'000, 0}, {0, 1'000'000}}));
}

TEST(PadPlot, CustomPadsKeepPolygonPrimitivesOnly) {
  auto custom = plot(
      "(pad 1 smd custom (size 1 1) (options (clearance outline) (anchor circle)) "
      "(primitives (gr_circle (center 0 0) (end 1 0)) (gr_poly (pts (xy 0 0) (xy 1 0) (xy 1 1)) "
      "(width 0.1))))");
  ASSERT_TRUE(custom);
  const auto& poly = only_shape<plot_op::PolygonPad>(*custom);
  ASSERT_EQ(poly.rings.size(), 1u);
  EXPECT_EQ(poly.rings[0][2], (geom::KernelPoint{1'000'000, 1'000'000}));
  EXPECT_EQ(*poly.ring_widths, (std::vector<std::int64_t>{100'000}));
  EXPECT_EQ(poly.anchor, "circle");

  auto only_circles =
      plot("(pad 1 smd custom (size 1 1) (primitives (gr_circle (center 0 0) (end 1 0))))");
  EXPECT_TRUE(only_shape<plot_op::PolygonPad>(*only_circles).rings.empty());

  FootprintPlotLimits few = kLimits;
  few.max_points = 2;
  auto over =
      plot("(pad 1 smd custom (size 1 1) (primitives (gr_poly (pts (xy 0 0) (xy 1 0) (xy 1 1)))))",
           0, 0, few);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message, "Footprint plotter geometry exceeds max_points");
}

TEST(PadPlot, OperationLimitsAndErrors) {
  FootprintPlotLimits one = kLimits;
  one.max_operations = 1;
  const std::string pad = "(pad 1 thru_hole circle (size 2 2) (drill 1))";
  auto hole_over = plot(pad, 0, 0, one);
  ASSERT_FALSE(hole_over);
  EXPECT_EQ(hole_over.error().message, "Footprint plotter operation exceeds configured limits");
  one.max_operations = 0;
  EXPECT_FALSE(plot(pad, 0, 0, one));

  struct Case {
    std::string pad;
    std::string_view message;
  };
  const Case cases[] = {
      {"(pad 1 smd rect (at \"1\" 0))", "Expected numeric coordinate"},
      {"(pad 1 smd rect (size 1 x y))", "Expected numeric coordinate"},
      {"(pad 1 thru_hole rect (drill (x)))", "Expected numeric coordinate"},
      {"(pad 1 smd rect (at 1e10 0))", "Coordinate exceeds JavaScript safe-integer range"},
      {"(pad 1 smd roundrect (size 1 1) (roundrect_rratio))", "Expected numeric coordinate"},
  };
  for (const auto& c : cases) {
    auto result = plot(c.pad);
    ASSERT_FALSE(result) << c.pad;
    EXPECT_EQ(result.error().message, c.message) << c.pad;
  }
  const std::string source = "(pad 1 smd rect)\xc3\xa9";
  EXPECT_EQ(plot_footprint_pad(source, 0, source.size() - 1, 0, 0, kLimits).error().message,
            "Footprint child span is outside source");
  FootprintPlotLimits shallow = kLimits;
  shallow.max_depth = 0;
  EXPECT_FALSE(plot("(pad 1 smd rect (at 1 2))", 0, 0, shallow));
}

TEST(FootprintChildForm, ReparseRebasesErrorsAndChecksSpans) {
  const std::string source = std::string(1000, ' ') + "(pad\n (at 1 2)))";
  auto form = new_footprint_child_form(1000, source.size(), "pad");
  auto parsed = reparse_footprint_child_form(source, form);
  ASSERT_FALSE(parsed);
  ASSERT_TRUE(parsed.error().location);
  EXPECT_EQ(parsed.error().location->line, 2u);
  EXPECT_GE(parsed.error().location->offset, 1000u);

  const std::string utf8 = "(a \xc3\xa9)";
  auto inside = new_footprint_child_form(4, utf8.size(), "a");
  EXPECT_EQ(reparse_footprint_child_form(utf8, inside).error().message,
            "Form span is not a valid range for this source");

  auto node = *sexpr::read_tree("(at \"1\" 2 x)", {1000, 10, 100, 1000});
  EXPECT_EQ(*read_numeric_coordinate(node, 2, kPlotErrorLocation), 2.0);
  EXPECT_EQ(read_numeric_coordinate(node, 1, kPlotErrorLocation).error().message,
            "Expected numeric coordinate");
  EXPECT_FALSE(read_numeric_coordinate(node, 3, kPlotErrorLocation));
  EXPECT_FALSE(read_numeric_coordinate(node, 4, kPlotErrorLocation));
}

}  // namespace
}  // namespace kicad
