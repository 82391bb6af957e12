// The one-pass form scans behind the cursor must give exactly what the exact paths (every
// token lexed, the projection for child forms) give, or give up: on every form of every
// fixture board, on a table of unusual texts and on random texts.
#include <gtest/gtest.h>
#include "data_models/model_ops/geom/geom_types.hpp"

#include <cmath>
#include <random>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/form_scan.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/sexpr/number_text.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/tests/pcb/fixture_boards.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/tests/pcb/pcb_test_support.hpp"

namespace kicad::pcb_file {
namespace {

bool same_tokens(const Tokens& a, const Tokens& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].kind != b[i].kind || a[i].text != b[i].text || a[i].location != b[i].location ||
        a[i].text.data() != b[i].text.data()) {
      return false;
    }
  }
  return true;
}

bool same(const Read<Tokens>& a, const Read<Tokens>& b) {
  if (a.has_value() != b.has_value()) return false;
  return a ? same_tokens(*a, *b) : a.error() == b.error();
}

bool same(const Read<Forms>& a, const Read<Forms>& b) {
  if (a.has_value() != b.has_value()) return false;
  return a ? *a == *b : a.error() == b.error();
}

std::string describe(const Read<Forms>& read) {
  if (!read) return "error: " + read.error().to_string();
  std::string out = std::to_string(read->size()) + " forms:";
  for (const auto& form : *read) {
    out += " " + form.head.value_or("-") + "@" + std::to_string(form.start.line) + ":" +
           std::to_string(form.start.column) + "-" + std::to_string(form.end.line) + ":" +
           std::to_string(form.end.column);
  }
  return out;
}

std::string describe(const Read<Tokens>& read) {
  if (!read) return "error: " + read.error().to_string();
  std::string out = std::to_string(read->size()) + " atoms:";
  for (const auto& token : *read) {
    out += " " + std::string(token.text) + "@" + std::to_string(token.location.line) + ":" +
           std::to_string(token.location.column);
  }
  return out;
}

struct Budgets {
  std::uint64_t atoms = kNoBound;
  std::uint64_t children = kNoBound;
  PcbReadLimits limits;
};

// Every cursor reading of `form` against its exact path; false (with the difference
// reported) when one differs.
bool cursor_agrees(std::string_view source, const ProjectedForm& form,
                   const Budgets& budgets = {}) {
  const auto exact_children =
      project_child_forms_exact(source, form, budgets.children, budgets.limits);
  const auto children = project_child_forms(source, form, budgets.children, budgets.limits);
  EXPECT_TRUE(same(children, exact_children))
      << describe(children) << "\nexact: " << describe(exact_children);
  const auto exact_atoms = walk_form_atoms_exact(source, form, AtomWalk::All, budgets.atoms);
  const auto atoms = read_form_atoms(source, form, budgets.atoms);
  EXPECT_TRUE(same(atoms, exact_atoms)) << describe(atoms) << "\nexact: " << describe(exact_atoms);
  const auto exact_two = walk_form_atoms_exact(source, form, AtomWalk::FirstTwo, kNoBound);
  EXPECT_TRUE(same(first_two_form_atoms(source, form), exact_two));
  const auto exact_first = walk_form_atoms_exact(source, form, AtomWalk::First, kNoBound);
  const auto first = first_form_atom(source, form);
  EXPECT_EQ(first.has_value(), exact_first.has_value());
  if (first && exact_first) {
    EXPECT_TRUE(same_tokens(*first ? Tokens{**first} : Tokens{}, *exact_first));
  }
  // The readers' child forms are the projection's without their paths.
  Read<Forms> unpathed = exact_children;
  if (unpathed) {
    for (ProjectedForm& child : *unpathed) child.path.clear();
  }
  const auto read_children = read_child_forms(source, form, budgets.children, budgets.limits);
  EXPECT_TRUE(same(read_children, unpathed)) << describe(read_children);
  FormMembers members =
      read_form_members(source, form, budgets.atoms, {}, budgets.children, budgets.limits);
  EXPECT_TRUE(same(members.atoms, exact_atoms)) << describe(members.atoms);
  EXPECT_TRUE(same(members.children, unpathed)) << describe(members.children);
  return !::testing::Test::HasFailure();
}

