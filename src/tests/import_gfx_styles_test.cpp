// Saved boards whose texts and code marks carry every gfx style go through `tarn import`
// unchanged, and a fault deep inside a board text's style is named by the gfx union around it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "data_models/data_models/gfx/contracts/tests/gfx_samples.hpp"
#include "data_models/data_models/pcb/contracts/board_io.hpp"
#include "src/tests/board_json_samples.hpp"
#include "src/tests/publish_test_support.hpp"
#include "src/tests/tarn_process.hpp"

namespace tarn {
namespace {

namespace fs = std::filesystem;
using publish_test::TempDirTest;
using testing::run_tarn;

class ImportGfxStyles : public TempDirTest {
 protected:
  // The maximal sample board, which holds a board text and a board code mark.
  pcb::PcbBoard sample_board() {
    auto bytes = testing::sample_board_json(true, 0);
    EXPECT_TRUE(bytes.has_value());
    auto board = pcb::read_pcb_board_json(*bytes);
    EXPECT_TRUE(board.has_value()) << board.error();
    EXPECT_TRUE(board->text.has_value() && !board->text->empty());
    EXPECT_TRUE(board->code_marks.has_value() && !board->code_marks->empty());
    return std::move(*board);
  }

  void save(const std::string& name, const pcb::PcbBoard& board) {
    std::string text;
    ASSERT_TRUE(pcb::write_pcb_board_json(board, text).has_value());
    write_file(dir_ / name, text);
  }
};

TEST_F(ImportGfxStyles, TextsAndCodeMarksInEveryGfxStyleAreWrittenAgainByteForByte) {
  const auto styles = gfx::samples::every_text_style();
  const auto layouts = gfx::samples::every_text_layout();
  const auto marks = gfx::samples::every_code_mark();
  const std::size_t boards = std::max({styles.size(), layouts.size(), marks.size()});
  for (std::size_t i = 0; i < boards; ++i) {
    SCOPED_TRACE("board " + std::to_string(i));
    pcb::PcbBoard board = sample_board();
    board.text->front().style = styles[i % styles.size()];
    board.text->front().layout = layouts[i % layouts.size()];
    board.code_marks->front().code_mark = marks[i % marks.size()];
    const std::string in = "in" + std::to_string(i) + ".pcb-a0.json";
    const std::string out = "out" + std::to_string(i) + ".pcb-a0.json";
    save(in, board);
    const auto run = run_tarn(dir_, {"import", in, "-o", out, "--quiet"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read_file(dir_ / out), read_file(dir_ / in));
  }
}

TEST_F(ImportGfxStyles, AZeroStrokeWidthInsideABoardTextStyleIsNamedByItsUnion) {
  const gfx::GfxAppearance zero_width = gfx::samples::solid("#FF000000", 0);
  struct Case {
    std::string what;
    std::string message;
  };
  const Case cases[] = {
      {"text", "data did not match any variant of untagged enum GfxStroke"},
      {"caption", "data did not match any variant of untagged enum GfxCodeCaption"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pcb::PcbBoard board = sample_board();
    if (c.what == "text") {
      board.text->front().style.shape_appearance =
          gfx::GfxShapeAppearance{.appearance = zero_width, .shape = gfx::GfxBoxShapeRect{}};
    } else {
      gfx::GfxTextStyle style = gfx::samples::every_text_style()[0];
      style.shape_appearance->appearance = zero_width;
      board.code_marks->front().code_mark.caption =
          gfx::GfxCodeCaptionBelow{.gap_nm = 0,
                                   .layout = gfx::samples::every_text_layout()[0],
                                   .source = gfx::GfxCodeCaptionSource::encodedPayload,
                                   .style = style};
    }
    save("bad.pcb-a0.json", board);
    const auto run = run_tarn(dir_, {"import", "bad.pcb-a0.json", "-o", "out.json", "--quiet"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "tarn: Invalid canonical PCB JSON: " + c.message + "\n");
    EXPECT_FALSE(fs::exists(dir_ / "out.json"));
  }
}

// Faults of a board text's and code mark's gfx members: the enumerations and records read from
// the document name their own fault, a fault inside a gfx union only the union.
TEST_F(ImportGfxStyles, GfxFaultsOfABoardTextAreNamedInTheReadersWords) {
  pcb::PcbBoard board = sample_board();
  board.text->front().style = gfx::samples::every_text_style()[0];
  board.code_marks->front().code_mark = gfx::samples::every_code_mark()[0];
  std::string good;
  ASSERT_TRUE(pcb::write_pcb_board_json(board, good).has_value());
  struct Case {
    std::string from;
    std::string to;
    std::string message;
  };
  const Case cases[] = {
      {R"("text_composite":"clear")", R"("text_composite":{"xor":null})", ""},
      {R"("text_composite":"clear")", R"("text_composite":{"xor":1})",
       "invalid type: number, expected unit"},
      {R"("text_composite":"clear")", R"("text_composite":{})",
       "invalid value: map, expected map with a single key"},
      {R"("text_composite":"clear")", R"("text_composite":"Xor")",
       "unknown variant `Xor`, expected one of `source_over`, `set`, `clear`, `xor`"},
      {R"("polarity":"reverse")", R"("polarity":"inverse")",
       "unknown variant `inverse`, expected `normal` or `reverse`"},
      {R"("caption":{"kind":"none"})", R"("caption":{"kind":"none"},"frame":1)",
       "unknown field `frame`, expected one of `caption`, `margins`, `sizing`, `style`, "
       "`symbology`"},
      {R"("height_nm":1,"kind":"uniform_height")", R"("height_nm":0,"kind":"uniform_height")",
       "data did not match any variant of untagged enum GfxFont"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    std::string text = good;
    const std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    text.replace(at, c.from.size(), c.to);
    auto read = pcb::read_pcb_board_json(text);
    if (c.message.empty()) {
      EXPECT_TRUE(read.has_value()) << read.error();
    } else {
      ASSERT_FALSE(read.has_value());
      EXPECT_EQ(read.error(), c.message);
    }
  }
}

}  // namespace
}  // namespace tarn
