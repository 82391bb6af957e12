#pragma once

// Gfx carriers in every variant of every union they hold, built in memory, with sizes at their
// edges: every font and glyph sizing, every box shape, every layout and flow, every symbology,
// sizing and caption of a code mark.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data_models/data_models/gfx/contracts/gfx_records.hpp"

namespace gfx::samples {

inline GfxArgbColor color(std::string_view text) { return GfxArgbColor::try_from(text).value(); }

inline GfxAppearance solid(std::string_view fill, std::int64_t width) {
  return {.fill = GfxFillSolid{.composite = GfxComposite::sourceOver,
                               .paint = GfxPaintArgb{color(fill)}},
          .stroke = GfxStrokeOutline{.cap = GfxStrokeCap::round,
                                     .composite = GfxComposite::xor_,
                                     .join = GfxStrokeJoin::bevel,
                                     .miter_limit = 0.5,
                                     .paint = GfxPaintLayerMaterial{},
                                     .pattern = GfxStrokePattern::dashDot,
                                     .placement = GfxStrokePlacement::outside,
                                     .width_nm = width}};
}

inline GfxAppearance nothing() { return {.fill = GfxFillNone{}, .stroke = GfxStrokeNone{}}; }

inline std::vector<GfxGlyphSizing> every_glyph_sizing() {
  return {GfxGlyphSizingUniformHeight{.height_nm = 1},
          GfxGlyphSizingSizeXy{.x_size_nm = 2, .y_size_nm = 3},
          GfxGlyphSizingWindowsCellHeight{.height_nm = 5}};
}

inline std::vector<GfxBoxShape> every_box_shape() {
  return {GfxBoxShapeRect{}, GfxBoxShapeRoundedRect{.radius_nm = 1},
          GfxBoxShapeChamferedRect{.chamfer_nm = 2}};
}

inline GfxTextStyle text_style(GfxFont font, std::optional<GfxShapeAppearance> shape) {
  return {.decorations = {.strikeout = false, .underline = true},
          .font = std::move(font),
          .shape_appearance = std::move(shape),
          .text_composite = GfxComposite::clear,
          .text_paint = GfxPaintArgb{color("#FF00AA11")}};
}

// Text styles over every font and glyph sizing, with and without each box shape.
inline std::vector<GfxTextStyle> every_text_style() {
  std::vector<GfxTextStyle> out;
  const auto sizings = every_glyph_sizing();
  const auto shapes = every_box_shape();
  for (std::size_t i = 0; i < sizings.size(); ++i) {
    out.push_back(text_style(GfxFontTrueType{.family = "",
                                             .file_uri = std::nullopt,
                                             .glyph_sizing = sizings[i],
                                             .posture = GfxFontPosture::oblique,
                                             .weight = GfxFontWeight::bold},
                             GfxShapeAppearance{.appearance = nothing(), .shape = shapes[i]}));
    out.push_back(text_style(GfxFontStroke{.family = "Sans",
                                           .glyph_sizing = sizings[i],
                                           .key = GfxStrokeFontKey::syntheticDefault,
                                           .posture = GfxFontPosture::italic,
                                           .stroke_width_nm = 1,
                                           .weight = GfxFontWeight::regular},
                             std::nullopt));
  }
  out.push_back(text_style(GfxFontTrueType{.family = "Noto",
                                           .file_uri = "font://noto",
                                           .glyph_sizing = sizings[0],
                                           .posture = GfxFontPosture::upright,
                                           .weight = GfxFontWeight::regular},
                           std::nullopt));
  return out;
}

inline std::vector<GfxTextLayout> every_text_layout() {
  const GfxSideMargins zero{};
  const GfxSideMargins margins{.bottom_nm = 1, .left_nm = 2, .right_nm = 3, .top_nm = 4};
  return {
      GfxTextLayoutAuto{
          .bounds_basis = std::nullopt, .flow = GfxTextFlowSingleLine{}, .margins = zero},
      GfxTextLayoutAuto{
          .bounds_basis = GfxTextBoundsBasis::windowsFontCell,
          .flow = GfxTextFlowMultiline{.line_justify = GfxTextJustify::center,
                                       .line_spacing = std::nullopt,
                                       .vertical_justify = GfxTextVerticalJustify::bottom,
                                       .x_overflow = GfxTextOverflow::clip,
                                       .y_overflow = GfxTextOverflow::error},
          .margins = margins},
      GfxTextLayoutFixed{
          .bounds_basis = GfxTextBoundsBasis::ink,
          .box = {.height_nm = 1, .width_nm = 1},
          .flow = GfxTextFlowWordWrap{.line_justify = GfxTextJustify::right,
                                      .line_spacing = GfxLineSpacingMultiplier{5e-324},
                                      .vertical_justify = GfxTextVerticalJustify::middle,
                                      .wrap = GfxTextWrap::character,
                                      .y_overflow = GfxTextOverflow::visible},
          .margins = margins},
  };
}

inline GfxCodeMark code_mark(GfxCodeSymbology symbology, GfxCodeSizing sizing,
                             GfxCodeCaption caption) {
  return {.caption = std::move(caption),
          .margins = {},
          .sizing = std::move(sizing),
          .style = {.polarity = GfxCodePolarity::reverse,
                    .shape_appearance = {.appearance = solid("#00000000", 1),
                                         .shape = GfxBoxShapeRoundedRect{.radius_nm = 3}}},
          .symbology = std::move(symbology)};
}

inline std::vector<GfxCodeMark> every_code_mark() {
  const std::vector<GfxCodeSymbology> symbologies = {
      GfxCodeSymbologyCode39{}, GfxCodeSymbologyCode128{},
      GfxCodeSymbologyQr{.error_correction = GfxQrErrorCorrection::l},
      GfxCodeSymbologyMicroQr{.error_correction = GfxQrErrorCorrection::h},
      GfxCodeSymbologyDataMatrix{.shape = GfxDataMatrixShape::auto_}};
  const std::vector<GfxCodeSizing> sizings = {
      GfxCodeSizingFitBox{.box = {.height_nm = 10, .width_nm = 20}},
      GfxCodeSizingModuleWidth{.module_width_nm = 1},
      GfxCodeSizingLinearWidth{.height_nm = 1, .min_bar_width_nm = 1}};
  const std::vector<GfxCodeCaption> captions = {
      GfxCodeCaptionNone{},
      GfxCodeCaptionBelow{.gap_nm = 0,
                          .layout = every_text_layout()[2],
                          .source = GfxCodeCaptionSource::domainCaptionBinding,
                          .style = every_text_style()[0]}};
  std::vector<GfxCodeMark> out;
  for (std::size_t i = 0; i < symbologies.size(); ++i) {
    out.push_back(
        code_mark(symbologies[i], sizings[i % sizings.size()], captions[i % captions.size()]));
  }
  return out;
}

}  // namespace gfx::samples
