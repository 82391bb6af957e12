#include <gtest/gtest.h>

#include <cmath>

#include "cad/kicad_tobble/cad-text-realization/tests/font_files.hpp"
#include "cad/kicad_tobble/cad-text-realization/tests/generous_limits.hpp"
#include "cad/kicad_tobble/cad-text-realization/text_contours/text_contours.hpp"

namespace text {
namespace {

using cad_text_realization::build_text_contours;
using cad_text_realization::build_unhinted_text_contours;
using cad_text_realization::layout_styled_runs;

using testing::kMany;
const TextContourLimits& kLimits = testing::kGenerousContourLimits;

class TextContours : public ::testing::Test {
 protected:
  void SetUp() override { use(testing::kDejaVuSans); }
  void use(const char* path) {
    font = testing::read_font(path);
    ASSERT_FALSE(font.empty());
    request.size_x = 1.0;
    request.size_y = 1.0;
    request.tolerance = 1.0;
    request.shaping.font_id = "embedded_font";
    request.shaping.font_sha256 = testing::digest_of(font);
    request.shaping.x_scale = 1433;
    request.shaping.y_scale = 1433;
  }
  TextContourRequest with_text(std::string text) const {
    TextContourRequest r = request;
    r.shaping.text = std::move(text);
    return r;
  }
  std::vector<std::uint8_t> font;
  TextContourRequest request;
};

std::uint64_t point_total(const TextContourResult& result) {
  std::uint64_t n = 0;
  for (const Contour& c : result.contours) n += c.size();
  return n;
}

TEST_F(TextContours, BaseRunsGiveGlyphContoursInOutputUnits) {
  ShapingRequest block = request.shaping;
  block.text = "O B";
  auto faces = layout_styled_runs(font, block, kLimits);
  ASSERT_TRUE(faces);
  EXPECT_FALSE(faces->script_face);
  auto result = build_text_contours(*faces, with_text("O B"), kLimits, 0);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->glyph_count, 3u);
  EXPECT_EQ(result->glyph_contour_counts, (std::vector<std::uint64_t>{2, 3}));
  EXPECT_EQ(result->contours.size(), 5u);
  EXPECT_EQ(result->outline_less_glyph_count, 0u);
  EXPECT_EQ(result->notdef_glyph_count, 0u);
  EXPECT_EQ(result->units_per_em, 2048);
  EXPECT_GT(result->bezier_work, 0u);
  EXPECT_TRUE(std::signbit(result->advance_y));
  // O (1612), space (651) and B (1405) font units at 1.4 sizes per em, on the face-unit grid.
  EXPECT_NEAR(result->advance_x, (1612.0 + 651 + 1405) / 2048 * 1.4, 0.003);
  // Glyphs stand on the baseline with y growing downward: the O's top lies at negative y.
  double top = 0.0;
  for (int c = 0; c < 2; ++c) {
    for (const ContourPoint& p : result->contours[c]) top = std::min(top, p.y);
  }
  EXPECT_NEAR(top, -1520.0 / 2048 * 1.4, 0.01);  // the O reaches 1520 font units

  auto sub = build_text_contours(*faces, with_text("2"), kLimits, 1);
  ASSERT_FALSE(sub);
  EXPECT_EQ(sub.error(),
            (TextContourError{"$.markup", "styled run requested without a styled outline face",
                              TextContourErrorKind::invalid_request}));
}

TEST_F(TextContours, ScriptRunsAreSmallerAndShifted) {
  ShapingRequest block = request.shaping;
  block.text = "x^{2}";
  auto faces = layout_styled_runs(font, block, kLimits);
  ASSERT_TRUE(faces);
  ASSERT_TRUE(faces->script_face);
  auto base = build_text_contours(*faces, with_text("2"), kLimits, 0);
  auto sup = build_text_contours(*faces, with_text("2"), kLimits, 2);
  auto sub = build_text_contours(*faces, with_text("2"), kLimits, 1);
  ASSERT_TRUE(base && sup && sub);
  const auto extent = [](const TextContourResult& r) {
    double lo = 1e9, hi = -1e9;
    for (const Contour& c : r.contours)
      for (const ContourPoint& p : c) lo = std::min(lo, p.y), hi = std::max(hi, p.y);
    return std::pair{lo, hi};
  };
  const auto [base_top, base_bottom] = extent(*base);
  const auto [sup_top, sup_bottom] = extent(*sup);
  const auto [sub_top, sub_bottom] = extent(*sub);
  EXPECT_NEAR((sup_bottom - sup_top) / (base_bottom - base_top), 917.0 / 1433, 0.03);
  // Superscript baseline 0.45 em above, subscript 0.25 em below (script em of 917 face units).
  EXPECT_NEAR(sup_bottom, -0.45 * 917 / 1433 * 1.4, 0.02);
  EXPECT_NEAR(sub_bottom, 0.25 * 917 / 1433 * 1.4, 0.02);
  EXPECT_NEAR(sup->advance_x / base->advance_x, 917.0 / 1433, 0.01);
  // The script pen stands on whole script-face units: the base advance in shaping units, scaled
  // by 917 / 1433 and truncated.
  const double unit = 1.4 / 1433;
  const double shaping_units = std::round(base->advance_x / unit);
  EXPECT_NEAR(sub->advance_x / unit, std::trunc(shaping_units * 917 / 1433), 1e-6);
}

TEST_F(TextContours, EmptyTextsAndBadRequests) {
  ShapingRequest block = request.shaping;
  auto faces = layout_styled_runs(font, block, kLimits);
  ASSERT_TRUE(faces);
  auto empty = build_text_contours(*faces, with_text(""), kLimits, 0);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->contours.empty());
  EXPECT_EQ(empty->advance_x, 0.0);
  EXPECT_EQ(empty->glyph_count, 0u);

