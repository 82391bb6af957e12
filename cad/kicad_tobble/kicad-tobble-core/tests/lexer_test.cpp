#include "cad/kicad_tobble/kicad-tobble-core/sexpr/lexer.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace kicad::lexer {
namespace {

struct Lexed {
  std::vector<Token> tokens;
  std::optional<KicadSourceError> error;
  SourceLocation end;
};

Lexed lex_all(std::string_view source) {
  Lexed out;
  Lexer lexer(source);
  for (;;) {
    auto next = next_token(lexer);
    if (!next) {
      out.error = next.error();
      EXPECT_FALSE(next_token(lexer).value().has_value()) << "finished lexer must stay at end";
      break;
    }
    if (!*next) break;
    out.tokens.push_back(**next);
  }
  out.end = lexer.location();
  return out;
}

std::vector<std::string> texts(const Lexed& lexed) {
  std::vector<std::string> out;
  for (const auto& token : lexed.tokens) out.emplace_back(token.text);
  return out;
}

TEST(Lexer, EmptyAndCommentOnlySourcesEndAtOnce) {
  for (const std::string source : {"", "  \n\t", "# only a comment", "  # note\r\n# more\n"}) {
    const Lexed lexed = lex_all(source);
    EXPECT_TRUE(lexed.tokens.empty()) << source;
    EXPECT_FALSE(lexed.error);
    EXPECT_EQ(lexed.end.offset, source.size());
  }
}

TEST(Lexer, TokensCarryKindTextAndLocation) {
  const Lexed lexed = lex_all("(a)");
  ASSERT_EQ(lexed.tokens.size(), 3u);
  EXPECT_EQ(lexed.tokens[0].kind, TokenKind::OpenParen);
  EXPECT_EQ(lexed.tokens[0].location, (SourceLocation{0, 1, 1}));
  EXPECT_EQ(lexed.tokens[1].kind, TokenKind::Symbol);
  EXPECT_EQ(lexed.tokens[1].text, "a");
  EXPECT_EQ(lexed.tokens[1].location, (SourceLocation{1, 1, 2}));
  EXPECT_EQ(lexed.tokens[2].kind, TokenKind::CloseParen);
  EXPECT_EQ(lexed.tokens[2].location, (SourceLocation{2, 1, 3}));
}

TEST(Lexer, LineBreaksCountCrLfOnceAndLoneCr) {
  const Lexed crlf = lex_all("(a\r\n b)");
  ASSERT_EQ(crlf.tokens.size(), 4u);
  EXPECT_EQ(crlf.tokens[2].location, (SourceLocation{5, 2, 2}));
  const Lexed cr = lex_all("(a\rb)");
  EXPECT_EQ(cr.tokens[2].location, (SourceLocation{3, 2, 1}));
  // U+2028 is whitespace but not a line break.
  const Lexed ls = lex_all("a\u2028b");
  ASSERT_EQ(ls.tokens.size(), 2u);
  EXPECT_EQ(ls.tokens[1].location, (SourceLocation{4, 1, 3}));
}

TEST(Lexer, HashStartsCommentOnlyAtLineStart) {
  EXPECT_EQ(texts(lex_all("  # note\n(a)")), (std::vector<std::string>{"(", "a", ")"}));
  EXPECT_EQ(texts(lex_all("(a) # note")), (std::vector<std::string>{"(", "a", ")", "#", "note"}));
  // A string that ends on a later line counts as a token on that line.
  EXPECT_EQ(texts(lex_all("\"x\ny\" # z")), (std::vector<std::string>{"\"x\ny\"", "#", "z"}));
  const Lexed after_comment = lex_all("# é\n x");
  EXPECT_EQ(after_comment.tokens[0].location, (SourceLocation{6, 2, 2}));
}

TEST(Lexer, AtomsAndStringsSplitLikeKicad) {
  EXPECT_EQ(texts(lex_all("(a\"b\")")), (std::vector<std::string>{"(", "a\"b\"", ")"}));
  EXPECT_EQ(texts(lex_all("\"x\"y")), (std::vector<std::string>{"\"x\"", "y"}));
  EXPECT_EQ(texts(lex_all("a\u00A0b\u3000c")), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(texts(lex_all("a\vb")), (std::vector<std::string>{"a\vb"}));
  EXPECT_EQ(texts(lex_all("\va")), (std::vector<std::string>{"a"}));
  EXPECT_EQ(texts(lex_all("a#;b")), (std::vector<std::string>{"a#;b"}));
}

TEST(Lexer, StringsWithLineBreaksMoveLaterTokens) {
  const Lexed plain = lex_all("\"a\nb\" c");
  EXPECT_EQ(plain.tokens[1].location, (SourceLocation{6, 2, 4}));
  const Lexed escaped = lex_all("\"a\\\r\nb\" c");
  EXPECT_EQ(escaped.tokens[0].text, "\"a\\\r\nb\"");
  EXPECT_EQ(escaped.tokens[1].location, (SourceLocation{8, 2, 4}));
  const Lexed quote = lex_all("\"a\\\"b\" c");
  EXPECT_EQ(quote.tokens[0].text, "\"a\\\"b\"");
  EXPECT_EQ(quote.tokens[1].location, (SourceLocation{7, 1, 8}));
}

TEST(Lexer, UnterminatedStringsFailAtTheOpeningQuote) {
  for (const std::string source : {"\"abc", "\"abc\\\"", "(x \"a\\"}) {
    const Lexed lexed = lex_all(source);
    ASSERT_TRUE(lexed.error) << source;
    EXPECT_EQ(lexed.error->message, "Unterminated delimited string");
    EXPECT_EQ(lexed.error->stage, 0);
    EXPECT_EQ(lexed.error->kind, 1);
    EXPECT_FALSE(lexed.error->snippet);
  }
  EXPECT_EQ(lex_all("\"abc").error->location, (SourceLocation{0, 1, 1}));
  EXPECT_EQ(lex_all("(x \"a\\").error->location, (SourceLocation{3, 1, 4}));
}

TEST(Lexer, ColumnsCountCharactersAndOffsetsBytes) {
  const Lexed lexed = lex_all("(\u00e9 x)");
  EXPECT_EQ(lexed.tokens[2].text, "x");
  EXPECT_EQ(lexed.tokens[2].location, (SourceLocation{4, 1, 4}));
  const Lexed in_string = lex_all("\"\u00e9\u4e2d\" x");
  EXPECT_EQ(in_string.tokens[1].location, (SourceLocation{8, 1, 6}));
  const Lexed in_atom = lex_all("\u00e9\u00e9 x");
  EXPECT_EQ(in_atom.tokens[1].location, (SourceLocation{5, 1, 4}));
}

TEST(Lexer, ClassifiesNumbersByTheNumberGrammar) {
  struct Case {
    const char* text;
    TokenKind kind;
  };
  const Case cases[] = {
      {"12", TokenKind::Integer},    {"+12", TokenKind::Integer},  {"-0", TokenKind::Integer},
      {"007", TokenKind::Integer},   {"1.5", TokenKind::Float},    {"1.", TokenKind::Float},
      {".5", TokenKind::Float},      {"-.5", TokenKind::Float},    {"1e5", TokenKind::Float},
      {"1E-05", TokenKind::Float},   {"2.e3", TokenKind::Float},   {"+", TokenKind::Symbol},
      {"-", TokenKind::Symbol},      {".", TokenKind::Symbol},     {"1e", TokenKind::Symbol},
      {"1e+", TokenKind::Symbol},    {"1.2.3", TokenKind::Symbol}, {"0x10", TokenKind::Symbol},
      {"1_000", TokenKind::Symbol},  {"5-", TokenKind::Symbol},    {"inf", TokenKind::Symbol},
      {"nan", TokenKind::Symbol},    {"yes", TokenKind::Symbol},   {"F.Cu", TokenKind::Symbol},
      {"\u0661", TokenKind::Symbol},
  };
  for (const auto& c : cases) {
    const Lexed lexed = lex_all(c.text);
    ASSERT_EQ(lexed.tokens.size(), 1u) << c.text;
    EXPECT_EQ(lexed.tokens[0].kind, c.kind) << c.text;
    // With room after the atom the lexer classifies from byte masks; the result must agree.
    const Lexed padded = lex_all(std::string(c.text) + std::string(20, ' '));
    ASSERT_EQ(padded.tokens.size(), 1u) << c.text;
    EXPECT_EQ(padded.tokens[0].kind, c.kind) << c.text;
  }
}

TEST(Lexer, MaskClassificationAgreesWithTheGrammarOnRandomAtoms) {
  std::mt19937 rng(5);
  const std::string alphabet = "0123456789+-.eEx";
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(1, 20);
  for (int round = 0; round < 50000; ++round) {
    std::string atom;
    const int n = length(rng);
    for (int i = 0; i < n; ++i) atom.push_back(alphabet[pick(rng) % (i == 0 ? 16 : 15)]);
    const Lexed lexed = lex_all(atom + std::string(20, ' '));
    ASSERT_EQ(lexed.tokens.size(), 1u) << atom;
    ASSERT_EQ(lexed.tokens[0].kind, classify_atom(atom)) << atom;
  }
}

TEST(Lexer, MalformedUtf8NeverReadsPastTheSource) {
  // Callers validate text first; the lexer itself must still stay inside the buffer.
  const std::string source = "(a\xE2\x80";
  const Lexed lexed = lex_all(source);
  ASSERT_EQ(lexed.tokens.size(), 2u);
  EXPECT_EQ(lexed.tokens[1].text, "a\xE2\x80");
}

}  // namespace
}  // namespace kicad::lexer
