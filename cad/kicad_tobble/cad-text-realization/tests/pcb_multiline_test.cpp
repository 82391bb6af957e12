#include <gtest/gtest.h>
#include "data_models/model_ops/geom/geom_types.hpp"

#include <cmath>
#include <string>

#include "cad/kicad_tobble/cad-text-realization/lib/newstroke.hpp"
#include "cad/kicad_tobble/cad-text-realization/lib/pcb_multiline.hpp"

namespace text {
namespace {

using cad_text_realization::realize_pcb_multiline_text;
using cad_text_realization::rotate_source_vector;

constexpr NewstrokeLimits kLimits = kBoardNewstrokeLimits;
constexpr double kPitchMm = 1.609944;  // round(1,000,000 x 1.68 x 0.9583) nm

NewstrokeTextRequest unit_request(std::string text) {
  NewstrokeTextRequest request;
  request.text = std::move(text);
  request.size_x = 1.0;
  request.size_y = 1.0;
  return request;
}

// First point of the first polyline of each "A" in the result (the crossbar start).
std::vector<geom::FloatPoint2D> crossbar_starts(const NewstrokeTextResult& result) {
  std::vector<geom::FloatPoint2D> starts;
  for (std::size_t i = 0; i < result.polylines.size(); i += 2)
    starts.push_back(result.polylines[i][0]);
  return starts;
}

TEST(PcbMultiline, HoldsTheSameSignatureAsThePlainEntry) {
  const NewstrokeRealizer entries[] = {&cad_text_realization::realize_plain_newstroke_text,
                                       &realize_pcb_multiline_text};
  for (NewstrokeRealizer entry : entries) EXPECT_TRUE(entry(unit_request("A"), kLimits));
}

TEST(PcbMultiline, RefusesTheRequestsThePlainEntryRefuses) {
  const NewstrokeError invalid{"Newstroke request contains invalid geometry or stroke width",
                               TextRealizationErrorKind::invalid_request};
  NewstrokeTextRequest negative_stroke = unit_request("A");
  negative_stroke.stroke_width = -0.001;
  NewstrokeTextRequest nan_position = unit_request("A");
  nan_position.position_y = std::nan("");
  for (const auto& request : {negative_stroke, nan_position}) {
    auto result = realize_pcb_multiline_text(request, kLimits);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), invalid);
  }
  NewstrokeLimits small = kLimits;
  small.max_text_bytes = 2;
  EXPECT_TRUE(realize_pcb_multiline_text(unit_request("AB"), small));
  auto too_long = realize_pcb_multiline_text(unit_request("A\nB"), small);
  ASSERT_FALSE(too_long);
  EXPECT_EQ(too_long.error(), (NewstrokeError{"Newstroke text exceeds max_text_bytes",
                                              TextRealizationErrorKind::resource_limit}));
}

TEST(PcbMultiline, SizesRoundToWholeNanometres) {
  NewstrokeTextRequest request = unit_request("A\nB");
  request.size_x = 0.0000004;
  auto refused = realize_pcb_multiline_text(request, kLimits);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(),
            (NewstrokeError{"PCB multiline text size must be positive after Source rounding",
                            TextRealizationErrorKind::invalid_request}));
  request.size_x = 0.0000005;
  EXPECT_TRUE(realize_pcb_multiline_text(request, kLimits));
  request.size_y = -1.0;
  EXPECT_FALSE(realize_pcb_multiline_text(request, kLimits));
}

TEST(PcbMultiline, LinesStepByThePitchFromTheJustifiedBlockStart) {
  auto single = realize_pcb_multiline_text(unit_request("A"), kLimits);
  ASSERT_TRUE(single);
  const geom::FloatPoint2D base = single->polylines[0][0];

  struct Case {
    std::uint8_t vertical;
    double first_line_shift;
  };
  const Case cases[] = {{0, 0.0}, {1, -0.804972}, {2, -kPitchMm}};
  for (const Case& c : cases) {
    NewstrokeTextRequest request = unit_request("A\nA");
    request.vertical_justify = c.vertical;
    auto result = realize_pcb_multiline_text(request, kLimits);
    ASSERT_TRUE(result);
    NewstrokeTextRequest reference = unit_request("A");
    reference.vertical_justify = c.vertical;
    auto line = cad_text_realization::realize_newstroke_text(reference, kLimits, true);
    ASSERT_TRUE(line);
    const auto starts = crossbar_starts(*result);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_NEAR(starts[0].x, line->polylines[0][0].x, 1e-12);
    EXPECT_NEAR(starts[0].y, line->polylines[0][0].y + c.first_line_shift, 1e-12);
    EXPECT_NEAR(starts[1].y - starts[0].y, kPitchMm, 1e-12);
    EXPECT_EQ(result->point_count, 10u);
    EXPECT_EQ(result->markup_node_count, 2u);
  }
  (void)base;
}

