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
