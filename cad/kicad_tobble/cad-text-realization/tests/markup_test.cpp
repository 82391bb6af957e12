#include <gtest/gtest.h>

#include <string>

#include "cad/kicad_tobble/cad-text-realization/text_markup/markup.hpp"

namespace text {
namespace {

// Compact text form of a tree: leaves as [start,end), groups as sub(...), sup(...), bar(...).
std::string describe(const MarkupTree& tree, const std::vector<std::size_t>& list) {
  std::string out;
  for (std::size_t index : list) {
    if (!out.empty()) out += ' ';
    const MarkupNode& node = tree.nodes[index];
    if (!node.is_group) {
      out += '[' + std::to_string(node.start) + ',' + std::to_string(node.end) + ')';
      continue;
    }
    out += node.group_kind == MarkupGroupKind::subscript     ? "sub("
           : node.group_kind == MarkupGroupKind::superscript ? "sup("
                                                             : "bar(";
    out += describe(tree, node.children) + ')';
  }
  return out;
}

struct MarkupCase {
  std::string text;
  std::string tree;
  std::uint64_t nodes;
};

TEST(MarkupParse, BuildsGroupsAndLeavesInTextOrder) {
  const MarkupCase cases[] = {
      {"", "", 0},
      {"plain text", "[0,10)", 1},
      {"x^{2}", "[0,1) sup([3,4))", 3},
      {"^{}", "sup()", 1},
      {"a}b", "[0,3)", 1},
      {"ab^", "[0,3)", 1},
      {"a_b~", "[0,4)", 1},
      {"^{a_{b}c}d", "sup([2,3) sub([5,6)) [7,8)) [9,10)", 6},
      {"~{AB", "bar([2,4))", 2},
      {"~{a^{b", "bar([2,3) sup([5,6)))", 4},
      {"\xC3\xA9_{\xE2\x82\xAC}", "[0,2) sub([4,7))", 3},
  };
  for (const MarkupCase& c : cases) {
    std::uint64_t counter = 0;
    auto tree = cad_text_realization::parse_markup(c.text, counter, 1000);
    ASSERT_TRUE(tree) << c.text;
    EXPECT_EQ(describe(*tree, tree->roots), c.tree) << c.text;
    EXPECT_EQ(counter, c.nodes) << c.text;
  }
}

TEST(MarkupParse, NodeLimitIsInclusiveAndCounterKeepsGrowingFromCallerValue) {
  std::uint64_t counter = 0;
  EXPECT_TRUE(cad_text_realization::parse_markup("x^{2}", counter, 3));
  EXPECT_EQ(counter, 3u);

  counter = 0;
  auto failed = cad_text_realization::parse_markup("x^{2}", counter, 2);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), (TextRealizationError{"$.markup", "markup node limit exceeded",
                                                  TextRealizationErrorKind::resource_limit}));
  EXPECT_EQ(counter, 2u);

  counter = 0;
  EXPECT_FALSE(cad_text_realization::parse_markup("a", counter, 0));

  counter = 5;
  EXPECT_TRUE(cad_text_realization::parse_markup("a", counter, 6));
  EXPECT_EQ(counter, 6u);
}

TEST(MarkupParse, DeeplyNestedGroupsNeitherRecurseNorCrash) {
  std::string text;
  for (int i = 0; i < 200000; ++i) text += "^{";
  text += "x";
  std::uint64_t counter = 0;
  auto tree = cad_text_realization::parse_markup(text, counter, 1'000'000);
  ASSERT_TRUE(tree);
  EXPECT_EQ(counter, 200001u);
}

}  // namespace
}  // namespace text
