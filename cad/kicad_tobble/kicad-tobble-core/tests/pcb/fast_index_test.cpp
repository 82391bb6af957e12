// The one-pass board index must give exactly the forms of the projection path, or give up.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/fast_index.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/read_pcb.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/tests/pcb/fixture_boards.hpp"

namespace kicad::pcb_file {
namespace {

namespace fs = std::filesystem;

// The forms the projection path gives: root, top-level forms, children of each footprint.
FastBoardIndex projected_index(std::string_view source) {
  FastBoardIndex out;
  sexpr::FormSelector selector;
  selector.min_depth = 0;
  selector.max_depth = 1;
  auto forms = sexpr::project_forms(source, selector, {kNoBound, 512, kNoBound, 1 << 20});
  EXPECT_TRUE(forms) << forms.error().to_string();
  for (auto& form : *forms) {
    if (form.depth == 0) {
      out.root = form;
      continue;
    }
    if (form.head && (*form.head == "footprint" || *form.head == "module")) {
      auto children = project_child_forms(source, form, kNoBound, PcbReadLimits{});
      EXPECT_TRUE(children);
      out.footprint_children.push_back(*children);
    }
    out.top_level.push_back(form);
  }
  return out;
}

void expect_same_index(std::string_view source) {
  auto fast = fast_index_board(source, PcbReadLimits{});
  ASSERT_TRUE(fast.has_value());
  const FastBoardIndex exact = projected_index(source);
  EXPECT_EQ(fast->root, exact.root);
  ASSERT_EQ(fast->top_level.size(), exact.top_level.size());
  for (std::size_t i = 0; i < exact.top_level.size(); ++i) {
    ASSERT_EQ(fast->top_level[i], exact.top_level[i]) << "top-level form " << i;
  }
  ASSERT_EQ(fast->footprint_children.size(), exact.footprint_children.size());
  for (std::size_t i = 0; i < exact.footprint_children.size(); ++i) {
    ASSERT_EQ(fast->footprint_children[i], exact.footprint_children[i]) << "footprint " << i;
  }
}

TEST(PcbFastIndex, SameFormsAsTheProjection) {
  const std::vector<std::string> sources = {
      "(kicad_pcb)",
      "(kicad_pcb (net 1 \"a\")\r\n  (footprint \"x\"\r  (pad 1 smd rect) ((x)) (fp_text \"µΩ\" "
      "b))\n)",
      "(kicad_pcb\n\t(gr_text \"line one\nline \\\"two\\\"\\\n three ΩΩ\" (at 1 2))  (segment "
      "(start 0 0)))",
      "(kicad_pcb (module m (pad 1 thru_hole circle (teardrops best_length_ratio 0.5) max_length "
      "1) "
      "enabled)) (fp_line)) ((headless)) (5 x))",
      "(kicad_pcb (footprint a\v\x01 (b\"c d\"e)))",
      "(kicad_pcb\r\n (footprint f\r\n  (pad 1 (at 1\r\n2) (teardrops (max_width 2)\r (enabled "
      "yes)))\r\n  (fp_text \"v\" (x\v\"(q\" y#z))))\r\n (zone (fill (xy 1 2)\n(xy 3 4)))\r\n)",
      "(kicad_pcb (footprint f (pad 1 (teardrops max_width 1) (x)) y) (z)) (segment))",
  };
  for (const auto& source : sources) {
    SCOPED_TRACE(source);
    expect_same_index(source);
  }
}

TEST(PcbFastIndex, GivesUpOnUnusualText) {
  const std::vector<std::string> sources = {
      "",
      "# comment\n(kicad_pcb)",
      "(kicad_pcb (net 1 Ω))",
      "(kicad_pcb (\"quoted\" 1))",
      "(kicad_pcb) (kicad_pcb)",
      "(kicad_sch)",
      "(kicad_pcb (net 1)",
      "(kicad_pcb))",
      "x (kicad_pcb)",
      "(kicad_pcb (net \"unterminated))",
  };
  for (const auto& source : sources) {
    SCOPED_TRACE(source);
    EXPECT_FALSE(fast_index_board(source, PcbReadLimits{}).has_value());
  }
  PcbReadLimits limits;
  limits.max_footprint_items = 1;
  EXPECT_FALSE(fast_index_board("(kicad_pcb (footprint x (a) (b)))", limits));
  limits = {};
  limits.max_depth = 2;
  EXPECT_FALSE(fast_index_board("(kicad_pcb (a (b (c (d)))))", limits));
}

TEST(PcbFastIndex, EveryFixtureBoardTakesTheFastPathWithTheSameForms) {
  std::size_t boards = 0;
  for (const auto& board : testing::fixture_boards()) {
    SCOPED_TRACE(board.path.string());
    expect_same_index(board.source);
    ++boards;
  }
  EXPECT_GE(boards, 6u);
}

}  // namespace
}  // namespace kicad::pcb_file