Forms every_form(std::string_view source) {
  auto forms = sexpr::project_forms(source, {}, {kNoBound, 512, kNoBound, 1 << 20});
  EXPECT_TRUE(forms) << forms.error().to_string();
  return forms ? *forms : Forms{};
}

TEST(PcbFormScan, EveryFormOfEveryFixtureBoardReadsAsTheExactPath) {
  ASSERT_FALSE(testing::fixture_boards().empty());
  for (const auto& board : testing::fixture_boards()) {
    SCOPED_TRACE(board.path.string());
    std::uint64_t forms = 0;
    std::uint64_t scanned = 0;
    for (const ProjectedForm& form : every_form(board.source)) {
      ++forms;
      const std::string_view text =
          std::string_view(board.source).substr(form.span.start, form.span.end - form.span.start);
      scanned += scan::child_forms(text, form, kNoBound, PcbReadLimits{}).has_value() &&
                 scan::form_atoms(text, AtomWalk::All, kNoBound).has_value();
      if (!cursor_agrees(board.source, form)) {
        ADD_FAILURE() << "form at line " << form.start.line << " column " << form.start.column;
        return;
      }
    }
    // The scans are the common path: they give up on no more than a few odd forms.
    EXPECT_GE(scanned * 100, forms * 99) << scanned << " of " << forms;
  }
}

// The points of a "pts" form read element by element on the exact paths: every child an
// "xy" form holding exactly two finite numbers; no value otherwise.
std::optional<std::vector<geom::FloatPoint2D>> exact_plain_points(std::string_view source,
                                                                  const ProjectedForm& pts) {
  if (!pts.head || *pts.head != "pts") return std::nullopt;
  const auto children = project_child_forms_exact(source, pts, kNoBound, PcbReadLimits{});
  if (!children) return std::nullopt;
  std::vector<geom::FloatPoint2D> out;
  for (const ProjectedForm& child : *children) {
    if (!child.head || *child.head != "xy") return std::nullopt;
    const auto inner = project_child_forms_exact(source, child, kNoBound, PcbReadLimits{});
    const auto atoms = walk_form_atoms_exact(source, child, AtomWalk::All, kNoBound);
    if (!inner || !inner->empty() || !atoms || atoms->size() != 2) return std::nullopt;
    double values[2];
    for (std::size_t i = 0; i < 2; ++i) {
      const Token& atom = (*atoms)[i];
      const auto value = sexpr::parse_float_text(atom.text);
      const bool number =
          atom.kind == lexer::TokenKind::Integer || atom.kind == lexer::TokenKind::Float;
      if (!number || !value || !std::isfinite(*value)) return std::nullopt;
      values[i] = *value;
    }
    out.push_back({values[0], values[1]});
  }
  return out;
}

std::string_view text_of(std::string_view source, const ProjectedForm& form) {
  return source.substr(form.span.start, form.span.end - form.span.start);
}

TEST(PcbFormScan, PlainPointListsOfEveryFixtureReadAsTheirElements) {
  std::uint64_t lists = 0;
  std::uint64_t plain = 0;
  for (const auto& board : testing::fixture_boards()) {
    SCOPED_TRACE(board.path.string());
    for (const ProjectedForm& form : every_form(board.source)) {
      if (!form.head || *form.head != "pts") continue;
      ++lists;
      const auto expected = exact_plain_points(board.source, form);
      const auto scanned = scan::plain_points(text_of(board.source, form), kNoBound, {});
      ASSERT_EQ(scanned.has_value(), expected.has_value()) << "pts at line " << form.start.line;
      if (!expected) continue;
      ++plain;
      ASSERT_EQ(*scanned, *expected) << "pts at line " << form.start.line;
    }
  }
  EXPECT_GT(lists, 1000u);
  EXPECT_GT(plain * 10, lists * 9);
}