TEST(PcbMultiline, RotatedBlocksStepAlongTheRotatedPitch) {
  struct Case {
    double angle;
    double dx, dy;  // expected step from line to line in the output frame, mm
  };
  const double p = 1609944.0;
  const Case cases[] = {
      {90.0, kPitchMm, 0.0},
      {45.0, std::round(p * std::sin(M_PI / 4)) / 1e6, std::round(p * std::cos(M_PI / 4)) / 1e6},
      {-90.0, -kPitchMm, 0.0},
  };
  for (const Case& c : cases) {
    NewstrokeTextRequest request = unit_request("A\nA");
    request.angle_degrees = c.angle;
    auto result = realize_pcb_multiline_text(request, kLimits);
    ASSERT_TRUE(result);
    const auto starts = crossbar_starts(*result);
    EXPECT_NEAR(starts[1].x - starts[0].x, c.dx, 1e-9) << c.angle;
    EXPECT_NEAR(starts[1].y - starts[0].y, c.dy, 1e-9) << c.angle;
  }
}

TEST(PcbMultiline, EmptyAndCarriageReturnLines) {
  // A final line feed adds an empty line that takes a pitch in the span but draws nothing.
  NewstrokeTextRequest request = unit_request("A\n");
  request.vertical_justify = 2;
  auto result = realize_pcb_multiline_text(request, kLimits);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->polylines.size(), 2u);
  NewstrokeTextRequest reference = unit_request("A");
  reference.vertical_justify = 2;
  auto line = realize_pcb_multiline_text(reference, kLimits);
  ASSERT_TRUE(line);
  EXPECT_NEAR(result->polylines[0][0].y, line->polylines[0][0].y - kPitchMm, 1e-12);

  // An empty line between two line feeds keeps its pitch too: the last A is two pitches down.
  auto gap = realize_pcb_multiline_text(unit_request("A\n\nA"), kLimits);
  ASSERT_TRUE(gap);
  ASSERT_EQ(gap->polylines.size(), 4u);
  EXPECT_NEAR(gap->polylines[2][0].y - gap->polylines[0][0].y, 2 * kPitchMm, 1e-12);

  auto cr = realize_pcb_multiline_text(unit_request("A\r\nB"), kLimits);
  ASSERT_TRUE(cr);
  EXPECT_EQ(cr->fallback_glyph_count, 1u);

  auto empty = realize_pcb_multiline_text(NewstrokeTextRequest{}, kLimits);
  ASSERT_TRUE(empty);
  EXPECT_DOUBLE_EQ(empty->stroke_width, 0.15);
}

TEST(PcbMultiline, LaterLinesSpendWhatEarlierLinesLeft) {
  NewstrokeLimits limits = kLimits;
  limits.max_points = 10;  // two letters A, five points each
  auto result = realize_pcb_multiline_text(unit_request("A\nA\nA"), limits);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), (NewstrokeError{"Newstroke points exceed max_points",
                                            TextRealizationErrorKind::resource_limit}));
  limits.max_points = 15;
  EXPECT_TRUE(realize_pcb_multiline_text(unit_request("A\nA\nA"), limits));
}

TEST(PcbMultiline, StrokeWidthAndMergedCounters) {
  NewstrokeTextRequest request = unit_request("AA\nA");
  request.size_x = 2.0;
  request.bold = true;
  auto result = realize_pcb_multiline_text(request, kLimits);
  ASSERT_TRUE(result);
  EXPECT_DOUBLE_EQ(result->stroke_width, 0.25);  // min(2 / 5, 0.25 x 1)
  EXPECT_NEAR(result->advance, 2 * 1.714286, 1e-9);
  EXPECT_EQ(result->markup_node_count, 2u);
}

