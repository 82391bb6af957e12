#include <gtest/gtest.h>
#include "data_models/model_ops/geom/geom_types.hpp"

#include <random>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "cad/kicad_tobble/cad-text-realization/fake_style/fake_style.hpp"

namespace text {
namespace {

OutlineCommand command(const char* kind, std::initializer_list<geom::FloatPoint2D> points) {
  OutlineCommand c;
  c.kind = kind;
  for (const geom::FloatPoint2D& p : points) c.points[c.point_count++] = p;
  return c;
}

std::vector<OutlineCommand> polygon(const std::vector<geom::FloatPoint2D>& ring,
                                    bool repeat_first) {
  std::vector<OutlineCommand> commands{command("move_to", {ring[0]})};
  for (std::size_t i = 1; i < ring.size(); ++i) commands.push_back(command("line_to", {ring[i]}));
  if (repeat_first) commands.push_back(command("line_to", {ring[0]}));
  commands.push_back(command("close", {}));
  return commands;
}

TEST(FakeStyle, ItalicSlantsTwelveDegreesOnTheSixteenthGrid) {
  std::vector<OutlineCommand> commands{command("move_to", {{4, 0}}), command("line_to", {{0, 4}}),
                                       command("line_to", {{0, 0}}), command("close", {})};
  ASSERT_TRUE(fake_style::apply_fake_style(commands, false, true));
  EXPECT_EQ(commands[0].points[0], (geom::FloatPoint2D{3.9375, 0.0}));
  EXPECT_EQ(commands[1].points[0], (geom::FloatPoint2D{0.8125, 4.0}));
  EXPECT_EQ(commands[2].points[0], (geom::FloatPoint2D{0.0, 0.0}));
}

TEST(FakeStyle, BoldKeepsARepeatedClosingPointOnTheMovedStart) {
  // A counter-clockwise square starting at its upper right corner, which grows by one pixel
  // (four quarter pixels) up and right while the lower left corner stays.
  auto commands = polygon({{40, 40}, {0, 40}, {0, 0}, {40, 0}}, true);
  ASSERT_TRUE(fake_style::apply_fake_style(commands, true, false));
  EXPECT_EQ(commands[0].points[0], (geom::FloatPoint2D{44, 44}));
  EXPECT_EQ(commands[4].points[0], (geom::FloatPoint2D{44, 44}));
  EXPECT_EQ(commands[2].points[0], (geom::FloatPoint2D{0, 0}));
  EXPECT_EQ(commands.size(), 6u);
  EXPECT_EQ(commands.back().kind, "close");
}

TEST(FakeStyle, DegenerateOutlinesAreNotEmboldened) {
  const std::vector<std::vector<OutlineCommand>> cases = {
      {command("move_to", {{5, 5}})},
      {command("move_to", {{5, 5}}), command("close", {})},
      {command("move_to", {{0, 0}}), command("line_to", {{10, 0}}), command("close", {})},
      {},
  };
  for (std::vector<OutlineCommand> commands : cases) {
    const auto before = commands;
    ASSERT_TRUE(fake_style::apply_fake_style(commands, true, false));
    EXPECT_EQ(commands, before);
  }
  // Beyond 0x1000000 in 26.6 the slant stays but no emboldening happens.
  auto huge = polygon({{0, 0}, {1'100'000, 0}, {1'100'000, 100}, {0, 100}}, false);
  auto slanted = huge;
  ASSERT_TRUE(fake_style::apply_fake_style(huge, true, true));
  ASSERT_TRUE(fake_style::apply_fake_style(slanted, false, true));
  EXPECT_EQ(huge, slanted);
}

TEST(FakeStyle, CoordinatesMustFitTwentySixDotSix) {
  const double limit = 134217728.0;  // 2^27 quarter pixels scale to 2^31
  struct Case {
    double x;
    bool accepted;
  };
  for (const Case& c : {Case{limit, false}, Case{limit - 0.05, true}, Case{-limit, true},
                        Case{-limit - 0.05, false}}) {
    std::vector<OutlineCommand> commands{command("move_to", {{c.x, 0}})};
    const auto before = commands;
    auto result = fake_style::apply_fake_style(commands, true, true);
    EXPECT_EQ(result.has_value(), c.accepted) << c.x;
    if (!result) {
      EXPECT_EQ(result.error(),
                (TextRealizationError{"$.fake_style",
                                      "hinted outline coordinate exceeds the FreeType 26.6 range",
                                      TextRealizationErrorKind::invalid_request}));
      EXPECT_EQ(commands, before);
    }
  }
}

TEST(FakeStyle, FixedPointHelpers) {
  FixedPoint v{3 * 64, -4 * 64};
  EXPECT_EQ(fake_style::normalize_with_length(v), 5 * 64);
  EXPECT_NEAR(v.x, 0.6 * 65536, 2);
  EXPECT_NEAR(v.y, -0.8 * 65536, 2);
  FixedPoint axis{0, -7};
  EXPECT_EQ(fake_style::normalize_with_length(axis), 7);
  EXPECT_EQ(axis, (FixedPoint{0, -0x10000}));
  FixedPoint zero{0, 0};
  EXPECT_EQ(fake_style::normalize_with_length(zero), 0);
  EXPECT_EQ(zero, (FixedPoint{0, 0}));
  EXPECT_EQ(fake_style::fixed_mul(-3, 0x8000), -2);  // -1.5 rounds away from zero
  EXPECT_EQ(fake_style::fixed_mul(3, 0x8000), 2);
  EXPECT_EQ(fake_style::fixed_mul_div(7, 3, 0), 0x7FFFFFFF);
  EXPECT_EQ(fake_style::fixed_mul_div(-7, 3, 2), -11);
}

// Line-only outlines: every command point is an outline point, so FreeType's own transform and
// emboldening can be run on the same points and compared exactly.
TEST(FakeStyle, SlantAndEmboldeningAgreeWithFreeType) {
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  std::mt19937 random(7);
  std::uniform_int_distribution<int> coordinate(-4000, 4000);
  for (int round = 0; round < 50; ++round) {
    // An outer ring and an inner ring of irregular points (quarter pixels on a 1/16 grid).
    std::vector<std::vector<geom::FloatPoint2D>> rings;
    const int sizes[] = {3 + round % 7, 3 + round % 5};
    for (int r = 0; r < 2; ++r) {
      std::vector<geom::FloatPoint2D> ring;
      for (int i = 0; i < sizes[r]; ++i) {
        ring.push_back({coordinate(random) / 16.0, coordinate(random) / 16.0});
      }
      rings.push_back(ring);
    }
    for (int style = 1; style <= 3; ++style) {
      const bool bold = style & 1, italic = style & 2;
      std::vector<OutlineCommand> commands;
      std::vector<FT_Vector> points;
      std::vector<short> ends;
      std::vector<char> tags;
      for (const auto& ring : rings) {
        for (const OutlineCommand& c : polygon(ring, false)) commands.push_back(c);
        for (const geom::FloatPoint2D& p : ring) {
          points.push_back(FT_Vector{static_cast<FT_Pos>(p.x * 16), static_cast<FT_Pos>(p.y * 16)});
          tags.push_back(FT_CURVE_TAG_ON);
        }
        ends.push_back(static_cast<short>(points.size() - 1));
      }
      FT_Outline outline{};
      outline.n_contours = static_cast<short>(ends.size());
      outline.n_points = static_cast<short>(points.size());
      outline.points = points.data();
      outline.tags = tags.data();
      outline.contours = ends.data();
      if (italic) {
        FT_Matrix slant{0xFA67, 0x3539, 0, 0x10000};
        FT_Outline_Transform(&outline, &slant);
      }
      if (bold) FT_Outline_EmboldenXY(&outline, 64, 64);

      ASSERT_TRUE(fake_style::apply_fake_style(commands, bold, italic));
      std::size_t point = 0;
      for (const OutlineCommand& c : commands) {
        if (c.kind == "close") continue;
        EXPECT_EQ(c.points[0].x * 16, static_cast<double>(points[point].x))
            << round << " " << style;
        EXPECT_EQ(c.points[0].y * 16, static_cast<double>(points[point].y))
            << round << " " << style;
        ++point;
      }
    }
  }
  FT_Done_FreeType(library);
}

}  // namespace
}  // namespace text
