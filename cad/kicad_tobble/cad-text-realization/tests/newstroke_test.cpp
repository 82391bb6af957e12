#include <gtest/gtest.h>
#include "data_models/model_ops/geom/geom_types.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "base/sha256.hpp"
#include "cad/kicad_tobble/cad-text-realization/lib/newstroke.hpp"
#include "cad/kicad_tobble/cad-text-realization/lib/newstroke_glyphs.hpp"

namespace text {
namespace {

using cad_text_realization::realize_newstroke_text;
using cad_text_realization::realize_plain_newstroke_text;

constexpr double kTop = 0.9547809523809523;
constexpr NewstrokeLimits kLimits = kBoardNewstrokeLimits;

NewstrokeTextRequest unit_request(std::string text) {
  NewstrokeTextRequest request;
  request.text = std::move(text);
  request.size_x = 1.0;
  request.size_y = 1.0;
  return request;
}

void expect_point(const geom::FloatPoint2D& p, double x, double y) {
  EXPECT_NEAR(p.x, x, 1e-12);
  EXPECT_NEAR(p.y, y, 1e-12);
}

TEST(NewstrokeGlyphTable, HoldsTheWholeFontIndexedByCodePoint) {
  EXPECT_EQ(sizeof(cad_text_realization::newstroke_glyph_data), 186372u);
  EXPECT_EQ(cad_text_realization::newstroke_glyph_offsets[0], 0u);
  EXPECT_EQ(cad_text_realization::newstroke_glyph_offsets[11232], 186372u);
  const std::string_view data(
      reinterpret_cast<const char*>(cad_text_realization::newstroke_glyph_data),
      sizeof(cad_text_realization::newstroke_glyph_data));
  EXPECT_EQ(base::sha256_hex(data),
            "d5a767ecd37f985134ed0c6073fb021ba897dbe69d078b139e167263455107d6");

  cad_text_realization::NewstrokeGlyph glyph;
  ASSERT_TRUE(cad_text_realization::newstroke_glyph(32, glyph));
  EXPECT_EQ(glyph.strokes, "JZ");
  EXPECT_EQ(glyph.width, 16);
  ASSERT_TRUE(cad_text_realization::newstroke_glyph('A', glyph));
  EXPECT_EQ(glyph.strokes, "I[MUWU RK[RFY[");
  EXPECT_EQ(glyph.width, 18);
  ASSERT_TRUE(cad_text_realization::newstroke_glyph('?', glyph));
  EXPECT_EQ(glyph.strokes, cad_text_realization::kNewstrokeFallbackGlyph);
  EXPECT_TRUE(cad_text_realization::newstroke_glyph(11263, glyph));
  EXPECT_FALSE(cad_text_realization::newstroke_glyph(11264, glyph));
  EXPECT_FALSE(cad_text_realization::newstroke_glyph(31, glyph));
}

TEST(NewstrokeText, LetterADrawsCrossbarThenLegs) {
  auto result = realize_plain_newstroke_text(unit_request("A"), kLimits);
  ASSERT_TRUE(result);
  ASSERT_EQ(result->polylines.size(), 2u);
  ASSERT_EQ(result->polylines[0].size(), 2u);
  ASSERT_EQ(result->polylines[1].size(), 3u);
  expect_point(result->polylines[0][0], 4.0 / 21, -5.0 / 21 + kTop);
  expect_point(result->polylines[0][1], 14.0 / 21, -5.0 / 21 + kTop);
  expect_point(result->polylines[1][0], 2.0 / 21, 1.0 / 21 + kTop);
  expect_point(result->polylines[1][1], 9.0 / 21, -20.0 / 21 + kTop);
  expect_point(result->polylines[1][2], 16.0 / 21, 1.0 / 21 + kTop);
  EXPECT_NEAR(result->advance, 18.0 / 21, 1e-15);
  EXPECT_NEAR(result->measured_width, 18.0 / 21, 1e-15);
  EXPECT_EQ(result->point_count, 5u);
  EXPECT_EQ(result->markup_node_count, 1u);
  EXPECT_EQ(result->fallback_glyph_count, 0u);
  ASSERT_TRUE(result->has_bounds);
  EXPECT_NEAR(result->min_x, 2.0 / 21, 1e-12);
  EXPECT_NEAR(result->max_x, 16.0 / 21, 1e-12);
  EXPECT_NEAR(result->min_y, -20.0 / 21 + kTop, 1e-12);
  EXPECT_NEAR(result->max_y, 1.0 / 21 + kTop, 1e-12);
  EXPECT_DOUBLE_EQ(result->stroke_width, 0.125);
}

TEST(NewstrokeText, EmptyTextGivesOnlyTheStrokeWidth) {
  struct Case {
    double size_x, size_y;
    bool bold;
    std::optional<double> explicit_width;
    double expected;
  };
  const Case cases[] = {
      {0.0, 0.0, false, std::nullopt, 0.15}, {2.0, 1.0, false, std::nullopt, 0.25},
      {1.0, 1.0, true, std::nullopt, 0.2},   {0.0, 3.0, false, std::nullopt, 0.375},
      {-2.0, 4.0, true, std::nullopt, 0.4},  {1.0, 1.0, false, 0.3, 0.3},
  };
  for (const Case& c : cases) {
    NewstrokeTextRequest request;
    request.size_x = c.size_x;
    request.size_y = c.size_y;
    request.bold = c.bold;
    request.stroke_width = c.explicit_width;
    auto result = realize_plain_newstroke_text(request, kLimits);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->has_bounds);
    EXPECT_TRUE(result->polylines.empty());
    EXPECT_EQ(result->markup_node_count, 0u);
    EXPECT_DOUBLE_EQ(result->stroke_width, c.expected) << c.size_x << " " << c.size_y;
  }
}

TEST(NewstrokeText, RefusesBadRequestsWithTheirMessages) {
  const NewstrokeError invalid{"Newstroke request contains invalid geometry or stroke width",
                               TextRealizationErrorKind::invalid_request};
  struct Case {
    void (*edit)(NewstrokeTextRequest&);
    bool accepted;
  };
  const Case cases[] = {
      {[](NewstrokeTextRequest& r) { r.stroke_width = -0.0; }, true},
      {[](NewstrokeTextRequest& r) { r.stroke_width = 0.0; }, true},
      {[](NewstrokeTextRequest& r) { r.stroke_width = -0.001; }, false},
      {[](NewstrokeTextRequest& r) { r.stroke_width = std::numeric_limits<double>::infinity(); },
       false},
      {[](NewstrokeTextRequest& r) { r.position_x = std::numeric_limits<double>::quiet_NaN(); },
       false},
      {[](NewstrokeTextRequest& r) { r.size_y = std::numeric_limits<double>::infinity(); }, false},
      {[](NewstrokeTextRequest& r) { r.angle_degrees = -std::numeric_limits<double>::infinity(); },
       false},
      {[](NewstrokeTextRequest& r) { r.vertical_justify = 3; }, false},
  };
  for (const Case& c : cases) {
    NewstrokeTextRequest request = unit_request("A");
    c.edit(request);
    auto result = realize_plain_newstroke_text(request, kLimits);
    EXPECT_EQ(result.has_value(), c.accepted);
    if (!c.accepted && !result) {
      EXPECT_EQ(result.error(), invalid);
    }
  }

  NewstrokeLimits small = kLimits;
  small.max_text_bytes = 2;
  EXPECT_TRUE(realize_plain_newstroke_text(unit_request("AB"), small));
  auto too_long = realize_plain_newstroke_text(unit_request("ABC"), small);
  ASSERT_FALSE(too_long);
  EXPECT_EQ(too_long.error(), (NewstrokeError{"Newstroke text exceeds max_text_bytes",
                                              TextRealizationErrorKind::resource_limit}));

  small = kLimits;
  small.max_markup_nodes = 2;
  auto markup = realize_plain_newstroke_text(unit_request("x^{2}"), small);
  ASSERT_FALSE(markup);
  EXPECT_EQ(markup.error(), (NewstrokeError{"markup node limit exceeded",
                                            TextRealizationErrorKind::resource_limit}));
}

TEST(NewstrokeText, PolylineAndPointLimitsAreInclusive) {
  // "AA" draws four polylines of 2, 3, 2 and 3 points.
  NewstrokeLimits limits = kLimits;
  limits.max_polylines = 4;
  EXPECT_TRUE(realize_plain_newstroke_text(unit_request("AA"), limits));
  limits.max_polylines = 3;
  auto polylines = realize_plain_newstroke_text(unit_request("AA"), limits);
  ASSERT_FALSE(polylines);
  EXPECT_EQ(polylines.error(), (NewstrokeError{"Newstroke polylines exceed max_polylines",
                                               TextRealizationErrorKind::resource_limit}));
  limits = kLimits;
  limits.max_points = 10;
  EXPECT_TRUE(realize_plain_newstroke_text(unit_request("AA"), limits));
  limits.max_points = 9;
  auto points = realize_plain_newstroke_text(unit_request("AA"), limits);
  ASSERT_FALSE(points);
  EXPECT_EQ(points.error().message, "Newstroke points exceed max_points");
}

TEST(NewstrokeText, UnknownCharactersUseTheFallbackGlyph) {
  // U+2C00 lies past the table, BEL is a control character, and in plain mode a tab is too.
  for (const std::string& text :
       {std::string("\xE2\xB0\x80"), std::string("\x07"), std::string("\t"), std::string("\xFF")}) {
    auto result = realize_plain_newstroke_text(unit_request(text), kLimits);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->fallback_glyph_count, 1u);
    EXPECT_EQ(result->polylines.size(), 2u);  // the question mark's dot and hook
    EXPECT_NEAR(result->advance, 18.0 / 21, 1e-15);
    EXPECT_EQ(result->measured_width, 0.0);  // not counted in the plain measure
  }
  // A centred line with a tab is placed by its measured width, which leaves the tab out.
  NewstrokeTextRequest centred = unit_request("A\t");
  centred.horizontal_justify = 1;
  auto result = realize_plain_newstroke_text(centred, kLimits);
  ASSERT_TRUE(result);
  EXPECT_NEAR(result->measured_width, 18.0 / 21, 1e-15);
  expect_point(result->polylines[1][0], 2.0 / 21 - 9.0 / 21, 1.0 / 21 + kTop);
}

