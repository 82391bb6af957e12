// The written form of the gfx carriers that board texts and code marks embed: members in ascending
// byte order with "kind" at its sorted place, absent optional members left out, unions as the bare
// variant object, enumerations as their spellings, and the same bytes in every sink.
#include "data_models/data_models/gfx/contracts/gfx_json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/json_parse.hpp"
#include "data_models/data_models/serialization/json_reader.hpp"
#include "data_models/data_models/serialization/json_writer.hpp"
#include "data_models/data_models/serialization/record_codec.hpp"

namespace gfx {
namespace {

using serialization::to_json_text;

GfxArgbColor color(std::string_view text) { return GfxArgbColor::try_from(text).value(); }

// Every spelling of an enumeration in declaration order, checked against its value index.
template <class E>
void expect_spellings(const std::vector<std::string>& spellings) {
  ASSERT_EQ(serialization::enum_rows<E>().size(), spellings.size());
  for (std::size_t i = 0; i < spellings.size(); ++i) {
    EXPECT_EQ(to_json_text(static_cast<E>(i)), "\"" + spellings[i] + "\"") << spellings[i];
  }
}

TEST(GfxJson, EnumerationSpellingsInDeclarationOrder) {
  expect_spellings<GfxComposite>({"source_over", "set", "clear", "xor"});
  expect_spellings<GfxStrokeCap>({"butt", "round", "square"});
  expect_spellings<GfxStrokeJoin>({"miter", "round", "bevel"});
  expect_spellings<GfxStrokePattern>({"solid", "dashed", "dotted", "dash_dot"});
  expect_spellings<GfxStrokePlacement>({"inside", "center", "outside"});
  expect_spellings<GfxFontWeight>({"regular", "bold"});
  expect_spellings<GfxFontPosture>({"upright", "italic", "oblique"});
  expect_spellings<GfxStrokeFontKey>({"altium.stroke.default", "altium.stroke.sans_serif",
                                      "altium.stroke.serif", "generic.stroke.default",
                                      "kicad.stroke", "synthetic.stroke.default"});
  expect_spellings<GfxTextJustify>({"left", "center", "right"});
  expect_spellings<GfxTextVerticalJustify>({"top", "middle", "bottom"});
  expect_spellings<GfxTextOverflow>({"clip", "visible", "error"});
  expect_spellings<GfxTextWrap>({"word_boundary", "character"});
  expect_spellings<GfxTextBoundsBasis>({"ink", "windows_font_cell"});
  expect_spellings<GfxQrErrorCorrection>({"l", "m", "q", "h"});
  expect_spellings<GfxDataMatrixShape>({"square", "rectangle", "auto"});
  expect_spellings<GfxCodeCaptionSource>({"encoded_payload", "domain_caption_binding"});
  expect_spellings<GfxCodePolarity>({"normal", "reverse"});
  // The enumerators named after keywords map to the keyword spellings.
  EXPECT_EQ(to_json_text(GfxComposite::xor_), "\"xor\"");
  EXPECT_EQ(to_json_text(GfxDataMatrixShape::auto_), "\"auto\"");
}

TEST(GfxJson, PaintsAndFills) {
  EXPECT_EQ(to_json_text(GfxPaint{GfxPaintArgb{color("#FF111111")}}),
            R"({"color":"#FF111111","kind":"argb"})");
  EXPECT_EQ(to_json_text(GfxPaint{GfxPaintLayerMaterial{}}), R"({"kind":"layer_material"})");
  EXPECT_EQ(to_json_text(GfxFill{GfxFillNone{}}), R"({"kind":"none"})");
  GfxFill solid = GfxFillSolid{GfxComposite::sourceOver, GfxPaintArgb{color("#FF111111")}};
  EXPECT_EQ(
      to_json_text(solid),
      R"({"composite":"source_over","kind":"solid","paint":{"color":"#FF111111","kind":"argb"}})");
}

TEST(GfxJson, StrokesWithAndWithoutMiterLimit) {
  GfxStrokeOutline outline{.cap = GfxStrokeCap::round,
                           .composite = GfxComposite::set,
                           .join = GfxStrokeJoin::bevel,
                           .paint = GfxPaintLayerMaterial{},
                           .pattern = GfxStrokePattern::dashDot,
                           .placement = GfxStrokePlacement::outside,
                           .width_nm = 150000};
  const std::string head = R"({"cap":"round","composite":"set","join":"bevel","kind":"outline",)";
  const std::string tail =
      R"("paint":{"kind":"layer_material"},"pattern":"dash_dot","placement":"outside","width_nm":150000})";
  struct Case {
    std::optional<double> miter_limit;
    std::string member;
  };
  const Case cases[] = {
      {std::nullopt, ""},  // no miter limit: "kind" is followed by "paint"
      {4.0, R"("miter_limit":4.0,)"},
      {0.5, R"("miter_limit":0.5,)"},  // below the contract's minimum, written unchanged
      {1.25, R"("miter_limit":1.25,)"},
  };
  for (const Case& c : cases) {
    outline.miter_limit = c.miter_limit;
    EXPECT_EQ(to_json_text(GfxStroke{outline}), head + c.member + tail) << c.member;
  }
  // A miter limit that is not finite would not read back: the writer refuses it, naming it.
  for (double limit : {std::numeric_limits<double>::infinity(), std::nan("")}) {
    outline.miter_limit = limit;
    std::string out;
    EXPECT_EQ(serialization::append_json_text(GfxStroke{outline}, out).error(),
              "miter_limit: not a finite number");
  }
  EXPECT_EQ(to_json_text(GfxStroke{GfxStrokeNone{}}), R"({"kind":"none"})");

  // Lengths are written as held; the writer checks no bound.
  outline.miter_limit.reset();
  outline.width_nm = -5;
  EXPECT_NE(to_json_text(outline).find(R"("width_nm":-5})"), std::string::npos);
}

TEST(GfxJson, AppearanceAndBoxShapes) {
  GfxAppearance nothing{GfxFillNone{}, GfxStrokeNone{}};
  EXPECT_EQ(to_json_text(nothing), R"({"fill":{"kind":"none"},"stroke":{"kind":"none"}})");

  EXPECT_EQ(to_json_text(GfxBoxShape{GfxBoxShapeRect{}}), R"({"kind":"rect"})");
  EXPECT_EQ(to_json_text(GfxBoxShape{GfxBoxShapeRoundedRect{250}}),
            R"({"kind":"rounded_rect","radius_nm":250})");
  EXPECT_EQ(to_json_text(GfxBoxShape{GfxBoxShapeChamferedRect{75}}),
            R"({"chamfer_nm":75,"kind":"chamfered_rect"})");

  GfxShapeAppearance shape{
      .appearance = {GfxFillSolid{GfxComposite::clear, GfxPaintArgb{color("#80FFFFFF")}},
                     GfxStrokeNone{}},
      .shape = GfxBoxShapeChamferedRect{75}};
  EXPECT_EQ(
      to_json_text(shape),
      R"({"appearance":{"fill":{"composite":"clear","kind":"solid","paint":{"color":"#80FFFFFF","kind":"argb"}},"stroke":{"kind":"none"}},"shape":{"chamfer_nm":75,"kind":"chamfered_rect"}})");
}

TEST(GfxJson, GlyphSizings) {
  EXPECT_EQ(to_json_text(GfxGlyphSizing{GfxGlyphSizingUniformHeight{1000000}}),
            R"({"height_nm":1000000,"kind":"uniform_height"})");
  EXPECT_EQ(to_json_text(GfxGlyphSizing{GfxGlyphSizingSizeXy{800000, 1200000}}),
            R"({"kind":"size_xy","x_size_nm":800000,"y_size_nm":1200000})");
  EXPECT_EQ(to_json_text(GfxGlyphSizing{GfxGlyphSizingWindowsCellHeight{5}}),
            R"({"height_nm":5,"kind":"windows_cell_height"})");
}

TEST(GfxJson, FontsWithAndWithoutOptionalTexts) {
  GfxFontTrueType truetype{.family = "",
                           .glyph_sizing = GfxGlyphSizingUniformHeight{2000000},
                           .posture = GfxFontPosture::italic,
                           .weight = GfxFontWeight::bold};
  // Without a file URI: "family" then "glyph_sizing"; five members.
  EXPECT_EQ(
      to_json_text(GfxFont{truetype}),
      R"({"family":"","glyph_sizing":{"height_nm":2000000,"kind":"uniform_height"},"kind":"truetype","posture":"italic","weight":"bold"})");
  truetype.family = "Noto Sans";
  truetype.file_uri = "font://sha256/abc";
  EXPECT_EQ(
      to_json_text(GfxFont{truetype}),
      R"({"family":"Noto Sans","file_uri":"font://sha256/abc","glyph_sizing":{"height_nm":2000000,"kind":"uniform_height"},"kind":"truetype","posture":"italic","weight":"bold"})");

  GfxFontStroke stroke{.glyph_sizing = GfxGlyphSizingSizeXy{1, 2},
                       .key = GfxStrokeFontKey::altiumSansSerif,
                       .posture = GfxFontPosture::oblique,
                       .stroke_width_nm = 1,
                       .weight = GfxFontWeight::regular};
  // Without a family the object starts with "glyph_sizing".
  EXPECT_EQ(
      to_json_text(GfxFont{stroke}),
      R"({"glyph_sizing":{"kind":"size_xy","x_size_nm":1,"y_size_nm":2},"key":"altium.stroke.sans_serif","kind":"stroke","posture":"oblique","stroke_width_nm":1,"weight":"regular"})");
  stroke.family = "Sans";
  EXPECT_TRUE(to_json_text(GfxFont{stroke}).starts_with(R"({"family":"Sans","glyph_sizing":{)"));
}

TEST(GfxJson, FontTextsAreEscaped) {
  GfxFontTrueType truetype{.family = "A \"quoted\" \\ name\x01\n",
                           .file_uri = std::string("file:///fonts/a\tb.ttf"),
                           .glyph_sizing = GfxGlyphSizingUniformHeight{1}};
  EXPECT_TRUE(to_json_text(truetype).starts_with(
      R"({"family":"A \"quoted\" \\ name\u0001\n","file_uri":"file:///fonts/a\tb.ttf","glyph_sizing")"));
}

// The stroke-font text style of a board text: uniform height of 1 mm, stroke width of 0.15 mm,
// upright, regular, layer-material paint, "source_over", no decorations, no background shape.
GfxTextStyle kicad_text_style() {
  return {.font = GfxFontStroke{.glyph_sizing = GfxGlyphSizingUniformHeight{1000000},
                                .key = GfxStrokeFontKey::kicadStroke,
                                .stroke_width_nm = 150000},
          .text_composite = GfxComposite::sourceOver,
          .text_paint = GfxPaintLayerMaterial{}};
}
constexpr const char* kKicadTextStyle =
    R"({"decorations":{"strikeout":false,"underline":false},"font":{"glyph_sizing":{"height_nm":1000000,"kind":"uniform_height"},"key":"kicad.stroke","kind":"stroke","posture":"upright","stroke_width_nm":150000,"weight":"regular"},"text_composite":"source_over","text_paint":{"kind":"layer_material"}})";

TEST(GfxJson, TextStyle) {
  EXPECT_EQ(to_json_text(kicad_text_style()), kKicadTextStyle);

  GfxTextStyle style = kicad_text_style();
  style.decorations = {.strikeout = true, .underline = false};
  style.text_composite = GfxComposite::xor_;
  style.text_paint = GfxPaintArgb{color("#FF00FF00")};
  style.shape_appearance = GfxShapeAppearance{.appearance = {GfxFillNone{}, GfxStrokeNone{}},
                                              .shape = GfxBoxShapeRect{}};
  // The shape appearance stands between the font and "text_composite".
  EXPECT_EQ(
      to_json_text(style),
      R"({"decorations":{"strikeout":true,"underline":false},"font":{"glyph_sizing":{"height_nm":1000000,"kind":"uniform_height"},"key":"kicad.stroke","kind":"stroke","posture":"upright","stroke_width_nm":150000,"weight":"regular"},"shape_appearance":{"appearance":{"fill":{"kind":"none"},"stroke":{"kind":"none"}},"shape":{"kind":"rect"}},"text_composite":"xor","text_paint":{"color":"#FF00FF00","kind":"argb"}})");
}

TEST(GfxJson, MarginsAndBoxExtentInNameOrder) {
  EXPECT_EQ(to_json_text(GfxSideMargins{.bottom_nm = 1, .left_nm = 2, .right_nm = 3, .top_nm = 4}),
            R"({"bottom_nm":1,"left_nm":2,"right_nm":3,"top_nm":4})");
  EXPECT_EQ(to_json_text(GfxBoxExtent2D{.height_nm = 10, .width_nm = 20}),
            R"({"height_nm":10,"width_nm":20})");
}

TEST(GfxJson, FlowsWithAndWithoutLineSpacing) {
  EXPECT_EQ(to_json_text(GfxTextFlow{GfxTextFlowSingleLine{}}), R"({"kind":"single_line"})");

  GfxTextFlowMultiline multiline{.line_justify = GfxTextJustify::center,
                                 .vertical_justify = GfxTextVerticalJustify::middle,
                                 .x_overflow = GfxTextOverflow::clip,
                                 .y_overflow = GfxTextOverflow::error};
  EXPECT_EQ(
      to_json_text(GfxTextFlow{multiline}),
      R"({"kind":"multiline","line_justify":"center","vertical_justify":"middle","x_overflow":"clip","y_overflow":"error"})");
  multiline.line_spacing = GfxLineSpacingMultiplier{1.5};
  EXPECT_EQ(
      to_json_text(GfxTextFlow{multiline}),
      R"({"kind":"multiline","line_justify":"center","line_spacing":{"kind":"multiplier","value":1.5},"vertical_justify":"middle","x_overflow":"clip","y_overflow":"error"})");

  GfxTextFlowWordWrap wrap{.line_justify = GfxTextJustify::right,
                           .vertical_justify = GfxTextVerticalJustify::bottom,
                           .wrap = GfxTextWrap::character,
                           .y_overflow = GfxTextOverflow::visible};
  EXPECT_EQ(
      to_json_text(GfxTextFlow{wrap}),
      R"({"kind":"word_wrap","line_justify":"right","vertical_justify":"bottom","wrap":"character","y_overflow":"visible"})");
  wrap.line_spacing = GfxLineSpacingMultiplier{2.0};
  EXPECT_EQ(
      to_json_text(GfxTextFlow{wrap}),
      R"({"kind":"word_wrap","line_justify":"right","line_spacing":{"kind":"multiplier","value":2.0},"vertical_justify":"bottom","wrap":"character","y_overflow":"visible"})");
}

TEST(GfxJson, LayoutsWithKindAtItsSortedPlace) {
  GfxTextLayoutAuto automatic{.flow = GfxTextFlowSingleLine{}, .margins = {}};
  EXPECT_EQ(
      to_json_text(GfxTextLayout{automatic}),
      R"({"flow":{"kind":"single_line"},"kind":"auto","margins":{"bottom_nm":0,"left_nm":0,"right_nm":0,"top_nm":0}})");
  automatic.bounds_basis = GfxTextBoundsBasis::windowsFontCell;
  EXPECT_EQ(
      to_json_text(GfxTextLayout{automatic}),
      R"({"bounds_basis":"windows_font_cell","flow":{"kind":"single_line"},"kind":"auto","margins":{"bottom_nm":0,"left_nm":0,"right_nm":0,"top_nm":0}})");

  GfxTextLayoutFixed fixed{.box = {.height_nm = 3000000, .width_nm = 10000000},
                           .flow = GfxTextFlowSingleLine{},
                           .margins = {.bottom_nm = 5, .left_nm = 6, .right_nm = 7, .top_nm = 8}};
  EXPECT_EQ(
      to_json_text(GfxTextLayout{fixed}),
      R"({"box":{"height_nm":3000000,"width_nm":10000000},"flow":{"kind":"single_line"},"kind":"fixed","margins":{"bottom_nm":5,"left_nm":6,"right_nm":7,"top_nm":8}})");
  fixed.bounds_basis = GfxTextBoundsBasis::ink;
  EXPECT_TRUE(to_json_text(GfxTextLayout{fixed}).starts_with(R"({"bounds_basis":"ink","box":{)"));
}

TEST(GfxJson, CodeMarkSymbologiesAndSizings) {
  struct Case {
    GfxCodeSymbology symbology;
    const char* text;
  };
  const Case symbologies[] = {
      {GfxCodeSymbologyCode39{}, R"({"kind":"code39"})"},
      {GfxCodeSymbologyCode128{}, R"({"kind":"code128"})"},
      {GfxCodeSymbologyQr{GfxQrErrorCorrection::q}, R"({"error_correction":"q","kind":"qr"})"},
      {GfxCodeSymbologyMicroQr{GfxQrErrorCorrection::h},
       R"({"error_correction":"h","kind":"micro_qr"})"},
      {GfxCodeSymbologyDataMatrix{GfxDataMatrixShape::rectangle},
       R"({"kind":"data_matrix","shape":"rectangle"})"},
  };
  for (const Case& c : symbologies) EXPECT_EQ(to_json_text(c.symbology), c.text);

  EXPECT_EQ(to_json_text(GfxCodeSizing{GfxCodeSizingFitBox{{.height_nm = 4, .width_nm = 9}}}),
            R"({"box":{"height_nm":4,"width_nm":9},"kind":"fit_box"})");
  EXPECT_EQ(to_json_text(GfxCodeSizing{GfxCodeSizingModuleWidth{250000}}),
            R"({"kind":"module_width","module_width_nm":250000})");
  EXPECT_EQ(to_json_text(GfxCodeSizing{GfxCodeSizingLinearWidth{5000000, 190000}}),
            R"({"height_nm":5000000,"kind":"linear_width","min_bar_width_nm":190000})");
}

// A QR code mark with error correction "q", module-width sizing, no caption, zero margins, normal
// polarity and a plain white rectangle behind it.
GfxCodeMark qr_mark() {
  return {
      .caption = GfxCodeCaptionNone{},
      .margins = {},
      .sizing = GfxCodeSizingModuleWidth{250000},
      .style = {.polarity = GfxCodePolarity::normal,
                .shape_appearance = {.appearance = {GfxFillSolid{GfxComposite::sourceOver,
                                                                 GfxPaintArgb{color("#FFFFFFFF")}},
                                                    GfxStrokeNone{}},
                                     .shape = GfxBoxShapeRect{}}},
      .symbology = GfxCodeSymbologyQr{GfxQrErrorCorrection::q}};
}
constexpr const char* kQrStyle =
    R"({"polarity":"normal","shape_appearance":{"appearance":{"fill":{"composite":"source_over","kind":"solid","paint":{"color":"#FFFFFFFF","kind":"argb"}},"stroke":{"kind":"none"}},"shape":{"kind":"rect"}}})";

TEST(GfxJson, CodeMarkWithoutCaption) {
  EXPECT_EQ(
      to_json_text(qr_mark()),
      std::string(
          R"({"caption":{"kind":"none"},"margins":{"bottom_nm":0,"left_nm":0,"right_nm":0,"top_nm":0},"sizing":{"kind":"module_width","module_width_nm":250000},"style":)") +
          kQrStyle + R"(,"symbology":{"error_correction":"q","kind":"qr"}})");
}

TEST(GfxJson, CodeMarkWithCaptionBelowAndReversePolarity) {
  GfxCodeMark mark = qr_mark();
  mark.style.polarity = GfxCodePolarity::reverse;
  mark.margins = {.bottom_nm = 100, .left_nm = 200, .right_nm = 300, .top_nm = 400};
  mark.caption = GfxCodeCaptionBelow{.gap_nm = 0,
                                     .layout = GfxTextLayoutAuto{.flow = GfxTextFlowSingleLine{}},
                                     .source = GfxCodeCaptionSource::domainCaptionBinding,
                                     .style = kicad_text_style()};
  std::string text = to_json_text(mark);
  EXPECT_EQ(
      text,
      std::string(
          R"({"caption":{"gap_nm":0,"kind":"below","layout":{"flow":{"kind":"single_line"},"kind":"auto","margins":{"bottom_nm":0,"left_nm":0,"right_nm":0,"top_nm":0}},"source":"domain_caption_binding","style":)") +
          kKicadTextStyle +
          R"(},"margins":{"bottom_nm":100,"left_nm":200,"right_nm":300,"top_nm":400},"sizing":{"kind":"module_width","module_width_nm":250000},"style":{"polarity":"reverse",)" +
          std::string(kQrStyle).substr(21) +
          R"(,"symbology":{"error_correction":"q","kind":"qr"}})");
}

// A consumer that takes at most `step` bytes of each offer.
struct ChunkConsumer {
  std::string taken;
  std::size_t step = 1;
  std::size_t write(std::string_view bytes) {
    std::size_t k = std::min(bytes.size(), step);
    taken.append(bytes.substr(0, k));
    return k;
  }
};

TEST(GfxJson, EverySinkReceivesTheSameBytes) {
  GfxCodeMark mark = qr_mark();
  mark.caption = GfxCodeCaptionBelow{
      .gap_nm = 7,
      .layout = GfxTextLayoutFixed{.box = {1, 2}, .flow = GfxTextFlowMultiline{}},
      .style = kicad_text_style()};
  const std::string expected = to_json_text(mark);

  ChunkConsumer one_byte;
  serialization::StreamSink stream(one_byte);
  serialization::JsonWriter stream_writer(stream);
  ASSERT_TRUE(serialization::write_json(mark, stream_writer).has_value());
  EXPECT_EQ(one_byte.taken, expected);

  serialization::BoundedCacheWriter cache(1 << 20);
  serialization::BoundedSink bounded(cache);
  serialization::JsonWriter bounded_writer(bounded);
  ASSERT_TRUE(serialization::write_json(mark, bounded_writer).has_value());
  EXPECT_EQ(cache.buffer(), expected);
}

TEST(GfxJson, ByteBoundAtANestedClosingBraceStopsEverything) {
  const GfxTextStyle style = kicad_text_style();
  const std::string expected = kKicadTextStyle;
  // The brace that closes the glyph sizing inside the font.
  const std::size_t brace = expected.find(R"("uniform_height"})") + 16;
  ASSERT_EQ(expected[brace], '}');

  serialization::BoundedCacheWriter cache(static_cast<std::int64_t>(brace));
  serialization::BoundedSink bounded(cache);
  serialization::JsonWriter writer(bounded);
  auto result = serialization::write_json(style, writer);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "import cache byte bound exceeded");
  EXPECT_TRUE(cache.exceeded());
  // Everything before the brace, nothing from it on: no later member, no enclosing brace.
  EXPECT_EQ(cache.buffer(), expected.substr(0, brace));
}

// The gfx records read back through their own checks: the colour is made by its pattern check,
// and the declared bounds of sizes, margins and the line spacing are refused with their messages.
GfxCodeMark captioned_mark() {
  GfxCodeMark mark = qr_mark();
  mark.margins = {.bottom_nm = 0, .left_nm = 1, .right_nm = 2, .top_nm = 3};
  GfxTextStyle style = kicad_text_style();
  style.text_paint = GfxPaintArgb{color("#80123456")};
  style.shape_appearance = GfxShapeAppearance{
      .appearance = {GfxFillNone{}, GfxStrokeOutline{.cap = GfxStrokeCap::square,
                                                     .miter_limit = 4.0,
                                                     .paint = GfxPaintLayerMaterial{},
                                                     .width_nm = 1}},
      .shape = GfxBoxShapeChamferedRect{5}};
  mark.caption = GfxCodeCaptionBelow{
      .gap_nm = 7,
      .layout =
          GfxTextLayoutFixed{
              .bounds_basis = GfxTextBoundsBasis::windowsFontCell,
              .box = {1, 2},
              .flow = GfxTextFlowWordWrap{.line_spacing =
                                              GfxLineSpacing{GfxLineSpacingMultiplier{1.5}}},
              .margins = {}},
      .style = style};
  mark.sizing = GfxCodeSizingLinearWidth{.height_nm = 3, .min_bar_width_nm = 1};
  mark.symbology = GfxCodeSymbologyDataMatrix{GfxDataMatrixShape::auto_};
  return mark;
}

base::Result<GfxCodeMark> read_mark(const std::string& text) {
  auto value = base::parse_json(text, {});
  if (!value) return base::fail(value.error());
  return serialization::read_value<GfxCodeMark>(*value);
}

TEST(GfxJson, CodeMarkReadsBackToTheSameRecord) {
  const GfxCodeMark mark = captioned_mark();
  const std::string text = to_json_text(mark);
  auto read = read_mark(text);
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(*read, mark);
  EXPECT_EQ(to_json_text(*read), text);
}

TEST(GfxJson, ReaderRefusesValuesOutsideTheirBounds) {
  const std::string text = to_json_text(captioned_mark());
  auto replaced = [&](std::string_view from, std::string_view to) {
    std::string changed = text;
    std::size_t at = changed.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) changed.replace(at, from.size(), to);
    return changed;
  };
  struct Case {
    std::string text;
    std::string message;
  };
  // A value out of bounds inside a union makes its variant fail; only the union's own message is
  // shown. The margins are a plain member and name their fault.
  const Case cases[] = {
      {replaced(R"("width_nm":1)", R"("width_nm":0)"),
       "data did not match any variant of untagged enum GfxCodeCaption"},
      {replaced(R"("chamfer_nm":5)", R"("chamfer_nm":-5)"),
       "data did not match any variant of untagged enum GfxCodeCaption"},
      {replaced(R"("left_nm":1)", R"("left_nm":-1)"), "value must be nonnegative"},
      {replaced(R"("gap_nm":7)", R"("gap_nm":-1)"),
       "data did not match any variant of untagged enum GfxCodeCaption"},
      {replaced(R"("value":1.5)", R"("value":0)"),
       "data did not match any variant of untagged enum GfxCodeCaption"},
      {replaced(R"("min_bar_width_nm":1)", R"("min_bar_width_nm":0)"),
       "data did not match any variant of untagged enum GfxCodeSizing"},
      {replaced("#80123456", "#80abcdef"),
       "data did not match any variant of untagged enum GfxCodeCaption"},
  };
  for (const auto& c : cases) {
    auto read = read_mark(c.text);
    ASSERT_FALSE(read.has_value()) << c.message;
    EXPECT_EQ(read.error(), c.message);
  }
  // Margins and a gap of zero are inside their bounds.
  EXPECT_TRUE(read_mark(replaced(R"("gap_nm":7)", R"("gap_nm":0)")).has_value());
}

}  // namespace
}  // namespace gfx

namespace gfx_holder_test {

// A board-style record that holds the gfx records as owned members, described like the board's
// text and code-mark records: the gfx values are written in place under their member names.
struct TextAndMarkHolder {
  gfx::GfxCodeMark code_mark;
  gfx::GfxTextLayout layout;
  gfx::GfxTextStyle style;
  std::optional<bool> visible;
};
SERIAL_RECORD(TextAndMarkHolder, SERIAL_FIELD(code_mark), SERIAL_FIELD(layout), SERIAL_FIELD(style),
              SERIAL_LITERAL(type, "test.holder"), SERIAL_FIELD(visible))
SERIAL_DEFINE(TextAndMarkHolder)

TEST(GfxJson, BoardRecordsEmbedTheGfxRecordsAsPlainValues) {
  TextAndMarkHolder holder{
      .code_mark = {.caption = gfx::GfxCodeCaptionNone{},
                    .sizing = gfx::GfxCodeSizingModuleWidth{1},
                    .style = {.shape_appearance = {.appearance = {gfx::GfxFillNone{},
                                                                  gfx::GfxStrokeNone{}},
                                                   .shape = gfx::GfxBoxShapeRect{}}},
                    .symbology = gfx::GfxCodeSymbologyCode128{}},
      .layout = gfx::GfxTextLayoutAuto{.flow = gfx::GfxTextFlowSingleLine{}},
      .style = {.font = gfx::GfxFontTrueType{.family = "F",
                                             .glyph_sizing = gfx::GfxGlyphSizingUniformHeight{9}}}};
  holder.visible = false;
  EXPECT_EQ(
      serialization::to_json_text(holder),
      R"({"code_mark":{"caption":{"kind":"none"},"margins":{"bottom_nm":0,"left_nm":0,"right_nm":0,"top_nm":0},"sizing":{"kind":"module_width","module_width_nm":1},"style":{"polarity":"normal","shape_appearance":{"appearance":{"fill":{"kind":"none"},"stroke":{"kind":"none"}},"shape":{"kind":"rect"}}},"symbology":{"kind":"code128"}},)"
      R"("layout":{"flow":{"kind":"single_line"},"kind":"auto","margins":{"bottom_nm":0,"left_nm":0,"right_nm":0,"top_nm":0}},)"
      R"("style":{"decorations":{"strikeout":false,"underline":false},"font":{"family":"F","glyph_sizing":{"height_nm":9,"kind":"uniform_height"},"kind":"truetype","posture":"upright","weight":"regular"},"text_composite":"source_over","text_paint":{"kind":"layer_material"}},)"
      R"("type":"test.holder","visible":false})");
}

}  // namespace gfx_holder_test