  const TextContourError bad{
      "$",
      "text contour sizes and scales must be positive; origins and tolerance "
      "must be finite",
      TextContourErrorKind::invalid_request};
  TextContourRequest zero = with_text("A");
  zero.size_x = 0.0;
  EXPECT_EQ(build_text_contours(*faces, zero, kLimits, 0).error(), bad);
  TextContourRequest scale = with_text("A");
  scale.shaping.x_scale = 0;
  EXPECT_EQ(build_unhinted_text_contours(font, scale, kLimits).error(), bad);
}

TEST_F(TextContours, PointAndContourLimitsAreInclusive) {
  auto full = build_unhinted_text_contours(font, with_text("O8"), kLimits);
  ASSERT_TRUE(full);
  const std::uint64_t points = point_total(*full);
  const std::uint64_t contours = full->contours.size();
  EXPECT_EQ(contours, 5u);

  TextContourLimits limits = kLimits;
  limits.max_points = points;
  EXPECT_TRUE(build_unhinted_text_contours(font, with_text("O8"), limits));
  limits.max_points = points - 1;
  EXPECT_EQ(build_unhinted_text_contours(font, with_text("O8"), limits).error(),
            (TextContourError{"$.contours.points", "retained contour point limit exceeded",
                              TextContourErrorKind::resource_limit}));
  limits = kLimits;
  limits.max_contours = contours;
  EXPECT_TRUE(build_unhinted_text_contours(font, with_text("O8"), limits));
  limits.max_contours = contours - 1;
  EXPECT_EQ(build_unhinted_text_contours(font, with_text("O8"), limits).error().message,
            "retained contour count limit exceeded");
  limits = kLimits;
  limits.max_outline_commands = full->outline_commands - 1;
  EXPECT_EQ(build_unhinted_text_contours(font, with_text("O8"), limits).error().kind,
            TextContourErrorKind::resource_limit);
  limits = kLimits;
  limits.max_bezier_work = 3;
  auto work = build_unhinted_text_contours(font, with_text("O8"), limits);
  ASSERT_FALSE(work);
  EXPECT_EQ(work.error().path, "$.contours");
  EXPECT_EQ(work.error().kind, TextContourErrorKind::resource_limit);
}

TEST_F(TextContours, UnhintedRunsRefuseSyntheticStylesOnceAGlyphHasAnOutline) {
  TextContourRequest bold = with_text("");
  bold.fake_bold = true;
  EXPECT_TRUE(build_unhinted_text_contours(font, bold, kLimits));
  bold.shaping.text = " ";
  EXPECT_EQ(build_unhinted_text_contours(font, bold, kLimits).error(),
            (TextContourError{"$.fake_style",
                              "fake bold/italic synthesis requires the hinted outline path",
                              TextContourErrorKind::invalid_request}));
}

TEST_F(TextContours, HintedSyntheticBoldWidensGlyphs) {
  ShapingRequest block = request.shaping;
  block.text = "l";
  auto faces = layout_styled_runs(font, block, kLimits);
  ASSERT_TRUE(faces);
  TextContourRequest bold = with_text("l");
  bold.fake_bold = true;
  auto plain = build_text_contours(*faces, with_text("l"), kLimits, 0);
  auto heavy = build_text_contours(*faces, bold, kLimits, 0);
  ASSERT_TRUE(plain && heavy);
  const auto width = [](const TextContourResult& r) {
    double lo = 1e9, hi = -1e9;
    for (const ContourPoint& p : r.contours[0]) lo = std::min(lo, p.x), hi = std::max(hi, p.x);
    return hi - lo;
  };
  // One pixel at 358.25 pixels per em is 1.4 / 358.25 output units.
  EXPECT_NEAR(width(*heavy) - width(*plain), 1.4 / 358.25, 1e-9);
}

TEST_F(TextContours, CffOutlinesFlattenTheirCubics) {
  use(testing::kCantarell);
  auto result = build_unhinted_text_contours(font, with_text("O"), kLimits);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->contours.size(), 2u);
  EXPECT_GT(result->bezier_work, 0u);
  EXPECT_GT(result->contours[0].size(), 8u);
}

}  // namespace
}  // namespace text