TEST(NewstrokeText, SuperscriptIsSmallerAndRaisedUnlessInsideSubscript) {
  // The digit 2 is "H\\LHMGOFTFVGWHXJXLWOK[X[": left bound -10, first point (-6, -10).
  const double x_advance = 17.0 / 21;  // "IZ" of the letter x
  auto sup = realize_plain_newstroke_text(unit_request("x^{2}"), kLimits);
  ASSERT_TRUE(sup);
  ASSERT_EQ(sup->polylines.size(), 3u);
  expect_point(sup->polylines[2][0], (4.0 / 21) * 0.8 + x_advance,
               (-18.0 / 21) * 0.8 + kTop - 0.35 * 0.8);
  EXPECT_NEAR(sup->advance, x_advance + 20.0 / 21 * 0.8, 1e-12);
  EXPECT_NEAR(sup->measured_width, x_advance + 20.0 / 21 * 0.8, 1e-12);

  auto nested = realize_plain_newstroke_text(unit_request("x_{^{2}}"), kLimits);
  ASSERT_TRUE(nested);
  expect_point(nested->polylines[2][0], (4.0 / 21) * 0.8 + x_advance,
               (-18.0 / 21) * 0.8 + kTop + 0.15 * 0.8);
}

TEST(NewstrokeText, OverbarFollowsItsGroupsGlyphs) {
  NewstrokeTextRequest request = unit_request("~{AB}");
  request.size_x = 2.0;
  request.size_y = 1.5;
  auto result = realize_plain_newstroke_text(request, kLimits);
  ASSERT_TRUE(result);
  const NewstrokePolyline& bar = result->polylines.back();
  ASSERT_EQ(bar.size(), 2u);
  const double y = -1.23 * 1.5 + 1.5 * kTop;
  expect_point(bar[0], 0.2, y);
  expect_point(bar[1], result->advance - 0.2, y);
  EXPECT_EQ(result->markup_node_count, 2u);
}

