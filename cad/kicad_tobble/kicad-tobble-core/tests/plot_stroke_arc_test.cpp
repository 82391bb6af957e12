#include <gtest/gtest.h>
#include "data_models/model_ops/geom/geom_types.hpp"

#include <cmath>
#include <numbers>

#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/pcb_arc.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/plotter_ir/stroke_dash.hpp"

namespace kicad {
namespace {

TEST(StrokeDash, SegmentPiecesFollowThePatternFromTheStart) {
  auto dash = decompose_patterned_segment(0, 0, 2'000'000, 0, 100'000, PlotStrokeType::Dash, 100);
  ASSERT_TRUE(dash);
  EXPECT_EQ(*dash, (std::vector<StrokePiece>{{0, 0, 1'100'000, 0}, {1'500'000, 0, 2'000'000, 0}}));

  auto dot = decompose_patterned_segment(0, 0, 0, 1'000'000, 100'000, PlotStrokeType::Dot, 100);
  ASSERT_TRUE(dot);
  EXPECT_EQ(*dot, (std::vector<StrokePiece>{
                      {0, 0, 0, 20'000}, {0, 420'000, 0, 440'000}, {0, 840'000, 0, 860'000}}));

  auto short_one = decompose_patterned_segment(5, 5, 105, 5, 100, PlotStrokeType::DashDot, 10);
  ASSERT_TRUE(short_one);
  EXPECT_EQ(*short_one, (std::vector<StrokePiece>{{5, 5, 105, 5}}));

  auto empty = decompose_patterned_segment(7, 7, 7, 7, 100, PlotStrokeType::Dash, 10);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

TEST(StrokeDash, FailuresCarryTheirMessages) {
  struct Case {
    PlotStrokeType type;
    std::int64_t width;
    std::int64_t length;
    std::uint64_t budget;
    std::string_view message;
    std::uint8_t kind;
  };
  const Case cases[] = {
      {PlotStrokeType::Solid, 100, 1000, 10, "Solid strokes do not require decomposition", 7},
      {PlotStrokeType::Default, 100, 1000, 10, "Solid strokes do not require decomposition", 7},
      {PlotStrokeType::Dash, 0, 1000, 10, "Patterned stroke width cannot make forward progress", 9},
      {PlotStrokeType::Dot, -3, 1000, 10, "Patterned stroke width cannot make forward progress", 9},
      {PlotStrokeType::Dash, 100, 1000, 0, "Footprint plotter operation exceeds configured limits",
       9},
      {PlotStrokeType::Dot, 1, 10'000'000, 10'000,
       "Patterned segment decomposition exceeds the safety step limit", 9},
      {PlotStrokeType::Dot, 1, 10'000'000, 100,
       "Footprint plotter operation exceeds configured limits", 9},
  };
  for (const auto& c : cases) {
    auto result = decompose_patterned_segment(0, 0, c.length, 0, c.width, c.type, c.budget);
    ASSERT_FALSE(result) << c.message;
    EXPECT_EQ(result.error().message, c.message);
    EXPECT_EQ(result.error().kind, c.kind) << c.message;
  }
}

double chord_degrees(const StrokePiece& piece, double cx, double cy) {
  const double a = std::atan2(piece.y0 - cy, piece.x0 - cx);
  const double b = std::atan2(piece.y1 - cy, piece.x1 - cx);
  double d = std::fabs(b - a) * 180.0 / std::numbers::pi;
  if (d > 180) d = 360 - d;
  return d;
}

TEST(StrokeDash, ArcDashesBecomeShortChordsAndDotsOneChord) {
  // Counter-clockwise quarter arc of radius 10 mm around the origin (numeric frame).
  const geom::KernelPoint start{10'000'000, 0};
  const geom::KernelPoint mid{7'071'068, 7'071'068};
  const geom::KernelPoint end{0, 10'000'000};
  auto dash = decompose_patterned_arc(start, mid, end, 200'000, PlotStrokeType::Dash, 10'000);
  ASSERT_TRUE(dash);
  ASSERT_GT(dash->size(), 1u);
  EXPECT_NEAR(static_cast<double>((*dash)[0].x0), 10'000'000, 2);
  EXPECT_NEAR(static_cast<double>((*dash)[0].y0), 0, 2);
  for (const auto& piece : *dash) EXPECT_LE(chord_degrees(piece, 0, 0), 0.5 + 2e-5);

  auto dot = decompose_patterned_arc(start, mid, end, 200'000, PlotStrokeType::Dot, 10'000);
  ASSERT_TRUE(dot);
  // Every dot is one chord of 0.2 w: 40 um.
  for (const auto& piece : *dot) {
    EXPECT_NEAR(std::hypot(piece.x1 - piece.x0, piece.y1 - piece.y0), 40'000, 2);
  }
}

TEST(StrokeDash, ClockwiseArcStartsItsPatternAtTheEnd) {
  const geom::KernelPoint start{0, 10'000'000};
  const geom::KernelPoint mid{7'071'068, 7'071'068};
  const geom::KernelPoint end{10'000'000, 0};
  auto pieces = decompose_patterned_arc(start, mid, end, 200'000, PlotStrokeType::Dot, 10'000);
  ASSERT_TRUE(pieces);
  ASSERT_FALSE(pieces->empty());
  EXPECT_NEAR(static_cast<double>((*pieces)[0].x0), 10'000'000, 2);
  EXPECT_NEAR(static_cast<double>((*pieces)[0].y0), 0, 2);
}

TEST(StrokeDash, CollinearArcIsTheStraightSegmentAndHugeArcsStop) {
  auto arc = decompose_patterned_arc({0, 0}, {1'000'000, 0}, {2'000'000, 0}, 100'000,
                                     PlotStrokeType::Dash, 100);
  auto segment =
      decompose_patterned_segment(0, 0, 2'000'000, 0, 100'000, PlotStrokeType::Dash, 100);
  ASSERT_TRUE(arc);
  EXPECT_EQ(*arc, *segment);

  // A nearly flat arc far from its centre: the angular step vanishes beside the angle.
  auto huge = decompose_patterned_arc({-4'000'000'000'000'000, 0}, {0, 1},
                                      {4'000'000'000'000'000, 0}, 1, PlotStrokeType::Dot, 100);
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error().kind, 9);
}

TEST(PcbArc, SwapsEndsToTheSourceWindingAndComputesAngles) {
  auto arc = compute_pcb_shape_arc({0, 0}, {1, 1}, {2, 0});
  ASSERT_TRUE(arc);
  EXPECT_EQ(arc->centre, (geom::KernelPoint{1'000'000, 0}));
  EXPECT_TRUE(arc->ends_swapped);
  EXPECT_EQ(arc->start, (geom::KernelPoint{2'000'000, 0}));
  EXPECT_EQ(arc->end, (geom::KernelPoint{0, 0}));
  EXPECT_EQ(arc->mid, (geom::KernelPoint{1'000'000, 1'000'000}));
  EXPECT_EQ(arc->start_angle, 0.0);
  EXPECT_EQ(arc->end_angle, 180.0);
  EXPECT_EQ(arc->sweep, 180.0);
  EXPECT_EQ(arc->radius, 1'000'000);
}

TEST(PcbArc, CentreSpecialCases) {
  auto centroid = effective_arc_centre({0, 0}, {4, 1}, {2, 4});
  ASSERT_TRUE(centroid);
  EXPECT_DOUBLE_EQ(centroid->x, 2.0);
  EXPECT_DOUBLE_EQ(centroid->y, 5.0 / 3.0);

  // Full circle: the centre is halfway between start and mid.
  auto full = compute_pcb_shape_arc({0, 0}, {2, 0}, {0, 0});
  ASSERT_TRUE(full);
  EXPECT_EQ(full->centre, (geom::KernelPoint{1'000'000, 0}));
  EXPECT_EQ(full->sweep, 360.0);
  auto full_eff = effective_pcb_arc_orientation({0, 0}, {2, 0}, {0, 0});
  ASSERT_TRUE(full_eff);
  EXPECT_EQ(full_eff->sweep, 360.0);

  auto collinear = compute_pcb_shape_arc({0, 0}, {1, 1}, {2, 2});
  ASSERT_FALSE(collinear);
  EXPECT_EQ(collinear.error().message, "PCB shape arc exceeds defined Source integer arithmetic");
  EXPECT_EQ(collinear.error().stage, 2);
  EXPECT_EQ(collinear.error().kind, 10);
  EXPECT_FALSE(collinear.error().location);
  EXPECT_TRUE(effective_pcb_arc_orientation({0, 0}, {1, 1}, {2, 2}));
}

TEST(PcbArc, ClosedArcWhoseWindingIsSwappedKeepsItsGivenMid) {
  // Start and end (0, 0), mid (4, 4) nm: the centroid rounds to (1, 1), the recomputed mid
  // (2, 2) lies closer to the centre than to the given mid, so the (equal) ends are swapped.
  auto arc = compute_pcb_shape_arc({0, 0}, {0.000004, 0.000004}, {0, 0});
  ASSERT_TRUE(arc);
  EXPECT_TRUE(arc->ends_swapped);
  EXPECT_EQ(arc->centre, (geom::KernelPoint{1, 1}));
  EXPECT_EQ(arc->mid, (geom::KernelPoint{4, 4}));
  EXPECT_EQ(arc->sweep, 360.0);
}

TEST(PcbArc, ConversionClampsAndRefusesNonFinite) {
  auto points = source_integer_arc_points({3000, -3000}, {0.0000005, -0.0000005}, {0, 0});
  ASSERT_TRUE(points);
  EXPECT_EQ((*points)[0], (geom::KernelPoint{2'147'483'637, -2'147'483'637}));
  EXPECT_EQ((*points)[1], (geom::KernelPoint{1, -1}));  // ties away from zero
  auto bad = source_integer_arc_points({0, 0}, {NAN, 0}, {0, 0});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message, "effective PCB arc coordinates must be finite");
}

TEST(PcbArc, OrientationGivesSignedSweep) {
  // Start (1,0), mid (0,1), end (-1,0) mm: O = (0-1)*(-1-0) - (1-0)*(0-1) = 2 > 0.
  auto positive = effective_pcb_arc_orientation({1, 0}, {0, 1}, {-1, 0});
  ASSERT_TRUE(positive);
  EXPECT_EQ(positive->centre, (geom::KernelPoint{0, 0}));
  EXPECT_EQ(positive->start_angle, 0.0);
  EXPECT_EQ(positive->sweep, 180.0);
  EXPECT_DOUBLE_EQ(positive->radius, 1'000'000.0);
  auto negative = effective_pcb_arc_orientation({1, 0}, {0, -1}, {-1, 0});
  ASSERT_TRUE(negative);
  EXPECT_EQ(negative->sweep, -180.0);
}

TEST(PcbArc, ExactAnglesOnAxesAndDiagonals) {
  EXPECT_EQ(exact_vector_angle(5, 0), 0.0);
  EXPECT_EQ(exact_vector_angle(-5, 0), -180.0);
  EXPECT_EQ(exact_vector_angle(0, 5), 90.0);
  EXPECT_EQ(exact_vector_angle(0, -5), -90.0);
  EXPECT_EQ(exact_vector_angle(3, 3), 45.0);
  EXPECT_EQ(exact_vector_angle(-3, -3), -135.0);
  EXPECT_EQ(exact_vector_angle(3, -3), -45.0);
  EXPECT_EQ(exact_vector_angle(-3, 3), 135.0);
}

}  // namespace
}  // namespace kicad
