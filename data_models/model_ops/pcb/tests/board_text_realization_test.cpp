#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_models/model_ops/pcb/authoring/board_items.hpp"
#include "data_models/model_ops/pcb/authoring/board_text_realization.hpp"
#include "data_models/model_ops/pcb/authoring/text_receipt.hpp"
#include "data_models/model_ops/pcb/tests/board_fixture.hpp"

namespace pcb::authoring {
namespace {

using testing_board::Board;
using testing_board::make_board;

GfxTextStyle stroke_style() {
  GfxTextStyle style;
  gfx::GfxFontStroke font;
  font.glyph_sizing = gfx::GfxGlyphSizingUniformHeight{1000000};
  font.key = gfx::GfxStrokeFontKey::kicadStroke;
  font.stroke_width_nm = 150000;
  style.font = font;
  style.text_composite = gfx::GfxComposite::set;
  return style;
}

TextRequest user_text(std::string value) {
  TextRequest request;
  request.binding = PcbUserTextBinding{.value = std::move(value)};
  gfx::GfxTextLayoutAuto layout;
  layout.flow = gfx::GfxTextFlowSingleLine{};
  request.layout = layout;
  request.style = stroke_style();
  return request;
}

std::vector<TextFragmentDraft> one_stroke() {
  return {{.geometry = geom::GeomSweptPath2D{
               .path = {.points = {{0, 0}, {1000, 0}}, .segs = {geom::GeomPathSegmentLine{}}},
               .width = 100}}};
}

struct TextRealization : testing::Test {
  Board board;
  void SetUp() override { make_board(board, 2); }
  AuthoringHandle bind(const UuidV7& layer) {
    auto handle = bind_board_text(board.b(), layer, user_text("R1"));
    EXPECT_TRUE(handle) << handle.error().to_string();
    return *handle;
  }
  std::string attach(const AuthoringHandle& text, std::string gen_key,
                     std::optional<std::string> presented = "R1") {
    TextRealizationRequest request;
    request.gen_key = std::move(gen_key);
    request.fragments = one_stroke();
    request.generator_version = "v1";
    request.presented_text = std::move(presented);
    auto id = attach_text_realization(board.b(), text, std::move(request));
    return id ? std::string("ok") : id.error().to_string();
  }
};

TEST_F(TextRealization, GeneratorsAreNamedAndRealizeATextOnce) {
  const AuthoringHandle text = bind(board.silkscreen);
  EXPECT_EQ(attach(text, "   "), "text realization requires a generator identity");
  EXPECT_EQ(attach(text, " kicad.stroke_text "), "ok");
  EXPECT_EQ(board.b().board.realizations->back().gen_key, " kicad.stroke_text ");
  EXPECT_EQ(attach(text, "kicad.render_cache_text"), "ok");
  EXPECT_EQ(attach(text, "kicad.render_cache_text"),
            "text already has a realization from this generator");
  EXPECT_EQ(attach({text.id, board.allocator.next()}, "other"),
            "text handle belongs to another board");
  EXPECT_EQ(attach({board.allocator.next(), board.b().board_id()}, "other"),
            "text owner does not resolve on this board");
  const PcbBoardRealization& last = board.b().board.realizations->back();
  EXPECT_EQ(last.input_refs, (std::vector<UuidV7>{text.id}));
  EXPECT_TRUE(last.input_fingerprint);
  EXPECT_EQ(last.presented_text, "R1");
  ASSERT_EQ(last.geom->size(), 1u);
  const auto& fragment = std::get<PcbBoardGraphicPathFragment>(last.geom->front());
  EXPECT_EQ(fragment.layer_ref, board.silkscreen);
  EXPECT_EQ(fragment.coord_frame, PcbRealizationFrame::board);
  EXPECT_EQ(attach(text, "untraced", std::nullopt), "ok");
  EXPECT_FALSE(board.b().board.realizations->back().input_fingerprint);
  EXPECT_FALSE(board.b().board.realizations->back().presented_text);
}

TEST_F(TextRealization, FragmentsOnCopperLayersAreCopperFragments) {
  ASSERT_EQ(attach(bind(board.copper[0]), "g"), "ok");
  EXPECT_TRUE(std::holds_alternative<PcbBoardCopperPathFragment>(
      board.b().board.realizations->back().geom->front()));
}

TEST(LayerCountsAsCopper, FlagThenFamilyThenKey) {
  const auto layer = [](std::string key, std::optional<PcbLayerFamily> family,
                        std::optional<bool> is_copper) {
    PcbLayerDefinition definition{.family = family, .layer_key = *PcbLayerKey::check_pattern(key)};
    if (is_copper) definition.is_copper = PcbNullableFlag(*is_copper);
    return layer_counts_as_copper(definition);
  };
  EXPECT_FALSE(layer("silkscreen.top", PcbLayerFamily::silkscreen, true));
  EXPECT_FALSE(layer("copper.top", PcbLayerFamily::copper, false));
  EXPECT_TRUE(layer("copper.top", PcbLayerFamily::copper, std::nullopt));
  EXPECT_TRUE(layer("mechanical.a", std::nullopt, true));
  EXPECT_TRUE(layer("copper.inner.2", std::nullopt, std::nullopt));
  EXPECT_FALSE(layer("copper.inner.02", std::nullopt, std::nullopt));
  EXPECT_FALSE(layer("other.x", std::nullopt, std::nullopt));
}

// The smallest designator text of a footprint: everything the cases below change starts here.
text_receipt::TextRealizationInput designator_record() {
  UuidV7Allocator allocator;
  gfx::GfxTextLayoutAuto layout;
  layout.flow = gfx::GfxTextFlowSingleLine{};
  return text_receipt::TextRealizationInput{
      .binding = PcbDesignatorBinding{.comp_ref = allocator.next()},
      .coordinate_frame = "footprint",
      .generator_key = "kicad.stroke_text",
      .layer = "silkscreen.top",
      .layout = layout,
      .owner_placement = {.anchor = PcbTextFrameAnchor::centerCenter, .rot_deg = -0.0},
      .presented_text = "R\t\xc3\xa9",
      .style = stroke_style()};
}

TEST(TextRealizationInputRecord, CanonicalTextAndDigestOfTheSmallestRecord) {
  const std::string expected =
      R"({"binding":{"kind":"component_designator"},"coordinate_frame":"footprint",)"
      R"("embedded_font_ref":false,"exact_embedded_resource_digest":null,)"
      R"("generator_key":"kicad.stroke_text","generator_version":"","layer":"silkscreen.top",)"
      R"("layout":{"flow":{"kind":"single_line"},"kind":"auto",)"
      R"("margins":{"bottom_nm":0,"left_nm":0,"right_nm":0,"top_nm":0}},)"
      R"("occurrence_scoped":false,"owner_placement":{"anchor":"center_center",)"
      R"("mirrored":false,"origin":{"x":0,"y":0},"rot_deg":0},"presented_text":"R\t)"
      "\xc3\xa9"
      R"(","receipt_version":"pcb.text_realization_input.v3","style":{"decorations":)"
      R"({"strikeout":false,"underline":false},"font":{"glyph_sizing":{"height_nm":1000000,)"
      R"("kind":"uniform_height"},"key":"kicad.stroke","kind":"stroke","posture":"upright",)"
      R"("stroke_width_nm":150000,"weight":"regular"},"text_composite":"set",)"
      R"("text_paint":{"kind":"layer_material"}}})";
  const auto record = designator_record();
  EXPECT_EQ(record.to_canonical_json(), expected);
  EXPECT_EQ(text_receipt::text_realization_input_digest(record),
            "143b067f3b01a1911261963d1146908b2b4fa9829a261ab689bca32ea976c577");
}

TEST(TextRealizationInputRecord, MembersAreWrittenInTheirContractSpelling) {
  struct Case {
    const char* name;
    void (*change)(text_receipt::TextRealizationInput&);
    std::string fragment;
  };
  const std::vector<Case> cases = {
      {"user text keeps its value", [](auto& r) { r.binding = PcbUserTextBinding{.value = "Hi"}; },
       R"("binding":{"kind":"user_text","value":"Hi"})"},
      {"value binding loses its component",
       [](auto& r) { r.binding = PcbValueBinding{.comp_ref = UuidV7Allocator().next()}; },
       R"("binding":{"kind":"component_value"})"},
      {"local field without preview",
       [](auto& r) { r.binding = PcbLocalFieldBinding{.field = PcbLocalFieldKind::value}; },
       R"("binding":{"field":"value","kind":"local_field"})"},
      {"rotation keeps its shortest decimal", [](auto& r) { r.owner_placement.rot_deg = 12.5; },
       R"("rot_deg":12.5})"},
      {"fixed box and multiline spacing",
       [](auto& r) {
         gfx::GfxTextLayoutFixed fixed;
         fixed.box = {.height_nm = 500000, .width_nm = 1000000};
         gfx::GfxTextFlowMultiline flow;
         flow.line_spacing = gfx::GfxLineSpacingMultiplier{1.5};
         fixed.flow = flow;
         r.layout = fixed;
       },
       R"("layout":{"box":{"height_nm":500000,"width_nm":1000000},"flow":{"kind":"multiline",)"
       R"("line_justify":"left","line_spacing":{"kind":"multiplier","value":1.5},)"
       R"("vertical_justify":"top","x_overflow":"visible","y_overflow":"visible"},"kind":"fixed",)"},
      {"occurrence scope and generator version",
       [](auto& r) {
         r.occurrence_scoped = true;
         r.generator_version = "newstroke-1";
       },
       R"("generator_version":"newstroke-1","layer")"},
  };
  for (const Case& c : cases) {
    auto record = designator_record();
    c.change(record);
    const auto text = record.to_canonical_json();
    ASSERT_TRUE(text) << c.name;
    EXPECT_NE(text->find(c.fragment), std::string::npos) << c.name << "\n" << *text;
  }
}

TEST(TextRealizationInputRecord, EmbeddedFontReferencesBecomeTheirContent) {
  UuidV7Allocator allocator;
  const std::string uuid = allocator.next().format_lower_hyphenated();
  std::string upper = uuid;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string version4 = uuid;
  version4[14] = '4';
  const std::string digest(64, 'c');
  struct Case {
    std::string uri;
    std::optional<std::string> digest;
    std::string font;  // the font member as written
    bool rewritten;
  };
  const std::string head = R"("font":{"family":"Inter",)";
  const std::string tail =
      R"("glyph_sizing":{"height_nm":1000000,"kind":"uniform_height"},"kind":"truetype",)";
  const std::vector<Case> cases = {
      {"embed://" + uuid, digest, head + R"("file_uri":"content:sha256:)" + digest + "\"," + tail,
       true},
      {"embed://" + uuid, std::nullopt,
       head + R"("file_uri":"content:unresolved-embedded-font",)" + tail, true},
      {"embed://" + upper, digest, head + R"("file_uri":"embed://)" + upper + "\"," + tail, false},
      {"embed://" + version4, digest, head + R"("file_uri":"embed://)" + version4 + "\"," + tail,
       false},
      {"embed://" + uuid + "0", std::nullopt,
       head + R"("file_uri":"embed://)" + uuid + "0\"," + tail, false},
  };
  for (const Case& c : cases) {
    GfxTextStyle style = stroke_style();
    gfx::GfxFontTrueType font;
    font.family = "Inter";
    font.file_uri = c.uri;
    font.glyph_sizing = gfx::GfxGlyphSizingUniformHeight{1000000};
    style.font = font;
    const auto base = designator_record();
    text_receipt::TextRealizationInputs inputs{
        .binding = &base.binding,
        .presented_text = base.presented_text,
        .layout = &base.layout,
        .style = &style,
        .owner_placement = &base.owner_placement,
        .coordinate_frame = base.coordinate_frame,
        .generator_key = base.generator_key,
        .exact_embedded_resource_digest =
            c.digest ? std::optional<std::string_view>(*c.digest) : std::nullopt,
        .layer = base.layer};
    const auto record = text_receipt::make_text_realization_input(inputs);
    EXPECT_EQ(record.embedded_font_ref, c.rewritten) << c.uri;
    const auto text = record.to_canonical_json();
    ASSERT_TRUE(text);
    EXPECT_NE(text->find(c.font), std::string::npos) << c.uri << "\n" << *text;
    EXPECT_NE(text->find(std::string(R"("embedded_font_ref":)") + (c.rewritten ? "true" : "false") +
                         R"(,"exact_embedded_resource_digest":)" +
                         (c.digest ? "\"" + *c.digest + "\"" : std::string("null"))),
              std::string::npos)
        << c.uri;
  }
}

TEST(TextReceipt, GeneratedIdentitiesDoNotEnterTheReceipt) {
  const PcbPlacement2D placement{.anchor = PcbTextFrameAnchor::centerCenter, .rot_deg = 12.5};
  gfx::GfxTextLayoutAuto auto_layout;
  auto_layout.flow = gfx::GfxTextFlowSingleLine{};
  const GfxTextLayout layout = auto_layout;
  UuidV7Allocator allocator;
  const auto receipt = [&](const PcbTextBinding& binding, const GfxTextStyle& style,
                           std::optional<std::string_view> digest,
                           std::optional<std::string_view> version) {
    text_receipt::TextRealizationInputs inputs;
    inputs.binding = &binding;
    inputs.presented_text = "R1";
    inputs.layout = &layout;
    inputs.style = &style;
    inputs.owner_placement = &placement;
    inputs.coordinate_frame = "board";
    inputs.generator_key = "kicad.stroke_text";
    inputs.generator_version = version;
    inputs.exact_embedded_resource_digest = digest;
    inputs.layer = "silkscreen.top";
    return text_receipt::build_text_realization_input(inputs);
  };
  const GfxTextStyle stroke = stroke_style();
  const PcbTextBinding first = PcbDesignatorBinding{.comp_ref = allocator.next()};
  const PcbTextBinding second = PcbDesignatorBinding{.comp_ref = allocator.next()};
  const std::string base = receipt(first, stroke, std::nullopt, "v1");
  EXPECT_TRUE(base.starts_with("sha256:"));
  EXPECT_EQ(base.size(), 71u);
  EXPECT_EQ(base, receipt(second, stroke, std::nullopt, "v1"));
  EXPECT_NE(base, receipt(PcbUserTextBinding{.value = "R1"}, stroke, std::nullopt, "v1"));
  EXPECT_EQ(receipt(first, stroke, std::nullopt, std::nullopt),
            receipt(first, stroke, std::nullopt, ""));

  // An embedded font is bound by its content, not by the identity of its file.
  const auto embedded = [&](std::string uri) {
    GfxTextStyle style = stroke;
    gfx::GfxFontTrueType font;
    font.family = "Inter";
    font.file_uri = std::move(uri);
    font.glyph_sizing = gfx::GfxGlyphSizingUniformHeight{1000000};
    style.font = font;
    return style;
  };
  const std::string a = "embed://" + allocator.next().format_lower_hyphenated();
  const std::string b = "embed://" + allocator.next().format_lower_hyphenated();
  const std::string digest(64, 'a');
  EXPECT_EQ(receipt(first, embedded(a), digest, "v1"), receipt(first, embedded(b), digest, "v1"));
  EXPECT_NE(receipt(first, embedded(a), digest, "v1"),
            receipt(first, embedded(a), std::string(64, 'b'), "v1"));
  EXPECT_EQ(receipt(first, embedded(a), std::nullopt, "v1"),
            receipt(first, embedded(b), std::nullopt, "v1"));
  std::string upper_a = a;
  std::string upper_b = b;
  for (char& c : upper_a) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (char& c : upper_b) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  upper_a.replace(0, 8, "embed://");
  upper_b.replace(0, 8, "embed://");
  EXPECT_NE(receipt(first, embedded(upper_a), digest, "v1"),
            receipt(first, embedded(upper_b), digest, "v1"));
}

}  // namespace
}  // namespace pcb::authoring
