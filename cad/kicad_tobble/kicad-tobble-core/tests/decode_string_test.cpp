#include "cad/kicad_tobble/kicad-tobble-core/sexpr/decode_string.hpp"

#include <gtest/gtest.h>

namespace kicad::sexpr {
namespace {

struct Case {
  std::string body;
  std::uint64_t max_bytes;
  std::optional<std::string> decoded;
};

TEST(DecodeStringToken, DecodesEscapesByTheForgivingRules) {
  const Case cases[] = {
      {"", 0, ""},
      {"", kNoByteBound, ""},
      {"a\\\"b", kNoByteBound, "a\"b"},
      {"\\x41", kNoByteBound, "A"},
      {"\\101", kNoByteBound, "A"},
      {"\\x4g", kNoByteBound, std::string("\x04g")},
      {"\\xg", kNoByteBound, "xg"},
      {"\\0", kNoByteBound, std::string(1, '\0')},
      {"\\400", kNoByteBound, ""},
      {"\\1234", kNoByteBound, "S4"},
      {"\\e9", kNoByteBound, "\\e9"},
      {"\\u\\8\\X", kNoByteBound, "\\u\\8\\X"},
      {"a\r\nb", kNoByteBound, "a\nb"},
      {"a\rb", kNoByteBound, "a\nb"},
      {"a\\\r\nb", kNoByteBound, "a\\\nb"},
      {"a\\\nb", kNoByteBound, "a\\\nb"},
      {"\\xe9", kNoByteBound, "\u00e9"},
      {"\\351", kNoByteBound, "\u00e9"},
      {"\\x41\\n", kNoByteBound, "A\n"},
      {"\\a\\b\\f\\n\\r\\t\\v\\\\", kNoByteBound, "\a\b\f\n\r\t\v\\"},
      {"ab\\", kNoByteBound, "ab\\"},
      {"\u4e2d", kNoByteBound, "\u4e2d"},
      {"abc", 3, "abc"},
      {"abcd", 3, std::nullopt},
      {"\\xe9\\xe9", 3, std::nullopt},
      {"\\xe9x", 3, "\u00e9x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_string_token("\"" + c.body + "\"", c.max_bytes), c.decoded) << c.body;
  }
}

}  // namespace
}  // namespace kicad::sexpr
