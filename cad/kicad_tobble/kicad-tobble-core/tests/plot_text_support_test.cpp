#include <gtest/gtest.h>

#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/reader_support.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/text_justify.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/text_variables.hpp"

namespace kicad {
namespace {

TEST(TextVariables, ExpandsKnownNamesAndKeepsTheRest) {
  auto map = build_footprint_text_variables({}, std::string("U1"), std::nullopt);
  struct Case {
    std::string_view text;
    std::string_view expanded;
  };
  const Case cases[] = {
      {"R${}1", "R${}1"},
      {"${A", "${A"},
      {"${MISSING}", "${MISSING}"},
      {"${REFERENCE}${REFERENCE}", "U1U1"},
      {"${reference}-${Reference}", "U1-U1"},
      {"${REFerence}", "${REFerence}"},
      {"a${}b${Reference}", "a${}bU1"},
  };
  for (const auto& c : cases) {
    auto out = expand_text_variables(c.text, map, nullptr, 1000);
    ASSERT_TRUE(out) << c.text;
    EXPECT_EQ(*out, c.expanded);
  }
}

TEST(TextVariables, ValuesAreNotExpandedTwiceAndPairsWin) {
  TextVariableMap map;
  insert_text_variable(map, "VALUE", "x${VALUE}");
  EXPECT_EQ(*expand_text_variables("${VALUE}", map, nullptr, 100), "x${VALUE}");
  TextVariablePairs pairs = {{"VALUE", "first"}, {"VALUE", "last"}};
  EXPECT_EQ(*expand_text_variables("${VALUE}", map, &pairs, 100), "last");
  insert_text_variable(map, "", "ignored");
  EXPECT_FALSE(lookup_text_variable(map, ""));
}

TEST(TextVariables, AllowanceIsExactWithOrWithoutVariables) {
  TextVariableMap map;
  insert_text_variable(map, "N", "abcd");
  EXPECT_EQ(*expand_text_variables("12345", map, nullptr, 5), "12345");
  EXPECT_FALSE(expand_text_variables("123456", map, nullptr, 5));
  EXPECT_EQ(*expand_text_variables("x${N}", map, nullptr, 5), "xabcd");
  auto over = expand_text_variables("xy${N}", map, nullptr, 5);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message, "Board plotter retained text exceeds max_text_bytes");
  EXPECT_EQ(over.error().kind, 9);
}

TEST(TextVariables, FootprintMapTakesReferenceAndValueFromTheFootprint) {
  auto map = build_footprint_text_variables(
      {{"Value", "from property"}, {"MPN", "123"}, {"REFERENCE", "user"}}, std::string("R7"),
      std::string("10k"));
  EXPECT_EQ(lookup_text_variable(map, "mpn"), "123");
  EXPECT_EQ(lookup_text_variable(map, "MPN"), "123");
  EXPECT_EQ(lookup_text_variable(map, "REFERENCE"), "R7");
  EXPECT_EQ(lookup_text_variable(map, "value"), "10k");
  EXPECT_EQ(lookup_text_variable(map, "Value"), "10k");
  EXPECT_EQ(map.entries.size(), 8u);  // MPN mpn REFERENCE Reference reference Value value VALUE
}

TEST(TextVariables, CaseKeysUseFullUnicodeMapping) {
  TextVariableMap map;
  insert_text_variable(map, "Straße", "1");
  insert_text_variable(map, "ﬁx", "2");
  insert_text_variable(map, "ΟΔΟΣ", "3");
  insert_text_variable(map, "\xff", "4");
  EXPECT_EQ(lookup_text_variable(map, "STRASSE"), "1");
  EXPECT_EQ(lookup_text_variable(map, "straße"), "1");
  EXPECT_EQ(lookup_text_variable(map, "FIX"), "2");
  EXPECT_EQ(lookup_text_variable(map, "οδος"), "3");
  EXPECT_EQ(lookup_text_variable(map, "οδοσ"), std::nullopt);
  EXPECT_EQ(lookup_text_variable(map, "\xff"), "4");
  EXPECT_EQ(map.entries.size(), 8u);
}

TEST(TextJustify, LastWordOfAnAxisWins) {
  EXPECT_EQ(parse_justify_words({"right", "left"}), (TextJustify{0, 3}));
  EXPECT_EQ(parse_justify_words({"mirror", "bottom"}), (TextJustify{3, 2}));
  EXPECT_EQ(parse_justify_words({}), (TextJustify{3, 3}));
  EXPECT_EQ(parse_justify_words({"center", "top", "Right"}), (TextJustify{1, 0}));
}

TEST(ReaderSupport, IssueTextNamesKindContextAndMessage) {
  auto issue = KicadSourceIssue::make(KicadSourceIssueKind::ResourceLimit, std::nullopt, "too big");
  EXPECT_EQ(issue_text(issue), "ResourceLimit: too big");
  auto located = KicadSourceIssue::make(KicadSourceIssueKind::Path, "a/b", "bad");
  EXPECT_EQ(issue_text(located), "Path in a/b: bad");
}

TEST(ReaderSupport, ViaTypeKeywordsInTheirOrder) {
  auto tokens = [](std::initializer_list<std::pair<lexer::TokenKind, std::string_view>> list) {
    std::vector<lexer::Token> out;
    for (auto [kind, text] : list) out.push_back(lexer::Token{kind, text, {}});
    return out;
  };
  using K = lexer::TokenKind;
  EXPECT_EQ(find_via_type_keyword(tokens({{K::Symbol, "micro"}, {K::Symbol, "blind"}})), "blind");
  EXPECT_EQ(find_via_type_keyword(tokens({{K::Symbol, "buried"}})), "buried");
  EXPECT_EQ(find_via_type_keyword(tokens({{K::QuotedString, "\"micro\""}})), std::nullopt);
  EXPECT_EQ(find_via_type_keyword({}), std::nullopt);
}

TEST(ReaderSupport, BoundedJsonBudgets) {
  auto read_int = [](const base::JsonValue& v) -> std::expected<int, std::string> {
    if (!v.is_number()) return std::unexpected(std::string("not a number"));
    return 1;
  };
  base::JsonArray full(8192, base::JsonValue::integer(1));
  EXPECT_EQ(read_bounded_json_array<int>(full, read_int)->size(), 8192u);
  full.push_back(base::JsonValue::integer(1));
  EXPECT_EQ(read_bounded_json_array<int>(full, read_int).error(),
            "JSON array exceeds its record budget");
  // An element error comes first.
  full.back() = base::JsonValue::string("x");
  EXPECT_EQ(read_bounded_json_array<int>(full, read_int).error(), "not a number");

  base::JsonObject members;
  members.emplace_back(std::string(4097, 'k'), base::JsonValue::string("bad but unread"));
  EXPECT_EQ(read_bounded_json_object<int>(members, read_int).error(),
            "JSON object exceeds its member/key budget");
  members[0].first = std::string(4096, 'k');
  members[0].second = base::JsonValue::integer(3);
  members.emplace_back(std::string(4096, 'k'), base::JsonValue::integer(4));
  auto read = read_bounded_json_object<int>(members, read_int);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->size(), 2u);  // keys are not deduplicated
}

}  // namespace
}  // namespace kicad
