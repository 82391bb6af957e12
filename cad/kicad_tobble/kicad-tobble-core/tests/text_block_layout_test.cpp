#include "cad/kicad_tobble/kicad-tobble-core/text_layout/text_block_layout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <numeric>

#include "base/sha256.hpp"
#include "cad/kicad_tobble/cad-text-realization/tests/font_files.hpp"
#include "cad/kicad_tobble/cad-text-realization/tests/generous_limits.hpp"

namespace kicad {
namespace {

using namespace text_block_layout;

using text::testing::kMany;
const text::TextContourLimits& kOutline = text::testing::kGenerousContourLimits;
const TextBlockLimits kLimits{kOutline, 1024, 4096, kMany, kMany, kMany, 4096};

class TextBlockLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    font = text::testing::read_font(text::testing::kDejaVuSans);
    ASSERT_FALSE(font.empty());
    shaping.font_id = "embedded_font";
    shaping.font_sha256 = base::digest_hex(base::sha256(font));
    shaping.x_scale = 1433;
    shaping.y_scale = 1433;
  }

  TextBlockRequest request_for(std::string text, double stroke_width = 0.15) {
    shaping.text = std::move(text);
    return TextBlockRequest{1.0, 1.0, 0, 0, 0, 1.0, stroke_width, 1.0, shaping};
  }

  // Lays out the whole text as one line.
  TextLayoutResult<LaidOutLine> one_line(const TextBlockRequest& request,
                                         const TextBlockLimits& limits = kLimits) {
    faces = text::cad_text_realization::layout_styled_runs(font, request.shaping, limits.outline);
    EXPECT_TRUE(faces) << faces.error().message;
    const LineLayoutContext context{limits, *count_run_metadata_bytes(request.shaping), *faces,
                                    request};
    return layout_line(context, 0, request.shaping.text.size(), markup_nodes, totals);
  }

  std::vector<std::uint8_t> font;
  text::ShapingRequest shaping;
  text::ContourOutcome<text::StyledTextFaces> faces = std::unexpected(text::TextContourError{});
  std::uint64_t markup_nodes = 0;
  TextLayoutAggregates totals;
};

TEST(TextLayoutChecks, RequestSpansMetadataAndSegments) {
  text::ShapingRequest shaping;
  shaping.text = "abc";
  const auto check = [&](TextBlockRequest request, std::uint64_t max_bytes = 3) {
    auto tab = validate_block_request(request, max_bytes);
    return tab ? std::string("ok") : tab.error().path + " " + tab.error().message;
  };
  EXPECT_EQ(check({1, 1, 0, 0, 0, 1, -1, 0, shaping}), "ok");
  EXPECT_EQ(*validate_block_request({2, 1, 0, 0, 0, 1, 0, 0, shaping}, 3), 4.8);
  EXPECT_EQ(check({1, 1, 0, 0, 0, 1, 0, 0, shaping}, 2), "$.text text block byte limit exceeded");
  EXPECT_EQ(check({1, 1, 0, 0, 0, 0, 0, 0, shaping}),
            "$.line_spacing line spacing must be positive and finite");
  EXPECT_EQ(check({-1, 1, 0, 0, 0, 1, 0, 0, shaping}),
            "$.size_x derived tab width must be positive and finite");
  EXPECT_EQ(check({1, 1, 0, 0, 0, 1, INFINITY, 0, shaping}),
            "$.stroke_width stroke width must be finite");

  EXPECT_EQ(*split_spans("", '\t', 1, "$.runs"), (std::vector<ByteSpanU>{{0, 0}}));
  EXPECT_EQ(*split_spans("a\tb\t", '\t', 3, "$.runs"),
            (std::vector<ByteSpanU>{{0, 1}, {2, 3}, {4, 4}}));
  auto over = split_spans("a\tb", '\t', 1, "$.runs");
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error(), (TextLayoutError{"$.runs", "text delimiter span limit exceeded", 0}));

  shaping.font_id = "f";
  shaping.font_sha256 = std::string(64, 'a');
  shaping.script = "latn";
  shaping.features = {{"kern", 1, 0, 4294967295u}, {"liga", 0, 0, 1}};
  shaping.variations = {{"wght", 400}};
  EXPECT_EQ(*count_run_metadata_bytes(shaping), 1u + 64 + 16 + 4 + 8 + 4);

  EXPECT_EQ(overbar_segment_count(0.15), 21u);
  EXPECT_EQ(overbar_segment_count(1.8e-7), 21u);
  EXPECT_EQ(overbar_segment_count(1e-10), 8u);
  EXPECT_EQ(overbar_segment_count(std::nan("")), 8u);
}

