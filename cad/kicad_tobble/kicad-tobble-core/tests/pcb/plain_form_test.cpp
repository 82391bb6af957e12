// The plain tree of an item must hold, for every form whose members it keeps, exactly the
// atoms and child forms that the exact paths (every token lexed, the projection for child
// forms) give, and must refuse the text wherever they fail; keeping fewer members must not
// change what it accepts or what it keeps. On every form of every fixture board and on
// random board-like texts.
#include <gtest/gtest.h>

#include <random>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/plain_form.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/tests/pcb/fixture_boards.hpp"

namespace kicad::pcb_file {
namespace {

using plain::Node;
using plain::Tree;

ProjectedForm form_at(const Node& node, std::uint64_t base) {
  ProjectedForm form;
  form.head = std::string(node.text);
  form.span = {base + node.offset, base + node.end};
  form.start = {base + node.offset, 1, 1};
  form.end = {base + node.end, 1, 2};
  return form;
}

// Every kept form of the tree against the exact paths over `source`, where the tree's text
// starts at `base`; the first difference, or empty.
std::string differences(const Tree& tree, const Node& form, std::string_view source,
                        std::uint64_t base) {
  if (form.passed_over) return {};
  const ProjectedForm projected = form_at(form, base);
  const auto atoms = walk_form_atoms_exact(source, projected, AtomWalk::All, kNoBound);
  const auto children = project_child_forms_exact(source, projected, kNoBound, PcbReadLimits{});
  const std::string where = " of the form at " + std::to_string(base + form.offset);
  if (!atoms || !children) return "exact paths fail" + where;
  std::size_t atom = 0;
  std::size_t child = 0;
  for (const Node* member = tree.first(form); member; member = tree.next(*member)) {
    if (member->is_form()) {
      if (child >= children->size()) return "a child form too many" + where;
      const ProjectedForm& expected = (*children)[child++];
      if (expected.head != std::string(member->text) ||
          expected.span.start != base + member->offset || expected.span.end != base + member->end) {
        return "child form " + std::to_string(child) + " differs" + where;
      }
      if (auto inner = differences(tree, *member, source, base); !inner.empty()) return inner;
    } else {
      if (atom >= atoms->size()) return "an atom too many" + where;
      const Token& expected = (*atoms)[atom++];
      if (expected.text != member->text || expected.kind != member->kind ||
          projected.span.start + expected.location.offset != base + member->offset) {
        return "atom " + std::to_string(atom) + " differs" + where;
      }
    }
  }
  if (atom != atoms->size() || child != children->size()) return "members missing" + where;
  if (form.atom_count != atom || form.form_count != child) return "counts differ" + where;
  return {};
}

// The same members kept at every kept level of two trees.
bool same_kept(const Tree& a, const Node& x, const Tree& b, const Node& y) {
  if (x.text != y.text || x.offset != y.offset || x.end != y.end || x.kind != y.kind) return false;
  if (x.passed_over || y.passed_over) return true;
  const Node* p = a.first(x);
  const Node* q = b.first(y);
  for (; p && q; p = a.next(*p), q = b.next(*q)) {
    if (!same_kept(a, *p, b, *q)) return false;
  }
  return !p && !q;
}

bool keeps_at_and_layer(std::string_view head, std::uint64_t depth) {
  return depth != 1 || head == "at" || head == "layer";
}

bool keeps_all_but_members(std::string_view head, std::uint64_t) { return head != "member"; }

// Reads `text` (at `base` in `source`) fully and with fewer members kept, and checks both.
void check_text(std::string_view source, std::uint64_t base, std::string_view text) {
  Tree full;
  const bool accepted = full.read(text, PcbReadLimits{});
  if (accepted) {
    const std::string diff = differences(full, full.root(), source, base);
    EXPECT_TRUE(diff.empty()) << diff;
  }
  for (const Tree::Keep keep : {Tree::Keep{1, nullptr}, Tree::Keep{2, keeps_at_and_layer},
                                Tree::Keep{2, nullptr}, Tree::Keep{64, keeps_all_but_members}}) {
    Tree fewer;
    EXPECT_EQ(fewer.read(text, PcbReadLimits{}, keep), accepted)
        << "keeping to depth " << keep.depth;
    if (accepted) {
      EXPECT_TRUE(same_kept(full, full.root(), fewer, fewer.root()));
    }
  }
}

TEST(PcbPlainTree, EveryFixtureFormReadsAsTheExactPaths) {
  std::uint64_t forms = 0;
  std::uint64_t accepted = 0;
  for (const auto& board : testing::fixture_boards()) {
    SCOPED_TRACE(board.path.string());
    auto all = sexpr::project_forms(board.source, {}, {kNoBound, 512, kNoBound, 1 << 20});
    ASSERT_TRUE(all);
    for (const ProjectedForm& form : *all) {
      if (form.depth == 0 || form.depth > 2) continue;  // the items and their members
      const std::string_view text =
          std::string_view(board.source).substr(form.span.start, form.span.end - form.span.start);
      check_text(board.source, form.span.start, text);
      if (::testing::Test::HasFailure()) {
        ADD_FAILURE() << "form at line " << form.start.line;
        return;
      }
      ++forms;
      Tree tree;
      accepted += tree.read(text, PcbReadLimits{});
    }
  }
  EXPECT_GT(accepted * 100, forms * 99) << accepted << " of " << forms;
}

// Pieces the tree reads by rules of their own.
const char* const kOdd[] = {"# comment\n",
                            "x\"y",
                            "a#b",
                            "\"esc \\\" q\"",
                            "(\"quoted\" 1)",
                            "( spaced 1)",
                            "(\vtabbed 1)",
                            "(teardrops (enabled yes))",
                            "(teardrops max_width 1)",
                            "(teardrops max_width 1) x)",
                            "é",
                            "\"é\"",
                            "\"\xc3\"",
                            "\xc2\xa0",
                            "()",
                            "(",
                            ")",
                            "\"\"\"\"",
                            "\"a\"\"b\"",
                            "\v",
                            "\r\n",
                            "(t x)",
                            "(teardropsx 1)",
                            "(x\"y z)",
                            "(a#b c)",
                            "\"a\\\" (x) \"",
                            "a\v\"b (c\" d)",
                            "(\vteardrops max_width 1) x)"};

// A random board-like item, long enough for blocks of sixty-four bytes: members written the
// common way, nested a few levels, with now and then one of the pieces the tree reads by
// rules of its own (strings with escapes or non-ASCII text, quotes and number signs inside
// atoms, comments, heads after a blank or quoted, "teardrops" heads and bare teardrops
// parameters, vertical tabs, CR LF, unbalanced parentheses) put between two members.
std::string random_item(std::mt19937& rng, int depth) {
  static const char* const kMembers[] = {
      "(at 1.05 -0.5 90)",
      "(size 0.18 0.685)",
      "(layers \"F.Cu\" \"F.Mask\" \"F.Paste\")",
      "(net 72 \"unconnected-(X702-Pin_1-Pad1)\")",
      "(pinfunction \"Pin_1\")",
      "(uuid \"6595d169-cdfa-4fce-a4dd-48554c90a2fb\")",
      "(effects (font (size 1 1) (thickness 0.15)) (justify left))",
      "(stroke (width 0.1) (type solid))",
      "(property \"Datasheet\" \"https://example.com/a/long/path/to/a/datasheet.pdf\" (at 0 0 90))",
      "smd",
      "\"a string with (parens) and # signs\"",
      "0.685"};

  static const char* const kGaps[] = {"\n\t\t", "\n\t\t\t", " ", "\n"};
  std::uniform_int_distribution<int> percent(0, 99);
  const auto pick = [&](const auto& list) {
    return list[std::uniform_int_distribution<std::size_t>(0, std::size(list) - 1)(rng)];
  };
  std::string out = depth == 0 ? "(pad \"1\" smd rect" : "(member";
  const int items = std::uniform_int_distribution<int>(2, depth == 0 ? 14 : 6)(rng);
  for (int i = 0; i < items; ++i) {
    out += pick(kGaps);
    const int kind = percent(rng);
    if (kind < 4) {
      out += pick(kOdd);
      out += pick(kGaps);
    }
    if (kind >= 4 && kind < 30 && depth < 4) {
      out += random_item(rng, depth + 1);
    } else {
      out += pick(kMembers);
    }
  }
  out += pick(kGaps);
  return out + ")";
}

TEST(PcbPlainTree, RandomItemsReadAsTheExactPaths) {
  std::mt19937 rng(31337);
  int accepted = 0;
  for (int round = 0; round < 4000; ++round) {
    const std::string text = random_item(rng, 0);
    check_text(text, 0, text);
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << ::testing::PrintToString(text);
      return;
    }
    Tree tree;
    accepted += tree.read(text, PcbReadLimits{});
  }
  EXPECT_GT(accepted, 1000);
}

// Each odd piece at every offset within a block of sixty-four bytes, inside a form whose
// members are not kept and which is long enough to be passed in blocks.
TEST(PcbPlainTree, OddPiecesAtEveryBlockOffsetReadAsTheExactPaths) {
  const std::string filler =
      "(layers \"F.Cu\" \"F.Mask\") (net 3 \"GND\") (uuid "
      "\"6595d169-cdfa-4fce-a4dd-48554c90a2fb\")";
  for (const char* piece : kOdd) {
    for (std::size_t shift = 0; shift < 64; ++shift) {
      const std::string text = "(pad (member " + std::string(shift, ' ') + piece + " " + filler +
                               " " + filler + ") " + filler + ")";
      check_text(text, 0, text);
      if (::testing::Test::HasFailure()) {
        ADD_FAILURE() << ::testing::PrintToString(text);
        return;
      }
    }
  }
}

// Heads that share a length, a first or last byte, all but a middle byte or their first
// seven bytes, and heads whose lengths differ by a multiple of 256, are told apart; atoms
// are never found.
TEST(PcbPlainTree, ChildLookUpsFindTheFirstFormOfExactlyThatHead) {
  const std::string long_a = "abcdefg" + std::string(256, 'x');
  const std::string long_b = "abcdefg" + std::string(257, 'x');
  const std::string text =
      "(item at thermal_gap (thermal_bridge_width 1) (thermal_gap 2) (ab 3) "
      "(ba 4) (axc 11) (abc 12) (abxde 13) (abcde 14) (abcxef 15) (abcdef 16) (abcdefgh 5) (" +
      long_a + " 6) (abcdefg 7) (" + long_b + " 8) (at 9) (at 10))";
  Tree tree;
  ASSERT_TRUE(tree.read(text, PcbReadLimits{}));
  const Node& item = tree.root();
  const struct {
    std::string head;
    const char* value;  // the first atom of the form found; null for none
  } cases[] = {
      {"at", "9"},          {"thermal_gap", "2"}, {"thermal_bridge_width", "1"},
      {"thermal", nullptr}, {"ab", "3"},          {"ba", "4"},
      {"a", nullptr},       {"abcdefgh", "5"},    {"abcdefg", "7"},
      {long_a, "6"},        {long_b, "8"},        {"abcdefg" + std::string(512, 'x'), nullptr},
      {"item", nullptr},    {"", nullptr},        {"abc", "12"},
      {"axc", "11"},        {"abcde", "14"},      {"abxde", "13"},
      {"abcdef", "16"},     {"abcxef", "15"},     {"abcxe", nullptr},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.head.substr(0, 24));
    const Node* found = tree.child(item, test.head);
    if (!test.value) {
      EXPECT_EQ(found, nullptr);
      continue;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->text, test.head);
    const Node* atom = tree.first_atom(*found);
    ASSERT_NE(atom, nullptr);
    EXPECT_EQ(atom->text, test.value);
  }
}

