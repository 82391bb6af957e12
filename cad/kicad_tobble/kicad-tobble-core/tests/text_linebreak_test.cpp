#include "cad/kicad_tobble/kicad-tobble-core/text_layout/text_linebreak.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "base/sha256.hpp"
#include "cad/kicad_tobble/cad-text-realization/tests/font_files.hpp"
#include "cad/kicad_tobble/cad-text-realization/tests/generous_limits.hpp"

namespace kicad {
namespace {

using text::testing::kMany;
const text::TextContourLimits& kOutline = text::testing::kGenerousContourLimits;
const LineBreakLimits kLimits{{kOutline, 1024, 4096, kMany, kMany, kMany, 4096}, 4096, 4096};

class TextLinebreak : public ::testing::Test {
 protected:
  void SetUp() override {
    font = text::testing::read_font(text::testing::kDejaVuSans);
    ASSERT_FALSE(font.empty());
    shaping.font_id = "embedded_font";
    shaping.font_sha256 = base::digest_hex(base::sha256(font));
    shaping.x_scale = 1433;
    shaping.y_scale = 1433;
  }

  double width_of(std::string text) {
    shaping.text = std::move(text);
    auto block = text_block_layout::layout_block(
        font, TextBlockRequest{1, 1, 0, 0, 0, 1, 0, 0, shaping}, kLimits.block);
    EXPECT_TRUE(block);
    return block->line_widths.at(0);
  }

  std::string wrap(std::string text, double column, double stroke = 0,
                   const LineBreakLimits& limits = kLimits) {
    shaping.text = std::move(text);
    auto wrapped = text_linebreak::break_lines(
        font, TextBlockRequest{1, 1, 0, 0, 0, 1, stroke, 0, shaping}, column, limits);
    return wrapped ? *wrapped : "error: " + wrapped.error().path + " " + wrapped.error().message;
  }

  std::vector<std::uint8_t> font;
  text::ShapingRequest shaping;
};

TEST_F(TextLinebreak, ColumnWidthEdgesAndTextsWithoutSpaces) {
  EXPECT_EQ(wrap("aa bb", 0), "aa bb");
  EXPECT_EQ(wrap("aa bb", -1), "aa bb");
  EXPECT_EQ(wrap("aa bb", -0.0), "aa bb");
  EXPECT_EQ(wrap("aa bb", INFINITY), "error: $.column_width column width must be finite");
  EXPECT_EQ(wrap("aa bb", std::nan("")), "error: $.column_width column width must be finite");
  EXPECT_EQ(wrap("averyveryverylongword", 0.5), "averyveryverylongword");
  EXPECT_EQ(wrap("", 1), "");
  LineBreakLimits small = kLimits;
  small.max_output_bytes = 4;
  EXPECT_EQ(wrap("abcde", 0, 0, small), "error: $.output linebreak output byte limit exceeded");
}

TEST_F(TextLinebreak, WrapsAtSpacesOnly) {
  const double aa = width_of("aa");
  const double bb = width_of("bb");
  const double space = width_of(" ");
  ASSERT_GT(space, 0);
  EXPECT_EQ(wrap("aa bb", aa + space + bb + 0.01), "aa bb");
  EXPECT_EQ(wrap("aa bb", aa + space + bb - 0.01), "aa\nbb");
  EXPECT_EQ(wrap("aa bb", aa + 0.01), "aa\nbb");
  EXPECT_EQ(wrap("aa  bb", aa + 2 * space + bb + 0.01), "aa  bb");
  EXPECT_EQ(wrap("aa  ", 100), "aa");
  EXPECT_EQ(wrap("  aa", 100), "  aa");
  EXPECT_EQ(wrap("a b\n\nc\n", 100), "a b\n\nc\n");
  // The first group of a paragraph is always placed, however wide.
  EXPECT_EQ(wrap("wwwwww b", 0.5), "wwwwww\nb");
  // A markup group is one token; the word glued to it joins its group.
  EXPECT_EQ(wrap("x^{a b}y z", width_of("x^{a b}y") + 0.01), "x^{a b}y\nz");
  // A stroke wider than the column leaves no room after the first group.
  EXPECT_EQ(wrap("a b c", 1, 100), "a\nb\nc");
  // Spaces that meet a wrap: the line feed comes at the first space that does not fit.
  EXPECT_EQ(wrap("aa  ", aa + 0.01), "aa\n");
}

TEST_F(TextLinebreak, TokenLimitCountsEveryToken) {
  LineBreakLimits two = kLimits;
  two.max_tokens = 2;  // "aa " and "bb"
  EXPECT_EQ(wrap("aa bb", 100, 0, two), "aa bb");
  LineBreakLimits one = kLimits;
  one.max_tokens = 1;
  EXPECT_EQ(wrap("aa bb", 100, 0, one), "error: $.tokens linebreak token limit exceeded");
}

}  // namespace
}  // namespace kicad