TEST(PcbFormScan, PlainPointListsAndTheShapesLeftToTheElementReaders) {
  const std::vector<std::pair<std::string, std::optional<std::vector<geom::FloatPoint2D>>>> cases =
      {
          {"(pts (xy 1 2) (xy -3.5 .25))", std::vector<geom::FloatPoint2D>{{1, 2}, {-3.5, 0.25}}},
          {"(pts\r\n\t(xy 1e2 0)\n) ", std::vector<geom::FloatPoint2D>{{100, 0}}},
          {"(pts)", std::vector<geom::FloatPoint2D>{}},
          {"(pts(xy 1 2)(xy 3 4))", std::vector<geom::FloatPoint2D>{{1, 2}, {3, 4}}},
          {"(pts (xy  -0 0.000) (xy 00.5 9007199254740993) )",
           std::vector<geom::FloatPoint2D>{{-0.0, 0}, {0.5, 9007199254740993.0}}},
          {"(pts (xy 0.1234567890123456789012 1.5 ) (xy 1.25 -7))",
           std::vector<geom::FloatPoint2D>{{0.1234567890123456789012, 1.5}, {1.25, -7}}},
          {"(pts (xy 1 2)\n\t\t(xy 3.\t4))", std::vector<geom::FloatPoint2D>{{1, 2}, {3, 4}}},
          {"(pts (xy 1 2) (xy 3 -))", std::nullopt},
          {"(pts (xy 1 2) (xy 3 4-))", std::nullopt},
          {"(pts (xy 1 2) (arc (start 0 0) (mid 1 1) (end 2 0)))", std::nullopt},
          {"(pts (xy 1))", std::nullopt},
          {"(pts (xy 1 2 3))", std::nullopt},
          {"(pts (xy \"1\" 2))", std::nullopt},
          {"(pts (xy 1e999 2))", std::nullopt},
          {"(pts (xy 1 2) # note\n)", std::nullopt},
          {"(pts (xy 1 (z) 2))", std::nullopt},
          {"(pts (xy 1 2)", std::nullopt},
          {"(\"pts\" (xy 1 2))", std::nullopt},
      };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(scan::plain_points(text, kNoBound, {}), expected);
    if (expected && !expected->empty()) {
      EXPECT_EQ(exact_plain_points(text, testing::whole_form(text)), expected);
      EXPECT_FALSE(scan::plain_points(text, expected->size() - 1, {}));
      PcbReadLimits flat;
      flat.max_depth = 0;
      EXPECT_FALSE(scan::plain_points(text, kNoBound, flat));
    }
  }
}

// Long numbers are converted eight digits at a time: every byte in every place of a run of
// digits must leave the list read as its elements are, or left to them.
TEST(PcbFormScan, PlainPointListsWithAnyByteInALongNumber) {
  for (std::size_t place = 0; place < 17; ++place) {
    for (int byte = 1; byte < 256; ++byte) {
      std::string number = "12345678.87654321";
      number[place] = static_cast<char>(byte);
      const std::string text = "(pts (xy -" + number + " 2) (xy 3 " + number + "))";
      SCOPED_TRACE(::testing::PrintToString(text));
      ProjectedForm pts;
      pts.head = "pts";
      pts.span = {0, text.size()};
      pts.start = {0, 1, 1};
      pts.end = {text.size(), 1, text.size() + 1};
      const auto expected = exact_plain_points(text, pts);
      EXPECT_EQ(scan::plain_points(text, kNoBound, {}), expected);
    }
  }
}

struct Case {
  const char* text;
  bool scanned;  // whether the child scan takes the text rather than giving up
};

