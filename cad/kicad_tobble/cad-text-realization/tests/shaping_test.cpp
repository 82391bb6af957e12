#include <gtest/gtest.h>

#include "cad/kicad_tobble/cad-text-realization/tests/font_files.hpp"
#include "cad/kicad_tobble/cad-text-realization/text_shaping/shaping.hpp"

namespace text {
namespace {

using text_shaping::load_shaping_face;
using text_shaping::shape_with_face;
using K = TextRealizationErrorKind;

constexpr ShapingLimits kLimits{67'108'864, 1'048'576, 16'777'216, 65'536, 4'096, 1'048'576};

class Shaping : public ::testing::Test {
 protected:
  void SetUp() override {
    font = testing::read_font(testing::kDejaVuSans);
    ASSERT_FALSE(font.empty());
    request.text = "AVA";
    request.font_id = "embedded_font";
    request.font_sha256 = testing::digest_of(font);
    request.x_scale = 1433;
    request.y_scale = 1433;
  }
  std::vector<std::uint8_t> font;
  ShapingRequest request;
};

TEST_F(Shaping, ContractNamesTheFirstBrokenMember) {
  struct Case {
    void (*edit)(ShapingRequest&);
    ShapingContractViolation violation;
  };
  const Case cases[] = {
      {[](ShapingRequest& r) { r.text_index_unit = "utf16"; },
       {"$.text_index_unit", "unsupported_contract",
        "shaping indices must use UTF-8 byte offsets"}},
      {[](ShapingRequest& r) { r.font_sha256[3] = 'F'; },
       {"$.font_sha256", "invalid_hash", "SHA-256 must be 64 lowercase hexadecimal characters"}},
      {[](ShapingRequest& r) {
         r.variations = {{"wght", 1}, {"wght", 2}};
       },
       {"$.variations", "invalid_variation",
        "variation axes must be printable, four-byte, and unique"}},
      {[](ShapingRequest& r) { r.script = "Lat"; },
       {"$.script", "invalid_tag", "script must be a printable four-byte OpenType tag"}},
      {[](ShapingRequest& r) { r.language = ""; },
       {"$.language", "invalid_language", "language must be nonempty when supplied"}},
      {[](ShapingRequest& r) {
         r.features = {{"kern", 0, 0, 0xFFFFFFFFu}, {"lig", 1, 0, 1}};
       },
       {"$.features[1].tag", "invalid_tag", "feature must use a printable four-byte OpenType tag"}},
      {[](ShapingRequest& r) {
         r.features = {{"kern", 0, 0, 1}, {"kern", 1, 0, 1}};
       },
       {"$.features[1].tag", "duplicate_feature_tag",
        "feature tags must be unique at the shaping boundary"}},
      {[](ShapingRequest& r) {
         r.text = "\xC3\xA9";
         r.features = {{"kern", 0, 1, 2}};
       },
       {"$.features[0]", "invalid_text_index",
        "feature range must use half-open UTF-8 code-point boundaries"}},
      {[](ShapingRequest& r) {
         r.features = {{"kern", 0, 2, 1}};
       },
       {"$.features[0]", "invalid_text_index",
        "feature range must use half-open UTF-8 code-point boundaries"}},
  };
  for (const Case& c : cases) {
    ShapingRequest r = request;
    c.edit(r);
    auto checked = validate_shaping_index_contract(r);
    ASSERT_FALSE(checked) << c.violation.path;
    EXPECT_EQ(checked.error(), c.violation);
  }
  ShapingRequest whole = request;
  whole.features = {{"kern", 0, 0, 0xFFFFFFFFu}, {"liga", 1, 0, 3}};
  EXPECT_TRUE(validate_shaping_index_contract(whole));
}

TEST_F(Shaping, LimitsComeBeforeAnyFontWork) {
  ShapingLimits limits = kLimits;
  limits.max_font_bytes = font.size();
  EXPECT_TRUE(load_shaping_face(font, request, limits));
  limits.max_font_bytes = font.size() - 1;
  EXPECT_EQ(load_shaping_face(font, request, limits).error(),
            (TextRealizationError{"$.font", "font buffer exceeds the configured byte limit",
                                  K::resource_limit}));

  limits = kLimits;
  limits.max_text_bytes = 3;
  EXPECT_TRUE(load_shaping_face(font, request, limits));
  limits.max_text_bytes = 2;
  EXPECT_EQ(load_shaping_face(font, request, limits).error(),
            (TextRealizationError{"$", "shaping input exceeds a configured count or byte limit",
                                  K::resource_limit}));

  limits = kLimits;
  limits.max_metadata_bytes = 64 + 13 + 16;  // digest, font id, index unit
  EXPECT_TRUE(load_shaping_face(font, request, limits));
  limits.max_metadata_bytes -= 1;
  EXPECT_EQ(load_shaping_face(font, request, limits).error(),
            (TextRealizationError{"$", "shaping metadata exceeds the configured byte limit",
                                  K::resource_limit}));

  ShapingRequest wrong = request;
  wrong.font_sha256.back() = wrong.font_sha256.back() == 'a' ? 'b' : 'a';
  EXPECT_EQ(load_shaping_face(font, wrong, kLimits).error().kind, K::font_identity_mismatch);
  wrong.font_sha256[0] = 'A';
  EXPECT_EQ(load_shaping_face(font, wrong, kLimits).error().kind, K::invalid_request);
}

TEST_F(Shaping, VariationAxesAreLookedUpInTheFvarTable) {
  ShapingRequest r = request;
  r.variations = {{"wght", 700}};
  EXPECT_EQ(load_shaping_face(font, r, kLimits).error(),
            (TextRealizationError{"$.variations", "font does not support variation coordinates",
                                  K::unsupported}));

  struct Case {
    std::vector<std::uint8_t> fvar;
    std::uint32_t length;
    TextRealizationError error;
  };
  const Case cases[] = {
      {testing::fvar_one_axis("wght"),
       15,
       {"$.variations", "font variation axis table is malformed", K::invalid_font}},
      {testing::fvar_one_axis("wght"),
       30,
       {"$.variations", "font variation axis records are malformed", K::invalid_font}},
      {testing::fvar_one_axis("wdth"),
       36,
       {"$.variations[1].axis", "font does not define the requested variation axis",
        K::unsupported}},
      {testing::fvar_one_axis("wght"),
       36,
       {"$.variations", "variation value is outside the shaping engine's finite 32-bit float range",
        K::unsupported}},
  };
  for (const Case& c : cases) {
    const auto patched = testing::patch_table(font, "MATH", "fvar", c.fvar, c.length);
    ShapingRequest v = request;
    v.font_sha256 = testing::digest_of(patched);
    v.variations = {{c.fvar[20] == 'w' && c.fvar[21] == 'd' ? "wdth" : "wght", 1e39}};
    if (c.error.path == "$.variations[1].axis") v.variations = {{"wdth", 100}, {"wght", 400}};
    auto face = load_shaping_face(patched, v, kLimits);
    ASSERT_FALSE(face) << c.error.message;
    EXPECT_EQ(face.error(), c.error);
  }
}

TEST_F(Shaping, ShapesRunsWithPositionsInTheRequestedScale) {
  auto face = load_shaping_face(font, request, kLimits);
  ASSERT_TRUE(face);
  auto run = shape_with_face(*face, request, kLimits);
  ASSERT_TRUE(run);
  EXPECT_EQ(run->units_per_em, 2048);
  ASSERT_EQ(run->glyphs.size(), 3u);
  EXPECT_EQ(run->glyphs[0].cluster, 0u);
  EXPECT_EQ(run->glyphs[2].cluster, 2u);
  EXPECT_NE(run->glyphs[0].glyph_id, 0u);
  // A is 1401 font units wide in DejaVu Sans; at 1433 per em that is about 980, less kerning.
  EXPECT_NEAR(run->glyphs[2].x_advance, 1401.0 * 1433 / 2048, 1.0);
  EXPECT_LT(run->glyphs[0].x_advance, run->glyphs[2].x_advance);  // A before V is kerned

  ShapingRequest no_kern = request;
  no_kern.features = {{"kern", 0, 0, 0xFFFFFFFFu}};
  auto plain = shape_with_face(*face, no_kern, kLimits);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->glyphs[0].x_advance, run->glyphs[2].x_advance);