// Integer nanometre points of every polyline, as a board caller converts them.
std::vector<std::vector<std::pair<long long, long long>>> in_nanometres(
    const NewstrokeTextResult& result) {
  std::vector<std::vector<std::pair<long long, long long>>> out;
  for (const NewstrokePolyline& polyline : result.polylines) {
    auto& points = out.emplace_back();
    for (const geom::FloatPoint2D& p : polyline) {
      points.emplace_back(std::llround(p.x * 1e6), std::llround(p.y * 1e6));
    }
  }
  return out;
}

TEST(PcbMultiline, MarkupJustifiedItalicMirroredRotatedBlockGivesTheseIntegerPolylines) {
  // Two lines, right and centre justified, italic, mirrored and turned a quarter turn:
  //   "T^{1}"     T = "JZLFXF RR[RF", superscript 1 = "H\\X[L[ RR[RFPINKLL"
  //   "~{L}_{I}"  L = "HYW[M[MF" under an overbar, subscript I = "MWR[RF"
  // Expected points worked out from the glyph strings: pen advances rounded to whole nanometres
  // (T 761905, superscript 1 761905, L 809524, subscript I 380952), the block centred by half a
  // pitch (804972 nm, rotated onto x), baseline factor 0.4071619047619047, italic x + y / 8,
  // mirror x -> -x, and the quarter turn (x, y) -> (y + px, -x + py).
  NewstrokeTextRequest request;
  request.text = "T^{1}\n~{L}_{I}";
  request.position_x = 10.0;
  request.position_y = 20.0;
  request.size_x = 1.0;
  request.size_y = 1.0;
  request.angle_degrees = 90.0;
  request.mirrored = true;
  request.italic = true;
  request.horizontal_justify = 2;
  request.vertical_justify = 1;
  auto result = realize_pcb_multiline_text(request, kLimits);
  ASSERT_TRUE(result);
  const std::vector<std::vector<std::pair<long long, long long>>> expected = {
      {{8649809, 18503276}, {8649809, 19074704}},
      {{9649809, 18913990}, {8649809, 18788990}},
      {{9360285, 19868276}, {9360285, 19411133}},
      {{9360285, 19639705},
       {8560285, 19539705},
       {8674571, 19477800},
       {8750761, 19411133},
       {8788857, 19339705}},
      {{11259753, 19580657}, {11259753, 19104467}, {10259753, 18979467}},
      {{9982134, 18909524}, {9982134, 19519048}},  // the overbar: no italic, no script offset
      {{11370229, 19880181}, {10570229, 19780181}},
  };
  EXPECT_EQ(in_nanometres(*result), expected);
  EXPECT_EQ(result->point_count, 18u);
  EXPECT_EQ(result->markup_node_count, 7u);
  EXPECT_EQ(result->fallback_glyph_count, 0u);
  EXPECT_NEAR(result->measured_width, 1.52381, 1e-12);
  EXPECT_NEAR(result->advance, 1.52381, 1e-12);
}

TEST(PcbMultiline, RotateSourceVectorTurnsQuarterTurnsExactly) {
  struct Case {
    std::int64_t x, y;
    double angle;
    std::int64_t rx, ry;
  };
  const Case cases[] = {
      {1, 2, 0.0, 1, 2},         {1, 2, 90.0, 2, -1},        {1, 2, 180.0, -1, -2},
      {1, 2, 270.0, -2, 1},      {1, 2, -90.0, -2, 1},       {1, 2, 450.0, 2, -1},
      {0, 1000, 45.0, 707, 707}, {1000, 0, 30.0, 866, -500},
  };
  for (const Case& c : cases) {
    auto r = rotate_source_vector(c.x, c.y, c.angle);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->first, c.rx) << c.angle;
    EXPECT_EQ(r->second, c.ry) << c.angle;
  }
  auto nan = rotate_source_vector(0, 1, std::nan(""));
  ASSERT_FALSE(nan);
  EXPECT_EQ(nan.error().message, "PCB multiline angle is nonfinite");
  auto wide = rotate_source_vector(-2147483648LL, 0, 90.0);
  ASSERT_FALSE(wide);
  EXPECT_EQ(wide.error().message,
            "PCB multiline coordinate exceeds defined Source integer arithmetic");
}

}  // namespace
}  // namespace text
