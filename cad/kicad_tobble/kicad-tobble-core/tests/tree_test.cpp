#include "cad/kicad_tobble/kicad-tobble-core/sexpr/tree.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kicad::sexpr {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
const SexprLimits kOpen{kMax, kMax, kMax, kMax};

std::string read_text(std::string_view source, const SexprLimits& limits = kOpen) {
  auto tree = read_tree(source, limits);
  if (!tree) return "error: " + tree.error().to_string();
  return to_text(*tree);
}

TEST(TreeReader, ReadsNestedValuesOfEveryKind) {
  EXPECT_EQ(read_text("()"), "()");
  EXPECT_EQ(read_text("(a \"b c\" 7 (d 1.5))"), "(a \"b c\" 7 (d 1.5))");
  EXPECT_EQ(read_text("(v +1.5 007 -0)"), "(v 1.5 7 0)");
  EXPECT_EQ(read_text("# head\n(a) # x\n"),
            "error: Leftover garbage after end of expression at line 2, column 5 (byte 11) near "
            "\"#\"");
  EXPECT_EQ(read_text("(a)\n  # trailing comment\n"), "(a)");
}

TEST(TreeReader, ReadsIntegersInTheSigned64BitRangeOnly) {
  auto tree = read_tree("(v 9223372036854775807 -9223372036854775808)", kOpen);
  ASSERT_TRUE(tree);
  EXPECT_EQ(*tree->list()->items[1].integer(), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(*tree->list()->items[2].integer(), std::numeric_limits<std::int64_t>::min());
  auto over = read_tree("(v 9223372036854775808)", kOpen);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message, "Integer token is outside the initial i64 representation");
  EXPECT_EQ(over.error().snippet, "9223372036854775808");
  EXPECT_EQ(over.error().kind, 8);
}

