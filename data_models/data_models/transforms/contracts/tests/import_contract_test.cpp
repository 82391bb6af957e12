#include "data_models/data_models/transforms/contracts/import_contract.hpp"

#include <gtest/gtest.h>

#include <string>

namespace transforms::import_contract {
namespace {

const std::string kPatternMessage = "doesn't match pattern \"^[a-z][a-z0-9]*(?:[._-][a-z0-9]+)*$\"";

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(PublicName, PatternAcceptsGroupsJoinedBySingleSeparators) {
  struct Case {
    std::string text;
    bool matches;
  };
  const Case cases[] = {
      {"a", true},
      {"kicad.route-lock-omitted", true},
      {"import.unmapped-0f", true},
      {"a1_b2.c3-d4", true},
      {"x9", true},
      {"", false},
      {"1abc", false},
      {"_abc", false},
      {"Abc", false},
      {"ab.", false},
      {"a..b", false},
      {"a.-b", false},
      {"a b", false},
      {"a/b", false},
      {"caf\xC3\xA9", false},
  };
  for (const Case& c : cases) EXPECT_EQ(matches_public_name(c.text), c.matches) << c.text;
}

TEST(PublicName, LengthIsCheckedBeforeThePattern) {
  using Check = base::Result<std::string> (*)(std::string_view);
  for (Check check : {&check_public_code, &check_feature_family, &check_source_kind}) {
    EXPECT_EQ(check(repeat("a", 128)).value(), repeat("a", 128));
    EXPECT_EQ(check(repeat("a", 129)).error(), "longer than 128 characters");
    // Characters, not bytes: 128 two-byte letters are within the length and fail the pattern.
    EXPECT_EQ(check(repeat("\xC3\xA9", 128)).error(), kPatternMessage);
    EXPECT_EQ(check(repeat("\xC3\xA9", 129)).error(), "longer than 128 characters");
    EXPECT_EQ(check("Kicad.x").error(), kPatternMessage);
  }
}

TEST(SubjectText, CountsCharactersFromOneTo1024) {
  EXPECT_EQ(check_subject_text("").error(), "shorter than 1 characters");
  EXPECT_EQ(check_subject_text(" ").value(), " ");
  EXPECT_EQ(check_subject_text(repeat("\xC3\xA9", 1024)).value(), repeat("\xC3\xA9", 1024));
  EXPECT_EQ(check_subject_text(repeat("\xC3\xA9", 1025)).error(), "longer than 1024 characters");
  EXPECT_EQ(check_subject_text(repeat("x", 1025)).error(), "longer than 1024 characters");
}

}  // namespace
}  // namespace transforms::import_contract