TEST(NewstrokeText, SourceIntegerTabsStopOnCellsOfFour) {
  struct Case {
    std::string text;
    double pen;
  };
  const Case cases[] = {{"a\t", 3.761904}, {"aaaa\t", 7.761904}, {"\t", 3.761904}};
  for (const Case& c : cases) {
    auto result = realize_newstroke_text(unit_request(c.text), kLimits, true);
    ASSERT_TRUE(result) << c.text;
    EXPECT_NEAR(result->advance, c.pen, 1e-12) << c.text;
    EXPECT_NEAR(result->measured_width, c.pen, 1e-12) << c.text;
    EXPECT_EQ(result->fallback_glyph_count, 0u);
  }
  std::uint64_t counter = 1;
  auto stop = cad_text_realization::advance_to_tab_stop(0.0, 0.857143, 1.0, counter);
  ASSERT_TRUE(stop);
  EXPECT_NEAR(*stop, 3.761904, 1e-12);
  EXPECT_EQ(counter, 3u);

  // A pen already past the first candidate moves on by whole groups of four cells.
  counter = 0;
  stop = cad_text_realization::advance_to_tab_stop(0.0, 5.0, 1.0, counter);
  ASSERT_TRUE(stop);
  EXPECT_NEAR(*stop, 7.761904, 1e-12);
  EXPECT_EQ(counter, 7u);

  counter = 0;
  auto refused = cad_text_realization::advance_to_tab_stop(0.0, 5.0, 0.0, counter);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "Newstroke realization produced nonfinite geometry");
  auto huge = cad_text_realization::advance_to_tab_stop(0.0, 3000.0, 1.0, counter);
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error().message,
            "PCB multiline coordinate exceeds defined Source integer arithmetic");
}

TEST(NewstrokeText, SourceIntegerAdvancesAreWholeNanometres) {
  // "A" advances 18/21 mm = 857142.857 nm, rounded to 857143.
  auto result = realize_newstroke_text(unit_request("AA"), kLimits, true);
  ASSERT_TRUE(result);
  EXPECT_NEAR(result->advance, 1.714286, 1e-12);
  NewstrokeTextRequest huge = unit_request("A");
  huge.size_x = 3000.0;  // one advance of 2.57 m leaves the 32-bit nanometre range
  auto far = realize_newstroke_text(huge, kLimits, true);
  ASSERT_FALSE(far);
  EXPECT_EQ(far.error().message,
            "PCB multiline coordinate exceeds defined Source integer arithmetic");
}

}  // namespace
}  // namespace text