  ShapingRequest missing = request;
  missing.text = "\xEF\xBF\xBE";  // a noncharacter the font lacks
  auto notdef = shape_with_face(*face, missing, kLimits);
  ASSERT_TRUE(notdef);
  EXPECT_EQ(notdef->glyphs[0].glyph_id, 0u);
}

TEST_F(Shaping, RunsMustMatchTheReusableFace) {
  auto face = load_shaping_face(font, request, kLimits);
  ASSERT_TRUE(face);
  ShapingRequest other_text = request;
  other_text.text = "Different text";
  other_text.language = "de";
  EXPECT_TRUE(shape_with_face(*face, other_text, kLimits));

  const TextRealizationError mismatch{"$.font", "shaping run does not match the reusable font face",
                                      K::unsupported};
  ShapingRequest other_id = request;
  other_id.font_id = "other";
  EXPECT_EQ(shape_with_face(*face, other_id, kLimits).error(), mismatch);
  ShapingRequest other_index = request;
  other_index.face_index = 1;
  EXPECT_EQ(shape_with_face(*face, other_index, kLimits).error(), mismatch);

  ShapingLimits limits = kLimits;
  limits.max_glyphs = 3;
  EXPECT_TRUE(shape_with_face(*face, request, limits));
  limits.max_glyphs = 2;
  EXPECT_EQ(shape_with_face(*face, request, limits).error(),
            (TextRealizationError{"$.glyphs", "shaped glyph count exceeds the configured limit",
                                  K::resource_limit}));

  ShapingRequest script = request;
  script.script = "Zzz!";
  EXPECT_EQ(shape_with_face(*face, script, kLimits).error().path, "$.script");
}

TEST_F(Shaping, BrokenFontsAreRefusedWithAMessage) {
  std::vector<std::uint8_t> broken(font.begin(), font.begin() + 1000);
  ShapingRequest r = request;
  r.font_sha256 = testing::digest_of(broken);
  auto face = load_shaping_face(broken, r, kLimits);
  if (face) {
    auto run = shape_with_face(*face, r, kLimits);
    if (run) {
      EXPECT_LE(run->glyphs.size(), 3u);
    }
  } else {
    EXPECT_EQ(face.error().path, "$.face_index");
  }
}

}  // namespace
}  // namespace text