TEST(PcbPlainTree, BoundsAreRefused) {
  const std::string text = "(a (b (c 1)) \"s\" (d))";
  Tree tree;
  ASSERT_TRUE(tree.read(text, PcbReadLimits{}));
  PcbReadLimits shallow;
  shallow.max_depth = 1;
  EXPECT_FALSE(tree.read(text, shallow));
  shallow.max_depth = 2;
  EXPECT_TRUE(tree.read(text, shallow));
  PcbReadLimits small;
  small.max_source_bytes = text.size() - 1;
  EXPECT_FALSE(tree.read(text, small));
  // Past the depth bound inside a form passed in blocks, too: a to depth 0, b 1,
  // the c forms 2 to 21 and d 22.
  std::string deep = "(a (b ";
  for (int i = 0; i < 20; ++i) deep += "(c " + std::string(70, 'x') + " ";
  deep += "(d " + std::string(150, 'y') + ")" + std::string(20, ')') + " " + std::string(100, 'z') +
          "))";
  PcbReadLimits bound;
  bound.max_depth = 22;
  const auto all_but_b = [](std::string_view head, std::uint64_t) { return head != "b"; };
  EXPECT_TRUE(tree.read(deep, bound, {64, all_but_b}));
  bound.max_depth = 21;
  EXPECT_FALSE(tree.read(deep, bound, {64, all_but_b}));
}

}  // namespace
}  // namespace kicad::pcb_file
