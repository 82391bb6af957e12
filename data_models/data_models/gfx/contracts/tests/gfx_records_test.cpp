#include "data_models/data_models/gfx/contracts/gfx_records.hpp"

#include <gtest/gtest.h>

#include <string>

namespace gfx {
namespace {

TEST(GfxArgbColor, AcceptsHashAndEightUpperCaseDigitsUnchanged) {
  for (const char* text : {"#FF111111", "#00000000", "#01234567", "#89ABCDEF", "#FFFFFFFF"}) {
    auto color = GfxArgbColor::try_from(text);
    ASSERT_TRUE(color.has_value()) << text;
    EXPECT_EQ(color->text(), text);
  }
}

TEST(GfxArgbColor, RefusesEveryOtherShapeWithThePatternMessage) {
  const std::string refused[] = {
      "#ff111111",    // lower-case digits
      "#Ff111111",    // one lower-case digit
      "#FF11111",     // seven digits
      "#FF1111111",   // nine digits
      "FF111111",     // no "#"
      "#FF111111 ",   // trailing space
      "#FF111111\n",  // trailing line feed
      " #FF111111",   // leading space
      "#FF11111G",    // not a hexadecimal digit
      "#FFFFFF",      // six digits, no alpha
      "",
      std::string("#FF11\0"
                  "111",
                  9),  // an embedded NUL is no digit
  };
  for (const std::string& text : refused) {
    auto color = GfxArgbColor::try_from(text);
    ASSERT_FALSE(color.has_value()) << text;
    EXPECT_EQ(color.error(), "doesn't match pattern \"^#[0-9A-F]{8}$\"");
    EXPECT_EQ(color.error().size(), 38u);
  }
}

TEST(GfxArgbColor, CheckPatternIsTheSameCheck) {
  EXPECT_EQ(GfxArgbColor::check_pattern("#FF00AA11").value().text(), "#FF00AA11");
  EXPECT_EQ(GfxArgbColor::check_pattern("#ff00aa11").error(),
            "doesn't match pattern \"" + std::string(GfxArgbColor::pattern()) + "\"");
}

TEST(GfxArgbColor, ComparesByItsText) {
  EXPECT_EQ(GfxArgbColor::try_from("#FF000000").value(),
            GfxArgbColor::try_from("#FF000000").value());
  EXPECT_NE(GfxArgbColor::try_from("#FF000000").value(),
            GfxArgbColor::try_from("#00000000").value());
}

}  // namespace
}  // namespace gfx