TEST_F(TextBlockLayout, TabsMoveThePenToTheNextStop) {
  auto line = one_line(request_for("i\tW"));
  ASSERT_TRUE(line) << line.error().message;
  ASSERT_EQ(line->items.size(), 2u);
  const auto& first = std::get<RunItem>(line->items[0]);
  const auto& second = std::get<RunItem>(line->items[1]);
  EXPECT_EQ(first.start_x, 0);
  ASSERT_LT(first.outline.advance_x, 2.4);
  EXPECT_DOUBLE_EQ(second.start_x, 2.4);
  EXPECT_DOUBLE_EQ(line->width, 2.4 + second.outline.advance_x);
  EXPECT_EQ(totals.runs, 2u);

  totals = {};
  auto trailing = one_line(request_for("i\t"));
  ASSERT_TRUE(trailing);
  ASSERT_EQ(trailing->items.size(), 2u);
  EXPECT_DOUBLE_EQ(trailing->width, 2.4);
  EXPECT_TRUE(std::get<RunItem>(trailing->items[1]).outline.contours.empty());

  TextBlockLimits one_run = kLimits;
  one_run.max_text_runs = 1;
  totals = {};
  auto limited = one_line(request_for("i\tW"), one_run);
  ASSERT_FALSE(limited);
  EXPECT_EQ(limited.error(), (TextLayoutError{"$.runs", "text delimiter span limit exceeded", 0}));
  EXPECT_EQ(totals.runs, 0u);
}

TEST_F(TextBlockLayout, OverbarsAndTheirCharges) {
  auto plain = one_line(request_for("AB"));
  ASSERT_TRUE(plain);
  const double advance = plain->width;
  const std::uint64_t plain_contours = totals.contours;
  const std::uint64_t plain_points = totals.points;

  totals = {};
  auto barred = one_line(request_for("~{AB}"));
  ASSERT_TRUE(barred) << barred.error().message;
  ASSERT_EQ(barred->items.size(), 2u);
  const auto& bar = std::get<OverbarItem>(barred->items[1]);
  EXPECT_DOUBLE_EQ(bar.start_x, 0.1);
  EXPECT_DOUBLE_EQ(bar.end_x, advance - 0.1);
  EXPECT_EQ(totals.contours, plain_contours + 1);
  EXPECT_EQ(totals.points, plain_points + 28);

  totals = {};
  auto unstroked = one_line(request_for("~{AB}", 0));
  ASSERT_TRUE(unstroked);
  EXPECT_EQ(unstroked->items.size(), 1u);
  EXPECT_EQ(totals.contours, plain_contours);

  totals = {};
  auto empty = one_line(request_for("x~{}"));
  ASSERT_TRUE(empty);
  const auto& empty_bar = std::get<OverbarItem>(empty->items.back());
  EXPECT_GT(empty_bar.start_x, empty_bar.end_x);
}

TEST_F(TextBlockLayout, FeaturesAreRebasedToTheirRun) {
  shaping.features = {{"liga", 1, 2, 5}, {"kern", 1, 0, 4294967295u}};
  TextBlockRequest request = request_for("abcd\tefgh");
  auto line = one_line(request);
  ASSERT_TRUE(line) << line.error().message;
  EXPECT_EQ(totals.feature_inspections, 4u);
  EXPECT_EQ(totals.feature_applications, 3u);  // liga on the first run only, kern on both

  TextBlockLimits two_applications = kLimits;
  two_applications.max_feature_applications = 2;
  totals = {};
  auto limited = one_line(request, two_applications);
  ASSERT_FALSE(limited);
  EXPECT_EQ(limited.error().path, "$.features.applications");
}

TEST_F(TextBlockLayout, BlocksShareTheirTotalsAcrossLines) {
  TextBlockLimits tight = kLimits;
  tight.outline.shaping.max_glyphs = 3;
  EXPECT_TRUE(layout_block(font, request_for("AB"), tight));
  EXPECT_TRUE(layout_block(font, request_for("CD"), tight));
  // Each line fits alone; the second one meets what the first left of the shared budget.
  auto shared = layout_block(font, request_for("AB\nCD"), tight);
  ASSERT_FALSE(shared);
  EXPECT_EQ(shared.error().kind, 0) << shared.error().message;
}

