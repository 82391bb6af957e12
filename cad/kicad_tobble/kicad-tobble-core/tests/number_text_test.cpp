// Decimal texts read as doubles: the short exact conversion must give the same double as the
// general one, bit for bit, on every number of the fixture boards and on random decimals.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <random>

#include "cad/kicad_tobble/kicad-tobble-core/sexpr/lexer.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/sexpr/number_text.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/tests/pcb/fixture_boards.hpp"

namespace kicad::sexpr {
namespace {

// The general conversion of an optionally signed decimal text, when it reads all of it and
// the value lies in the double range.
std::optional<double> general_conversion(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  double value = 0;
  const auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return negative ? -value : value;
}

void expect_same_double(std::string_view text) {
  const auto expected = general_conversion(text);
  if (!expected) return;
  const auto read = parse_float_text(text);
  ASSERT_TRUE(read) << text;
  EXPECT_EQ(std::bit_cast<std::uint64_t>(*read), std::bit_cast<std::uint64_t>(*expected)) << text;
}

TEST(NumberText, EveryFixtureNumberReadsAsTheGeneralConversion) {
  std::uint64_t numbers = 0;
  for (const auto& board : pcb_file::testing::fixture_boards()) {
    lexer::Lexer lexer(board.source);
    lexer::Token token;
    while (lexer.advance(token) == lexer::Step::Token) {
      if (token.kind != lexer::TokenKind::Integer && token.kind != lexer::TokenKind::Float) {
        continue;
      }
      ++numbers;
      expect_same_double(token.text);
      if (::testing::Test::HasFailure()) return;
    }
  }
  EXPECT_GT(numbers, 100'000u);
}

TEST(NumberText, RandomDecimalsReadAsTheGeneralConversion) {
  std::mt19937_64 rng(20240611);
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<int> length(1, 24);
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<int> exponent(-40, 40);
  for (int round = 0; round < 200'000; ++round) {
    std::string text;
    if (percent(rng) < 30) text += percent(rng) < 50 ? '-' : '+';
    const int whole = length(rng) - 1;
    for (int i = 0; i < whole; ++i) text += static_cast<char>('0' + digit(rng));
    if (whole == 0 || percent(rng) < 70) {
      text += '.';
      const int fraction = percent(rng) < 20 ? 0 : length(rng);
      for (int i = 0; i < fraction; ++i) text += static_cast<char>('0' + digit(rng));
    }
    if (percent(rng) < 25) text += (percent(rng) < 50 ? "e" : "E") + std::to_string(exponent(rng));
    expect_same_double(text);
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << "text: " << text;
      return;
    }
  }
}

TEST(NumberText, EdgesOfTheShortConversion) {
  const char* const texts[] = {
      "0",
      "-0",
      "0.0",
      ".5",
      "5.",
      "000123.4500",
      "1e22",
      "1e23",
      "1e-22",
      "1e-23",
      "9007199254740992",
      "9007199254740993",
      "0.1",
      "0.3",
      "123456789012345678",
      "1234567890123456789",
      "12345678901234567890",
      "0.000001",
      "4.35",
      "-2.675",
      "1E+2",
      "2.5e-3",
      "7e0",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    expect_same_double(text);
  }
  EXPECT_TRUE(std::signbit(*parse_float_text("-0")));
  EXPECT_FALSE(parse_float_text("1e"));
  EXPECT_FALSE(parse_float_text("."));
  EXPECT_FALSE(parse_float_text("1.5x"));
  EXPECT_EQ(*parse_float_text("1e400"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(*parse_float_text("-1e-400"), 0.0);
}

}  // namespace
}  // namespace kicad::sexpr