TEST(PcbFormScan, UnusualTextReadsAsTheExactPathOrIsLeftToIt) {
  const Case cases[] = {
      {"(a)", true},
      {"(a b \"c\" 1 -2.5 1e3 (d e) f)", true},
      {"(a\r\n (b \"x\ny\" z)\r (c \"\\\"q\\\\\" \"\\\n\")\n w)", true},
      {"(a \"µΩ\" (b \"€\") c)", true},
      {"(a (b\"c d\"e) \"s\"\"t\"x)", true},
      {"(a\v(b)\v\"(s\" x\vy (c))", true},
      {"(a (b x\v\"(t\")) (c\v\"u\"))", true},
      {"(a (b\v\"(s\")) c)", true},
      {"(a (b\r\n(c)\r\n(d\r\re)\n) f\r\n(g))", true},
      {"(a \x01q (b \x02) c)", true},
      {"(a (b#c) d#e)", true},
      {"(a\f(b)\fc)", true},
      {"(a () (()) ((b)) c)", true},
      {"(a (teardrops (max_width 1) (enabled yes)) b)", true},
      {"(a (teardrops best_length_ratio 0.5) max_length 1) enabled) (c))", true},
      {"(teardrops max_width 1) (x) curve_points 2) y)", true},
      {"(a (b (teardrops filter_ratio 2) z) (c)))", true},
      {"(a # comment\n (b))", false},
      {"(a (b\n# comment\n) c)", false},
      {"(a (b x) #c)", false},
      {"(a b\xc2\xa0 c)", false},
      {"(a (\"quoted\" b))", false},
      {"(\"quoted\" (b))", false},
      {"(a (b \"unterminated))", false},
      {"(a (b)", false},
      {"(a (b)))", false},
      {"(a (b)) ", false},
      {" (a (b))", false},
      {"(a \"\xc3\" (b))", false},
      {"(a \"\xe2\x80\xa8\" (b \"\xf0\x9f\x98\x80\"))", true},
  };
  for (const Case& test : cases) {
    const std::string source = test.text;
    SCOPED_TRACE(source);
    ProjectedForm form;
    form.head = "a";
    form.span = {0, source.size()};
    form.start = {0, 3, 7};
    form.end = {source.size(), 3, 7 + source.size()};
    cursor_agrees(source, form);
    EXPECT_EQ(scan::child_forms(source, form, kNoBound, PcbReadLimits{}).has_value(), test.scanned);
  }
}

TEST(PcbFormScan, BoundsAreLeftToTheExactPath) {
  const std::string source = "(a x y z (b (c (d))) (e) (f))";
  const ProjectedForm form = testing::whole_form(source);
  const Budgets tight_atoms{2, kNoBound, {}};
  const Budgets tight_children{kNoBound, 2, {}};
  Budgets shallow;
  shallow.limits.max_depth = 2;
  Budgets short_source;
  short_source.limits.max_source_bytes = 10;
  for (const Budgets& budgets : {tight_atoms, tight_children, shallow, short_source}) {
    cursor_agrees(source, form, budgets);
  }
  EXPECT_FALSE(scan::form_atoms(source, AtomWalk::All, 2));
  EXPECT_FALSE(scan::child_forms(source, form, 2, PcbReadLimits{}));
  EXPECT_FALSE(scan::child_forms(source, form, kNoBound, shallow.limits));
  EXPECT_FALSE(scan::form_members(source, form, 2, kNoBound, PcbReadLimits{}));
  EXPECT_TRUE(scan::form_members(source, form, 3, 3, PcbReadLimits{}));
  // Deep nesting of forms with a blank before their head is left to the exact path.
  std::string deep = "(a";
  for (int i = 0; i < 100; ++i) deep += " ( b";
  deep += std::string(101, ')');
  Budgets unbounded;
  unbounded.limits.max_depth = kNoBound;
  const ProjectedForm deep_form = testing::whole_form(deep);
  cursor_agrees(deep, deep_form, unbounded);
  EXPECT_FALSE(scan::child_forms(deep, deep_form, kNoBound, unbounded.limits));
  // Past the child scan's span checks: a span cut through a character is refused.
  const std::string wide = "(a \"é\")";
  ProjectedForm cut = testing::whole_form(wide);
  cut.span.end = 5;
  cursor_agrees(wide, cut);
}

