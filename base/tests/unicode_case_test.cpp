#include "base/unicode_case.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CaseCase {
  const char* input;
  const char* upper;
  const char* lower;
};

// Full mappings where one character becomes several, and the root locale's word-context rules.
TEST(UnicodeCase, FullMappingInTheRootLocale) {
  const CaseCase cases[] = {
      {"ß", "SS", "ß"},
      {"Straße", "STRASSE", "straße"},
      {"ﬁ", "FI", "ﬁ"},
      {"ÄÖÜ", "ÄÖÜ", "äöü"},
      // Capital sigma lower-cases to final sigma at the end of a word, to σ inside it.
      {"ΟΔΟΣ", "ΟΔΟΣ", "οδος"},
      {"ΣΑ", "ΣΑ", "σα"},
      // No Turkish or Lithuanian rules in the root locale.
      {"Iı", "II", "iı"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base::utf8_to_upper_full(c.input), c.upper) << c.input;
    EXPECT_EQ(base::utf8_to_lower_full(c.input), c.lower) << c.input;
  }
}

TEST(UnicodeCase, IllFormedBytesPassThroughUnchanged) {
  EXPECT_EQ(base::utf8_to_upper_full("a\xff"
                                     "b"),
            "A\xff"
            "B");
  EXPECT_EQ(base::utf8_to_lower_full("A\xc3"
                                     "B"),
            "a\xc3"
            "b");
  EXPECT_EQ(base::utf8_to_upper_full("\xed\xa0\x80x"), "\xed\xa0\x80X");
}

TEST(UnicodeCase, EmbeddedNulIsKept) {
  const std::string text("a\0b", 3);
  EXPECT_EQ(base::utf8_to_upper_full(text), std::string("A\0B", 3));
}

}  // namespace