TEST(TreeReader, FloatsOutsideTheDoubleRangeBecomeInfinityOrZero) {
  auto tree = read_tree("(v 1e400 -1e400 1e-400 0.0000001e-400 1000e-320)", kOpen);
  ASSERT_TRUE(tree);
  const auto& items = tree->list()->items;
  EXPECT_EQ(*items[1].floating(), std::numeric_limits<double>::infinity());
  EXPECT_EQ(*items[2].floating(), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(*items[3].floating(), 0.0);
  EXPECT_EQ(*items[4].floating(), 0.0);
  EXPECT_EQ(*items[5].floating(), 1e-317);
}

struct ErrorCase {
  const char* source;
  SexprLimits limits;
  const char* message;
  SourceLocation at;
  std::optional<std::string> snippet;
  std::uint8_t stage;
  std::uint8_t kind;
};

// The case's source is refused with exactly its error.
void expect_refused(const ErrorCase& c) {
  auto tree = read_tree(c.source, c.limits);
  ASSERT_FALSE(tree) << c.source;
  EXPECT_EQ(tree.error().message, c.message) << c.source;
  EXPECT_EQ(tree.error().location, c.at) << c.source;
  EXPECT_EQ(tree.error().snippet, c.snippet) << c.source;
  EXPECT_EQ(tree.error().stage, c.stage) << c.source;
  EXPECT_EQ(tree.error().kind, c.kind) << c.source;
}

TEST(TreeReader, RefusesMalformedTextWithLocatedErrors) {
  const ErrorCase cases[] = {
      {"(a)(b)", kOpen, "Leftover garbage after end of expression", {3, 1, 4}, "(", 1, 6},
      {"(a))", kOpen, "Unbalanced closing parenthesis", {3, 1, 4}, std::nullopt, 1, 5},
      {"a", kOpen, "Missing initial opening parenthesis", {0, 1, 1}, "a", 1, 3},
      {"", kOpen, "No or empty expression", {0, 1, 1}, std::nullopt, 1, 2},
      {"# c\n", kOpen, "No or empty expression", {0, 1, 1}, std::nullopt, 1, 2},
      {"(", kOpen, "Unbalanced opening parenthesis", {1, 1, 2}, std::nullopt, 1, 4},
      {"(a", kOpen, "Unbalanced opening parenthesis", {0, 1, 1}, std::nullopt, 1, 4},
      {"((a)", kOpen, "Unbalanced opening parenthesis", {0, 1, 1}, std::nullopt, 1, 4},
      {"(a \"b", kOpen, "Unterminated delimited string", {3, 1, 4}, std::nullopt, 0, 1},
      {"(a b)",
       {4, kMax, kMax, kMax},
       "S-expression source exceeds max_source_bytes",
       {0, 1, 1},
       std::nullopt,
       0,
       9},
      {"(a (b))",
       {kMax, 0, kMax, kMax},
       "S-expression nesting exceeds max_depth",
       {3, 1, 4},
       std::nullopt,
       1,
       9},
      {"(a b c)",
       {kMax, kMax, 3, kMax},
       "S-expression tree exceeds max_nodes",
       {5, 1, 6},
       std::nullopt,
       1,
       9},
      {"(a \"abc\")",
       {kMax, kMax, kMax, 2},
       "Decoded string exceeds max_decoded_string_bytes",
       {3, 1, 4},
       std::nullopt,
       1,
       9},
      {"(a \xff)", kOpen, "Source text is not valid UTF-8", {3, 1, 4}, std::nullopt, 0, 7},
      {"(a\n \xe2\x82)", kOpen, "Source text is not valid UTF-8", {4, 2, 2}, std::nullopt, 0, 7},
  };
  for (const auto& c : cases) expect_refused(c);
}

TEST(TreeReader, LimitsEqualToTheCountAreAccepted) {
  EXPECT_EQ(read_text("(a b)", {5, 0, 3, 2}), "(a b)");
  EXPECT_EQ(read_text("(a \"ab\")", {kMax, kMax, kMax, 2}), "(a \"ab\")");
  EXPECT_EQ(read_text("(a (b (c)))", {kMax, 2, kMax, kMax}), "(a (b (c)))");
}

TEST(TreeReader, DepthBombsFailCleanly) {
  const std::string bomb(200000, '(');
  auto tree = read_tree(bomb, {kMax, 512, kMax, kMax});
  ASSERT_FALSE(tree);
  EXPECT_EQ(tree.error().message, "S-expression nesting exceeds max_depth");
  EXPECT_EQ(tree.error().location->offset, 513u);
}

// Walks down the first element of each list; the number of lists passed.
std::size_t first_chain_depth(const SexprNode& root) {
  std::size_t depth = 0;
  const SexprNode* node = &root;
  while (const auto* list = node->list()) {
    ++depth;
    if (list->items.empty()) break;
    node = &list->items.front();
  }
  return depth;
}

TEST(TreeReader, VeryDeepNestingUnderAnOpenDepthLimitReadsWithoutExhaustingTheStack) {
  constexpr std::size_t kLevels = 300'000;
  const std::string deep = std::string(kLevels, '(') + std::string(kLevels, ')');
  auto tree = read_tree(deep, kOpen);
  ASSERT_TRUE(tree) << tree.error().to_string();
  EXPECT_EQ(first_chain_depth(*tree), kLevels);

  const std::string open_only(kLevels, '(');
  auto cut = read_tree(open_only, kOpen);
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error().message, "Unbalanced opening parenthesis");
  EXPECT_EQ(cut.error().location->offset, kLevels);

  // The same depth inside a teardrops number field and a teardrops sub-form.
  const std::string field =
      "(teardrops (max_width " + std::string(kLevels, '(') + std::string(kLevels, ')') + "))";
  auto in_field = read_tree(field, kOpen);
  ASSERT_TRUE(in_field) << in_field.error().to_string();
  const auto& block = in_field->list()->items;
  ASSERT_EQ(block.size(), 2u);
  EXPECT_EQ(first_chain_depth(block[1].list()->items[1]), kLevels);

  const std::string sub =
      "(teardrops (custom " + std::string(kLevels, '(') + std::string(kLevels, ')') + "))";
  auto in_sub = read_tree(sub, kOpen);
  ASSERT_TRUE(in_sub) << in_sub.error().to_string();
  EXPECT_EQ(first_chain_depth(in_sub->list()->items[1].list()->items[1]), kLevels);
}