// A random form: mostly well nested, with blanks, line breaks, atoms, strings and teardrops
// parameters of every kind, and now and then a piece that breaks the common shape.
std::string random_form(std::mt19937& rng, int depth) {
  static const char* const kGaps[] = {" ", " ", "\n", "\r\n", "\r", "\t", "\v", "\f", ""};
  static const char* const kHeads[] = {"x", "teardrops", "at", "", "5", "t"};
  static const char* const kAtoms[] = {
      "a",     "zz",       "-2",       ".5",    "1e3",  "max_width", "curve_points", "enabled",
      "\"s\"", "\"a\nb\"", "\"\\\"\"", "\"é\"", "q\"r", "\x01",      "b#c",          "\"\\\n\""};
  static const char* const kNoise[] = {"(", ")", "\"", "#", "é", "\xc2\xa0", "\\", "\xff"};
  std::uniform_int_distribution<int> percent(0, 99);
  const auto pick = [&](const auto& list) {
    return list[std::uniform_int_distribution<std::size_t>(0, std::size(list) - 1)(rng)];
  };
  std::string out = "(";
  out += pick(kHeads);
  const int items = std::uniform_int_distribution<int>(0, 6)(rng);
  for (int i = 0; i < items; ++i) {
    out += pick(kGaps);
    const int kind = percent(rng);
    if (kind < 3) {
      out += pick(kNoise);
    } else if (kind < 40 && depth < 4) {
      out += random_form(rng, depth + 1);
    } else {
      out += pick(kAtoms);
    }
  }
  out += pick(kGaps);
  return out + ")";
}

TEST(PcbFormScan, RandomTextReadsAsTheExactPath) {
  std::mt19937 rng(20240611);
  int scanned = 0;
  for (int round = 0; round < 4000; ++round) {
    const std::string source = random_form(rng, 0);
    ProjectedForm form;
    form.head = "a";
    form.span = {0, source.size()};
    form.start = {0, 1, 1};
    form.end = {source.size(), 1, 1 + source.size()};
    if (!cursor_agrees(source, form)) {
      ADD_FAILURE() << "text: " << ::testing::PrintToString(source);
      return;
    }
    scanned += scan::child_forms(source, form, kNoBound, PcbReadLimits{}).has_value();
    // Every form the projection finds inside it reads the same way too.
    auto inner = sexpr::project_forms(source, {}, {kNoBound, 512, kNoBound, 1 << 20});
    if (!inner) continue;
    for (const ProjectedForm& sub : *inner) {
      if (!cursor_agrees(source, sub)) {
        ADD_FAILURE() << "text: " << ::testing::PrintToString(source) << " form at "
                      << sub.span.start;
        return;
      }
    }
  }
  EXPECT_GT(scanned, 1000);  // the random texts also exercise the scans, not only give-ups
}

// A random form of board-like size, so that its nested forms span many blocks of sixteen
// bytes: long strings holding parentheses, line breaks, number signs, escapes and non-ASCII
// text, atoms with quotes inside, heads the projection looks at closely (quoted, after a
// blank, "teardrops" and heads that begin like it, long ones), CR LF and vertical tabs, and
// now and then a piece that breaks the common shape.
std::string random_long_form(std::mt19937& rng, int depth) {
  static const char* const kGaps[] = {" ",     "\n\t\t", "\n\t\t\t\t", "\r\n\t", " ",
                                      "  \t ", "\v",     "",           "\n",     "\r"};
  static const char* const kHeads[] = {"at",
                                       "layer",
                                       "uuid",
                                       "teardrops",
                                       "thickness",
                                       "t",
                                       "teardropsx",
                                       "",
                                       "\"quoted\"",
                                       " spaced",
                                       "effects",
                                       "a_head_of_twenty_nine_bytes__",
                                       "a_head_that_is_longer_than_thirty_bytes_x"};
  static const char* const kAtoms[] = {
      "segment",
      "0.15",
      "-1.05",
      "F.Cu",
      "a#b",
      "x\"y",
      "max_width",
      "1e3",
      "\"F.SilkS\"",
      "\"1ae96685-756d-4c96-8001-c6475fedc041\"",
      "\"with (parens) ) and # and\nnewline (\"",
      "\"µΩ text with ÄÖÜ and \xe2\x82\xac\"",
      "\"escaped \\\" quote and \\\\ (\"",
      "\"carriage\rreturn\r\nin a string\"",
      "\"\"",
      "\"\"\"\"",
      "\"a string long enough to cross a block or two of sixteen bytes ((\"",
      "an_atom_long_enough_to_cross_a_block_boundary",
      "\"(a)\"",
      "\"x) y\"",
      "\"((\"",
      "\"é\"",
      "\"\xc3\"",
      "\"ab\"\"cd\"\"ef\"\"gh\"\"ij\"\"kl\"",
      "\"ab\"#c"};
  static const char* const kNoise[] = {"(", ")", "\"", "#", "é", "\xc2\xa0", "\xff", "# note\n"};
  std::uniform_int_distribution<int> percent(0, 999);
  const auto pick = [&](const auto& list) {
    return list[std::uniform_int_distribution<std::size_t>(0, std::size(list) - 1)(rng)];
  };
  std::string out = "(";
  out += pick(kHeads);
  const int items = std::uniform_int_distribution<int>(0, depth < 2 ? 9 : 5)(rng);
  for (int i = 0; i < items; ++i) {
    out += pick(kGaps);
    const int kind = percent(rng);
    if (kind < 4) {
      out += pick(kNoise);
    } else if (kind < 450 && depth < 5) {
      out += random_long_form(rng, depth + 1);
    } else {
      out += pick(kAtoms);
    }
  }
  out += pick(kGaps);
  return out + ")";
}