TEST_F(TextBlockLayout, BlockMetricsJustificationAndPlacement) {
  auto empty = layout_block(font, request_for(""), kLimits);
  ASSERT_TRUE(empty) << empty.error().message;
  EXPECT_TRUE(empty->line_widths.empty());
  EXPECT_EQ(empty->max_line_width, 0);
  EXPECT_DOUBLE_EQ(empty->block_height, 1.17);
  EXPECT_TRUE(empty->contours.empty());

  EXPECT_EQ(layout_block(font, request_for("\n"), kLimits)->line_widths.size(), 1u);
  EXPECT_EQ(layout_block(font, request_for("A\n"), kLimits)->line_widths.size(), 1u);
  EXPECT_EQ(layout_block(font, request_for("A\n\n"), kLimits)->line_widths.size(), 2u);

  TextBlockRequest three = request_for("A\nB\nC");
  const text::ShapingRequest copy = shaping;
  TextBlockRequest big{1.0, 2.0, 0, 0, 0, 1.0, 0.15, 1.0, copy};
  auto tall = layout_block(font, big, kLimits);
  ASSERT_TRUE(tall);
  EXPECT_NEAR(tall->block_height, 9.06, 1e-12);
  const std::uint64_t grouped =
      std::accumulate(tall->group_sizes.begin(), tall->group_sizes.end(), std::uint64_t{0});
  EXPECT_EQ(grouped, tall->contours.size());
  (void)three;

  // Right justification ends the line at the position; every point then lies left of it.
  TextBlockRequest right = request_for("~{AB}");
  right.h_justify = 2;
  right.position_x = 10;
  auto placed = layout_block(font, right, kLimits);
  ASSERT_TRUE(placed) << placed.error().message;
  ASSERT_FALSE(placed->contours.empty());
  EXPECT_EQ(placed->group_sizes.back(), 1u);
  EXPECT_EQ(placed->contours.back().size(), 28u);
  for (const auto& contour : placed->contours) {
    for (const auto& point : contour) EXPECT_LE(point.x, 10.0 + 0.08);
  }

  // Mirroring reflects every x about the position.
  TextBlockRequest plain = request_for("AB", 0);
  auto unmirrored = layout_block(font, plain, kLimits);
  plain.mirrored = true;
  auto mirrored = layout_block(font, plain, kLimits);
  ASSERT_TRUE(unmirrored && mirrored);
  ASSERT_EQ(unmirrored->contours.size(), mirrored->contours.size());
  EXPECT_DOUBLE_EQ(mirrored->contours[0][0].x, -unmirrored->contours[0][0].x);
  EXPECT_DOUBLE_EQ(mirrored->contours[0][0].y, unmirrored->contours[0][0].y);

  shaping.direction = 2;
  auto vertical = layout_block(font, request_for("AB"), kLimits);
  ASSERT_FALSE(vertical);
  EXPECT_EQ(vertical.error().path, "$.shaping.direction");
}

TEST(TextBlockPlacement, CapsulesFollowTheTransformedSegment) {
  text::ShapingRequest shaping;
  TextBlockRequest request{1.0, 1.0, 0, 0, 90, 1.0, 0.2, 1.0, shaping};
  std::vector<LaidOutLine> lines(1);
  lines[0].items.emplace_back(OverbarItem{0.1, 1.1});
  lines[0].width = 1.2;
  BlockMetrics metrics;
  metrics.line_pitch = 1.68;
  metrics.block_height = 1.17;
  metrics.first_baseline = 1.0;
  metrics.line_widths = {1.2};
  auto placed = place_block(request, lines, {}, metrics);
  ASSERT_TRUE(placed) << placed.error().message;
  ASSERT_EQ(placed->contours.size(), 1u);
  const auto& capsule = placed->contours[0];
  EXPECT_EQ(capsule.size(), 28u);
  // The segment runs along y after a quarter turn: the capsule is 0.2 wide in x and
  // 1.0 + 0.2 long in y.
  double min_x = 1e9, max_x = -1e9, min_y = 1e9, max_y = -1e9;
  for (const auto& p : capsule) {
    min_x = std::min(min_x, p.x);
    max_x = std::max(max_x, p.x);
    min_y = std::min(min_y, p.y);
    max_y = std::max(max_y, p.y);
  }
  EXPECT_NEAR(max_x - min_x, 0.2, 1e-3);
  EXPECT_NEAR(max_y - min_y, 1.2, 2e-3);
}

}  // namespace
}  // namespace kicad
