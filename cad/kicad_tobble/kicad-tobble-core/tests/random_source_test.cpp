// Random texts built from the characters that matter to the readers: every reader must end
// with a result or a located error, and every token location must agree with a plain recount.
#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "cad/kicad_tobble/kicad-tobble-core/embedded_resource/embedded_file.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/sexpr/lexer.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/sexpr/projection.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/sexpr/source_text.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/sexpr/tree.hpp"

namespace kicad {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

std::string random_source(std::mt19937& rng, bool valid_utf8) {
  static const char* const kPieces[] = {"(",
                                        ")",
                                        "(",
                                        ")",
                                        "\"",
                                        "\\",
                                        " ",
                                        "\n",
                                        "\r",
                                        "\r\n",
                                        "#",
                                        "\t",
                                        "\v",
                                        "\f",
                                        "a",
                                        "zz",
                                        "1",
                                        "-2",
                                        ".5",
                                        "1e3",
                                        "teardrops",
                                        "max_width",
                                        "enabled",
                                        "yes",
                                        "|",
                                        "\xc3\xa9",
                                        "\xe2\x80\xa8",
                                        "\xc2\xa0",
                                        "\xe3\x80\x80",
                                        "file",
                                        "data",
                                        "name",
                                        "\xf0\x9f\x98\x80"};
  static const char* const kBroken[] = {"\xc3", "\xff", "\x80", "\xe2\x80"};
  std::uniform_int_distribution<int> length(0, 60);
  std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
  std::uniform_int_distribution<std::size_t> broken(0, std::size(kBroken) - 1);
  std::uniform_int_distribution<int> percent(0, 99);
  std::string out;
  const int n = length(rng);
  for (int i = 0; i < n; ++i) {
    if (!valid_utf8 && percent(rng) < 3) {
      out += kBroken[broken(rng)];
    } else {
      out += kPieces[piece(rng)];
    }
  }
  return out;
}

TEST(RandomSources, LexerLocationsAgreeWithARecount) {
  std::mt19937 rng(20261217);
  for (int round = 0; round < 20000; ++round) {
    const std::string source = random_source(rng, true);
    lexer::Lexer lexer(source);
    lexer::Token token;
    std::uint64_t last = 0;
    lexer::Step step;
    while ((step = lexer.advance(token)) == lexer::Step::Token) {
      ASSERT_GE(token.location.offset, last) << source;
      ASSERT_EQ(token.text.data(), source.data() + token.location.offset) << source;
      ASSERT_EQ(token.location, sexpr::locate_offset(source, token.location.offset)) << source;
      last = token.location.offset + token.text.size();
    }
    if (step == lexer::Step::Error) {
      ASSERT_EQ(lexer.error().location,
                sexpr::locate_offset(source, lexer.error().location->offset))
          << source;
    }
    ASSERT_EQ(lexer.advance(token), lexer::Step::End);
  }
}

TEST(RandomSources, BatchFillMatchesTokenByToken) {
  std::mt19937 rng(99);
  for (int round = 0; round < 5000; ++round) {
    const std::string source = random_source(rng, round % 3 != 0);
    std::vector<lexer::Token> single;
    lexer::Lexer one(source);
    lexer::Token token;
    lexer::Step step;
    while ((step = one.advance(token)) == lexer::Step::Token) single.push_back(token);
    std::vector<lexer::Token> batched;
    lexer::Lexer many(source);
    lexer::Token buffer[3];
    while (const std::size_t n = many.fill(buffer, 3))
      batched.insert(batched.end(), buffer, buffer + n);
    ASSERT_EQ(batched.size(), single.size()) << source;
    for (std::size_t i = 0; i < single.size(); ++i) {
      ASSERT_EQ(batched[i].text, single[i].text) << source;
      ASSERT_EQ(batched[i].kind, single[i].kind) << source;
      ASSERT_EQ(batched[i].location, single[i].location) << source;
    }
    ASSERT_EQ(many.has_error(), step == lexer::Step::Error) << source;
    ASSERT_EQ(many.fill(buffer, 3), 0u);
  }
}

TEST(RandomSources, ReadersEndWithAResultOrALocatedError) {
  std::mt19937 rng(7);
  sexpr::FormSelector selector;
  selector.max_depth = 3;
  for (int round = 0; round < 20000; ++round) {
    const std::string source = random_source(rng, round % 2 == 0);
    auto tree = sexpr::read_tree(source, {kMax, 8, 200, 64});
    if (!tree) {
      ASSERT_TRUE(tree.error().location) << source;
      ASSERT_LE(tree.error().location->offset, source.size()) << source;
    }
    auto forms = sexpr::project_forms(source, selector, {kMax, 8, 100, 16});
    if (forms) {
      for (const auto& form : *forms) ASSERT_TRUE(check_form_span(form, source)) << source;
    } else {
      ASSERT_TRUE(forms.error().location) << source;
    }
    auto scanned = embedded_resource::scan_embedded_file_form(source, true, 32);
    if (scanned) {
      ASSERT_LE(scanned->data.size(), 32u);
    }
  }
}

}  // namespace
}  // namespace kicad