TEST(PcbFormScan, RandomBoardSizedTextReadsAsTheExactPath) {
  std::mt19937 rng(7215);
  Budgets shallow;
  shallow.limits.max_depth = 3;
  int scanned = 0;
  for (int round = 0; round < 1500; ++round) {
    const std::string source = random_long_form(rng, 0);
    const ProjectedForm form = [&] {
      ProjectedForm whole;
      whole.head = "a";
      whole.span = {0, source.size()};
      whole.start = {0, 1, 1};
      whole.end = {source.size(), 1, 1 + source.size()};
      return whole;
    }();
    if (!cursor_agrees(source, form) || !cursor_agrees(source, form, shallow)) {
      ADD_FAILURE() << "text: " << ::testing::PrintToString(source);
      return;
    }
    scanned += scan::child_forms(source, form, kNoBound, PcbReadLimits{}).has_value();
    auto inner = sexpr::project_forms(source, {}, {kNoBound, 512, kNoBound, 1 << 20});
    if (!inner) continue;
    for (const ProjectedForm& sub : *inner) {
      if (!cursor_agrees(source, sub) || !cursor_agrees(source, sub, shallow)) {
        ADD_FAILURE() << "text: " << ::testing::PrintToString(source) << " form at "
                      << sub.span.start;
        return;
      }
    }
  }
  EXPECT_GT(scanned, 200);
}

// Past 1 MB of text a form head may exceed the head bound, so the scans look at how each
// head ends; a long head within the bound, one over it and heads ended by odd bytes.
TEST(PcbFormScan, HeadsOfLongTextsReadAsTheExactPath) {
  const std::string padding(kChildHeadCap, ' ');
  const std::string over(kChildHeadCap + 1, 'h');
  const std::vector<std::string> middles = {
      "(b (c d) (e_head_of_forty_bytes_or_so_xxxxxxxxxx f) \"s\")",
      "(b (c\x01 d) (e\xc2\xa0 f))",
      "(b (" + over + " x))",
      "(b (" + std::string(kChildHeadCap, 'h') + " x))",
      "(b (c\x01" + over + " x))",
      "(b (c\x01 x) (d\x01))",
  };
  for (const std::string& middle : middles) {
    const std::string source = "(a " + middle + padding + "(g (h i)))";
    SCOPED_TRACE(middle.substr(0, 60));
    ProjectedForm form;
    form.head = "a";
    form.span = {0, source.size()};
    form.start = {0, 1, 1};
    form.end = {source.size(), 1, 1 + source.size()};
    cursor_agrees(source, form);
  }
}

}  // namespace
}  // namespace kicad::pcb_file
