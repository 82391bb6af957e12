#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "cad/kicad_tobble/cad-text-realization/font_outline/font_face.hpp"
#include "cad/kicad_tobble/cad-text-realization/font_outline/glyph_outline.hpp"
#include "cad/kicad_tobble/cad-text-realization/tests/font_files.hpp"

namespace text {
namespace {

using font_outline::extract_glyph_outline;
using font_outline::extract_hinted_glyph_outline;
using font_outline::load_hinted_outline_face;
using font_outline::load_outline_face;
using font_outline::validate_outline_request;

constexpr FontOutlineLimits kLimits{67'108'864, 16'777'216, 4'096, 16'777'216, 67'108'864};

class FontOutline : public ::testing::Test {
 protected:
  void SetUp() override {
    font = testing::read_font(testing::kDejaVuSans);
    ASSERT_FALSE(font.empty());
    request.font_id = "dejavu-sans";
    request.font_sha256 = testing::digest_of(font);
  }
  std::uint32_t glyph(char32_t c) {
    auto face = font_outline::FreeTypeFace::open(font, 0);
    return FT_Get_Char_Index(face->face(), c);
  }
  std::vector<std::uint8_t> font;
  FontOutlineRequest request;
};

TEST_F(FontOutline, RequestChecksRunInOrderWithTheirPaths) {
  struct Case {
    void (*edit)(FontOutlineRequest&, FontOutlineLimits&);
    TextRealizationError error;
  };
  using K = TextRealizationErrorKind;
  const char* contract = "outline request metadata does not satisfy the a0 contract";
  const char* axes = "variation axes must be printable, four-byte, and unique";
  const Case cases[] = {
      {[](FontOutlineRequest&, FontOutlineLimits& l) { l.max_font_bytes -= 1; },
       {"$", "outline input exceeds a configured count or byte limit", K::resource_limit}},
      {[](FontOutlineRequest& r, FontOutlineLimits& l) {
         l.max_variations = 0;
         r.variations.push_back({"wght", 400});
       },
       {"$", "outline input exceeds a configured count or byte limit", K::resource_limit}},
      {[](FontOutlineRequest&, FontOutlineLimits& l) { l.max_metadata_bytes = 64 + 10; },
       {"$", "outline metadata exceeds the configured byte limit", K::resource_limit}},
      {[](FontOutlineRequest& r, FontOutlineLimits&) { r.font_id = "_a"; },
       {"$", contract, K::invalid_request}},
      {[](FontOutlineRequest& r, FontOutlineLimits&) { r.font_id = "a b"; },
       {"$", contract, K::invalid_request}},
      {[](FontOutlineRequest& r, FontOutlineLimits&) { r.font_id.clear(); },
       {"$", contract, K::invalid_request}},
      {[](FontOutlineRequest& r, FontOutlineLimits&) { r.font_sha256[0] = 'A'; },
       {"$", contract, K::invalid_request}},
      {[](FontOutlineRequest& r, FontOutlineLimits&) { r.font_sha256.pop_back(); },
       {"$", contract, K::invalid_request}},
      {[](FontOutlineRequest& r, FontOutlineLimits&) { r.font_sha256 += "0"; },
       {"$", contract, K::invalid_request}},
      {[](FontOutlineRequest& r, FontOutlineLimits&) {
         r.variations = {{"wght", 1}, {"wght", 2}};
       },
       {"$.variations[1].axis", axes, K::invalid_request}},
      {[](FontOutlineRequest& r, FontOutlineLimits&) {
         r.variations = {{"wgh", 1}};
       },
       {"$.variations[0].axis", axes, K::invalid_request}},
      {[](FontOutlineRequest& r, FontOutlineLimits&) {
         r.variations = {{"wg\th", 1}};
       },
       {"$.variations[0].axis", axes, K::invalid_request}},
  };
  for (const Case& c : cases) {
    FontOutlineRequest r = request;
    FontOutlineLimits l = kLimits;
    l.max_font_bytes = font.size();
    l.max_metadata_bytes = 1000;
    c.edit(r, l);
    auto checked = validate_outline_request(font.size(), r, l);
    ASSERT_FALSE(checked) << c.error.message;
    EXPECT_EQ(checked.error(), c.error);
  }
  FontOutlineLimits exact = kLimits;
  exact.max_font_bytes = font.size();
  exact.max_metadata_bytes = 64 + request.font_id.size();
  FontOutlineRequest named = request;
  named.font_id = "a";
  EXPECT_TRUE(validate_outline_request(font.size(), request, exact));
  EXPECT_TRUE(validate_outline_request(font.size(), named, kLimits));
}

TEST_F(FontOutline, FontsAreCheckedAgainstTheirDigestBeforeParsing) {
  FontOutlineRequest wrong = request;
  wrong.font_sha256.back() = wrong.font_sha256.back() == '0' ? '1' : '0';
  auto mismatch = load_outline_face(font, wrong, kLimits);
  ASSERT_FALSE(mismatch);
  EXPECT_EQ(
      mismatch.error(),
      (TextRealizationError{"$.font_sha256", "font buffer does not match the declared SHA-256",
                            TextRealizationErrorKind::font_identity_mismatch}));

  FontOutlineRequest past_end = request;
  past_end.face_index = 1;
  auto index = load_outline_face(font, past_end, kLimits);
  ASSERT_FALSE(index);
  EXPECT_EQ(index.error(),
            (TextRealizationError{"$.face_index", "font bytes or face index are invalid",
                                  TextRealizationErrorKind::invalid_font}));

  // Garbage and truncated fonts are refused with a message, never a crash.
  for (std::size_t keep : {std::size_t{0}, std::size_t{12}, std::size_t{100}, std::size_t{5000}}) {
    std::vector<std::uint8_t> broken(font.begin(),
                                     font.begin() + static_cast<std::ptrdiff_t>(keep));
    FontOutlineRequest r = request;
    r.font_sha256 = testing::digest_of(broken);
    auto face = load_outline_face(broken, r, kLimits);
    if (!face) {
      EXPECT_EQ(face.error().path, "$.face_index");
      continue;
    }
    auto outline = extract_glyph_outline(*face, 36, 1000);
    if (!outline) {
      EXPECT_FALSE(outline.error().message.empty());
    }
  }
}

TEST_F(FontOutline, VariationSettingsNeedAVariableFont) {
  FontOutlineRequest r = request;
  r.variations = {{"wght", 700}};
  auto unhinted = load_outline_face(font, r, kLimits);
  ASSERT_FALSE(unhinted);
  EXPECT_EQ(unhinted.error(),
            (TextRealizationError{"$.variations", "font does not support variation coordinates",
                                  TextRealizationErrorKind::unsupported}));

  // The hinted face refuses any setting before the font is parsed, even garbage.
  std::vector<std::uint8_t> garbage(64, 0xAB);
  r.font_sha256 = testing::digest_of(garbage);
  auto hinted = load_hinted_outline_face(garbage, r, kLimits, 358.25f);
  ASSERT_FALSE(hinted);
  EXPECT_EQ(hinted.error(),
            (TextRealizationError{"$.variations",
                                  "hinted outline variation coordinates are not yet supported",
                                  TextRealizationErrorKind::unsupported}));
}

TEST_F(FontOutline, VariationSettingsAreCheckedAxisByAxis) {
  // A font that declares a wght axis in an fvar table but has no variation data behind it: the
  // axis is found, and the reader then refuses to apply a coordinate.
  const auto patched =
      testing::patch_table(font, "MATH", "fvar", testing::fvar_one_axis("wght"), 36);
  using K = TextRealizationErrorKind;
  struct Case {
    std::vector<FontVariationSetting> variations;
    TextRealizationError error;
  };
  const Case cases[] = {
      {{{"wdth", 100}, {"wght", 400}},
       {"$.variations[0].axis", "font does not define the requested variation axis",
        K::unsupported}},
      {{{"wght", 1e39}},
       {"$.variations[0].value", "variation value is outside the finite f32 range",
        K::unsupported}},
      {{{"wght", 3.0e38}},
       {"$.variations[0]", "font variation coordinates could not be applied", K::invalid_font}},
  };
  for (const Case& c : cases) {
    FontOutlineRequest r = request;
    r.font_sha256 = testing::digest_of(patched);
    r.variations = c.variations;
    auto face = load_outline_face(patched, r, kLimits);
    ASSERT_FALSE(face) << c.error.message;
    EXPECT_EQ(face.error(), c.error);
  }
}

TEST_F(FontOutline, UnhintedOutlinesComeInFontUnitsWithClosedContours) {
  auto face = load_outline_face(font, request, kLimits);
  ASSERT_TRUE(face);
  EXPECT_EQ(face->units_per_em, 2048);
  auto outline = extract_glyph_outline(*face, glyph(U'O'), 10'000);
  ASSERT_TRUE(outline);
  EXPECT_EQ(outline->units_per_em, 2048);
  const auto& commands = outline->commands;
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(commands.front().kind, "move_to");
  EXPECT_EQ(commands.back().kind, "close");
  const auto count = [&](const char* kind) {
    return std::count_if(commands.begin(), commands.end(),
                         [&](const OutlineCommand& c) { return c.kind == kind; });
  };
  EXPECT_EQ(count("move_to"), 2);  // outer ring and counter
  EXPECT_EQ(count("close"), 2);
  EXPECT_GT(count("quad_to"), 0);
  for (const OutlineCommand& c : commands) {
    for (std::uint8_t i = 0; i < c.point_count; ++i) {
      EXPECT_EQ(c.points[i].x, std::round(c.points[i].x));  // whole font units
    }
  }

  // The command limit is inclusive, the close of an open contour included.
  const std::uint64_t n = commands.size();
  EXPECT_TRUE(extract_glyph_outline(*face, glyph(U'O'), n));
  auto short_budget = extract_glyph_outline(*face, glyph(U'O'), n - 1);
  ASSERT_FALSE(short_budget);
  EXPECT_EQ(short_budget.error().path, "$.commands");
  auto none = extract_glyph_outline(*face, glyph(U'O'), 0);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().kind, TextRealizationErrorKind::resource_limit);

  // The unhinted road gives a space as an empty outline.
  auto space = extract_glyph_outline(*face, glyph(U' '), 1000);
  ASSERT_TRUE(space);
  EXPECT_TRUE(space->commands.empty());
  EXPECT_TRUE(extract_glyph_outline(*face, 65535, 1000).error().kind ==
              TextRealizationErrorKind::missing_glyph_outline);
  auto wide = extract_glyph_outline(*face, 65536, 1000);
  ASSERT_FALSE(wide);
  EXPECT_EQ(wide.error(),
            (TextRealizationError{"$.glyph_id", "glyph ID exceeds the OpenType uint16 range",
                                  TextRealizationErrorKind::unsupported}));
}

TEST_F(FontOutline, HintedOutlinesComeInQuarterPixels) {
  auto face = load_hinted_outline_face(font, request, kLimits, 358.25f);
  ASSERT_TRUE(face);
  auto outline = extract_hinted_glyph_outline(*face, glyph(U'O'), 10'000);
  ASSERT_TRUE(outline);
  double max_y = 0.0;
  for (const OutlineCommand& c : outline->commands) {
    for (std::uint8_t i = 0; i < c.point_count; ++i) {
      // 26.6 pixels times four: every coordinate lies on a 1/16 grid.
      EXPECT_EQ(c.points[i].x * 16, std::round(c.points[i].x * 16));
      max_y = std::max(max_y, c.points[i].y);
    }
  }
  // The O is about three quarters of an em tall: 0.75 x 1433 quarter pixels.
  EXPECT_GT(max_y, 0.7 * 1433);
  EXPECT_LT(max_y, 0.8 * 1433);

  auto wide = extract_hinted_glyph_outline(*face, 65536, 1000);
  ASSERT_FALSE(wide);
  EXPECT_EQ(wide.error().kind, TextRealizationErrorKind::missing_glyph_outline);
  auto space = extract_hinted_glyph_outline(*face, glyph(U' '), 1000);
  ASSERT_FALSE(space);
  EXPECT_EQ(space.error().kind, TextRealizationErrorKind::missing_glyph_outline);

  FontOutlineLimits tight = kLimits;
  tight.max_hinting_memory = 0;
  auto small = load_hinted_outline_face(font, request, tight, 358.25f);
  ASSERT_TRUE(small);
  auto refused = extract_hinted_glyph_outline(*small, glyph(U'O'), 1000);
  ASSERT_FALSE(refused);
  EXPECT_EQ(
      refused.error(),
      (TextRealizationError{"$.hinting_memory", "glyph hinting memory exceeds the configured limit",
                            TextRealizationErrorKind::resource_limit}));
}

}  // namespace
}  // namespace text
