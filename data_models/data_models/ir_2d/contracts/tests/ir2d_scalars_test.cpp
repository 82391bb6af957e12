// The checked values of the scene: each accepts exactly the texts or numbers of its rule and
// refuses the rest with the rule's message.
#include "data_models/data_models/ir_2d/contracts/ir2d_scalars.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "data_models/data_models/gfx/contracts/gfx_records.hpp"

namespace ir2d {
namespace {

const std::string kUuidRefusal =
    "doesn't match pattern "
    "\"^[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$\"";
const std::string kBase64Refusal =
    "doesn't match pattern \"^(?:[A-Za-z0-9+/]{4})*(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?$\"";
const std::string kColorRefusal = "doesn't match pattern \"^#[0-9A-F]{8}$\"";

struct TextCase {
  std::string text;
  std::string refusal;  // empty: accepted
};

template <class Check>
void expect_cases(Check check, std::initializer_list<TextCase> cases) {
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.text);
    auto result = check(c.text);
    if (c.refusal.empty()) {
      ASSERT_TRUE(result.has_value()) << result.error();
      EXPECT_EQ(result->text(), c.text);
    } else {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error(), c.refusal);
    }
  }
}

TEST(Ir2DScalars, MessagesQuoteTheirPatternsAtTheirLengths) {
  EXPECT_EQ(kColorRefusal.size(), 38u);
  EXPECT_EQ(kUuidRefusal.size(), 93u);
  EXPECT_EQ(kBase64Refusal.size(), 88u);
}

TEST(Ir2DScalars, NonEmptyTextsCountCharacters) {
  expect_cases([](const std::string& t) { return Ir2DKey::try_from(t); },
               {{"", "shorter than 1 characters"}, {" ", ""}, {"\xC3\xA9", ""}, {"a.b", ""}});
  expect_cases([](const std::string& t) { return Ir2DObjectTypeToken::try_from(t); },
               {{"", "shorter than 1 characters"}, {"pcb.component", ""}});
}

TEST(Ir2DScalars, ObjectIdentitiesAreLowerCaseVersion7) {
  expect_cases([](const std::string& t) { return Ir2DUuidV7::try_from(t); },
               {
                   {"0190f5a2-3b4c-7d5e-8f60-718293a4b5c6", ""},
                   {"0190f5a2-3b4c-7d5e-9f60-718293a4b5c6", ""},
                   {"0190f5a2-3b4c-7d5e-af60-718293a4b5c6", ""},
                   {"0190f5a2-3b4c-7d5e-bf60-718293a4b5c6", ""},
                   {"0190F5A2-3B4C-7D5E-8F60-718293A4B5C6", kUuidRefusal},
                   {"0190f5a2-3b4c-4d5e-8f60-718293a4b5c6", kUuidRefusal},
                   {"0190f5a2-3b4c-7d5e-cf60-718293a4b5c6", kUuidRefusal},
                   {"0190f5a23b4c7d5e8f60718293a4b5c6", kUuidRefusal},
                   {"{0190f5a2-3b4c-7d5e-8f60-718293a4b5c6}", kUuidRefusal},
                   {"0190f5a2-3b4c-7d5e-8f60-718293a4b5c6\n", kUuidRefusal},
                   {"", kUuidRefusal},
               });
}

TEST(Ir2DScalars, ImageDataIsCanonicalBase64) {
  expect_cases([](const std::string& t) { return Ir2DBase64::try_from(t); },
               {
                   {"abc", "shorter than 4 characters"},
                   {"", "shorter than 4 characters"},
                   {"===", "shorter than 4 characters"},
                   {"abcd", ""},
                   {"abc=", ""},
                   {"ab==", ""},
                   {"iVBORw0KGgo=", ""},
                   {"+/+/", ""},
                   {"abcde", kBase64Refusal},
                   {"ab=c", kBase64Refusal},
                   {"a===", kBase64Refusal},
                   {"a=bc", kBase64Refusal},
                   {"abcd\n", kBase64Refusal},
                   {"ab cd", kBase64Refusal},
                   {"abc=abcd", kBase64Refusal},
                   {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", kBase64Refusal},
                   {"\xC3\xA9\xC3\xA9\xC3\xA9", "shorter than 4 characters"},
               });
}

TEST(Ir2DScalars, ColoursAreHashAndEightUpperCaseDigits) {
  expect_cases([](const std::string& t) { return gfx::GfxArgbColor::try_from(t); },
               {
                   {"#FF00AA11", ""},
                   {"#ff00aa11", kColorRefusal},
                   {"#FF00AA1", kColorRefusal},
                   {"#FF00AA110", kColorRefusal},
                   {"FF00AA11", kColorRefusal},
                   {"#FF00AA11 ", kColorRefusal},
               });
}

TEST(Ir2DScalars, OpacityRunsFromZeroToOne) {
  struct Case {
    double value;
    bool accepted;
  };
  const Case cases[] = {
      {0.0, true},
      {-0.0, true},
      {1.0, true},
      {0.5, true},
      {1.0000001, false},
      {-0.5, false},
      {-std::numeric_limits<double>::denorm_min(), false},
      {std::numeric_limits<double>::quiet_NaN(), false},
      {std::numeric_limits<double>::infinity(), false},
  };
  for (const Case& c : cases) {
    auto opacity = Ir2DOpacity::try_from(c.value);
    EXPECT_EQ(opacity.has_value(), c.accepted) << c.value;
    if (!c.accepted) {
      EXPECT_EQ(opacity.error(), "value must be finite and between zero and one");
    }
  }
}

}  // namespace
}  // namespace ir2d