TEST(TreeReader, DepthInsideTeardropsCountsFromTheBlock) {
  // Field values and sub-form elements are read at the block's depth: a list inside them is one
  // deeper than the block.
  EXPECT_EQ(read_text("(teardrops (max_width (a)))", {kMax, 1, kMax, kMax}),
            "(teardrops (max_width (a)))");
  EXPECT_EQ(read_text("(teardrops (custom (a)))", {kMax, 1, kMax, kMax}),
            "(teardrops (custom (a)))");
  EXPECT_EQ(read_text("(teardrops (max_width (a (b))))", {kMax, 1, kMax, kMax}),
            "error: S-expression nesting exceeds max_depth at line 1, column 26 (byte 25)");
  EXPECT_EQ(read_text("(x (teardrops max_length (a)) enabled))", {kMax, 2, kMax, kMax}),
            "(x (teardrops (max_length (a)) (enabled)))");
}

TEST(TreeReader, TeardropsBlocksNormaliseBareFields) {
  EXPECT_EQ(read_text("(teardrops (max_width 2) enabled (allow_two_segments no))"),
            "(teardrops (max_width 2) (enabled) (allow_two_segments no))");
  EXPECT_EQ(read_text("(teardrops max_length 1) enabled)"), "(teardrops (max_length 1) (enabled))");
  EXPECT_EQ(read_text("(teardrops (enabled Yes))"), "(teardrops (enabled Yes))");
  EXPECT_EQ(read_text("(teardrops (enabled))"), "(teardrops (enabled))");
  EXPECT_EQ(read_text("(teardrops (custom 1 2))"), "(teardrops (custom 1 2))");
  EXPECT_EQ(read_text("(pad (teardrops best_length_ratio 0.5) curved_edges))"),
            "(pad (teardrops (best_length_ratio 0.5) (curved_edges)))");
  // A quoted head is an ordinary list.
  EXPECT_EQ(read_text("(\"teardrops\" enabled yes)"), "(\"teardrops\" enabled yes)");
}

TEST(TreeReader, TeardropsBlocksRefuseUnknownContent) {
  const ErrorCase cases[] = {
      {"(teardrops (enabled maybe))",
       kOpen,
       "Expected yes/no for teardrops field",
       {20, 1, 21},
       "maybe",
       1,
       7},
      {"(teardrops (enabled",
       kOpen,
       "Expected yes/no for teardrops field",
       {12, 1, 13},
       std::nullopt,
       1,
       7},
      {"(teardrops width 1)", kOpen, "Unexpected teardrops token", {11, 1, 12}, "width", 1, 7},
      {"(teardrops enabled yes)", kOpen, "Unexpected teardrops token", {19, 1, 20}, "yes", 1, 7},
      {"(teardrops ())", kOpen, "Expected value token", {12, 1, 13}, std::nullopt, 1, 7},
      {"(teardrops (", kOpen, "Unexpected end of teardrops block", {11, 1, 12}, std::nullopt, 1, 4},
      {"(teardrops max_width",
       kOpen,
       "Missing value for teardrops field",
       {11, 1, 12},
       std::nullopt,
       1,
       7},
      {"(teardrops max_width 1 2)", kOpen, "Expected closing parenthesis", {23, 1, 24}, "2", 1, 7},
      {"(teardrops max_width 1",
       kOpen,
       "Expected closing parenthesis",
       {22, 1, 23},
       std::nullopt,
       1,
       4},
      {"(teardrops (custom 1",
       kOpen,
       "Unbalanced opening parenthesis",
       {11, 1, 12},
       std::nullopt,
       1,
       4},
  };
  for (const auto& c : cases) expect_refused(c);
}

TEST(TreeReader, TeardropsFieldsCountEveryNode) {
  // The block list, "teardrops", and the field list with its name and value: five nodes.
  EXPECT_EQ(read_text("(teardrops max_width 2))", {kMax, kMax, 5, kMax}),
            "(teardrops (max_width 2))");
  auto tree = read_tree("(teardrops max_width 2) enabled)", {kMax, kMax, 5, kMax});
  ASSERT_FALSE(tree);
  EXPECT_EQ(tree.error().location, (SourceLocation{24, 1, 25}));
}

}  // namespace
}  // namespace kicad::sexpr
