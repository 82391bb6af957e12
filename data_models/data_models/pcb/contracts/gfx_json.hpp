#pragma once

#include <array>
#include <string_view>
#include <type_traits>

#include "data_models/data_models/gfx/contracts/gfx_records.hpp"
#include "data_models/data_models/pcb/contracts/json_writer.hpp"

// The JSON form of the gfx carriers that board texts and code marks embed, declared from outside
// the module that owns them: one field table per record, members in ascending byte order with the
// "kind" tag at its own sorted place (not first), and the spellings of the gfx enumerations in
// their declaration order. Unions are written as the bare object of the variant they hold.

template <>
struct pcb::json::EnumTexts<gfx::GfxComposite> {
  static constexpr std::array<std::string_view, 4> texts{"source_over", "set", "clear", "xor"};
};
template <>
struct pcb::json::EnumTexts<gfx::GfxStrokeCap> {
  static constexpr std::array<std::string_view, 3> texts{"butt", "round", "square"};
};
template <>
struct pcb::json::EnumTexts<gfx::GfxStrokeJoin> {
  static constexpr std::array<std::string_view, 3> texts{"miter", "round", "bevel"};
};
template <>
struct pcb::json::EnumTexts<gfx::GfxStrokePattern> {
  static constexpr std::array<std::string_view, 4> texts{"solid", "dashed", "dotted", "dash_dot"};
};
template <>
struct pcb::json::EnumTexts<gfx::GfxStrokePlacement> {
  static constexpr std::array<std::string_view, 3> texts{"inside", "center", "outside"};
};
template <>
struct pcb::json::EnumTexts<gfx::GfxFontWeight> {
  static constexpr std::array<std::string_view, 2> texts{"regular", "bold"};
};
template <>
struct pcb::json::EnumTexts<gfx::GfxFontPosture> {
  static constexpr std::array<std::string_view, 3> texts{"upright", "italic", "oblique"};
};
template <>
struct pcb::json::EnumTexts<gfx::GfxStrokeFontKey> {
  static constexpr std::array<std::string_view, 6> texts{
      "altium.stroke.default", "altium.stroke.sans_serif",
      "altium.stroke.serif",   "generic.stroke.default",
      "kicad.stroke",          "synthetic.stroke.default"};
};
template <>
struct pcb::json::EnumTexts<gfx::GfxTextJustify> {
  static constexpr std::array<std::string_view, 3> texts{"left", "center", "right"};
};
template <>
struct pcb::json::EnumTexts<gfx::GfxTextVerticalJustify> {
  static constexpr std::array<std::string_view, 3> texts{"top", "middle", "bottom"};
};
template <>
struct pcb::json::EnumTexts<gfx::GfxTextOverflow> {
  static constexpr std::array<std::string_view, 3> texts{"clip", "visible", "error"};
};
template <>
struct pcb::json::EnumTexts<gfx::GfxTextWrap> {
  static constexpr std::array<std::string_view, 2> texts{"word_boundary", "character"};
};
template <>
struct pcb::json::EnumTexts<gfx::GfxTextBoundsBasis> {
  static constexpr std::array<std::string_view, 2> texts{"ink", "windows_font_cell"};
};
template <>
struct pcb::json::EnumTexts<gfx::GfxQrErrorCorrection> {
  static constexpr std::array<std::string_view, 4> texts{"l", "m", "q", "h"};
};
template <>
struct pcb::json::EnumTexts<gfx::GfxDataMatrixShape> {
  static constexpr std::array<std::string_view, 3> texts{"square", "rectangle", "auto"};
};
template <>
struct pcb::json::EnumTexts<gfx::GfxCodeCaptionSource> {
  static constexpr std::array<std::string_view, 2> texts{"encoded_payload",
                                                         "domain_caption_binding"};
};
template <>
struct pcb::json::EnumTexts<gfx::GfxCodePolarity> {
  static constexpr std::array<std::string_view, 2> texts{"normal", "reverse"};
};

namespace gfx {

#define TARN_GFX_FIELDS(Type, ...)                       \
  constexpr auto json_fields(std::type_identity<Type>) { \
    using Self [[maybe_unused]] = Type;                  \
    return ::pcb::json::FieldList<__VA_ARGS__>{};        \
  }
#define TARN_GFX_FIELD(name) ::pcb::json::Field<#name, &Self::name>
// A member holding a contract scalar that its C++ alias does not name.
#define TARN_GFX_AS(name, as)            \
  ::pcb::json::Field<#name, &Self::name, \
                     ::pcb::json::CatalogNote{.scalar = ::pcb::json::CatalogScalar::as}>
#define TARN_GFX_KIND ::pcb::json::LiteralRef<"kind", &Self::kind_tag>

// Paint, fill, stroke, appearance.
TARN_GFX_FIELDS(GfxPaintArgb, TARN_GFX_FIELD(color), TARN_GFX_KIND)
TARN_GFX_FIELDS(GfxPaintLayerMaterial, TARN_GFX_KIND)
TARN_GFX_FIELDS(GfxFillNone, TARN_GFX_KIND)
TARN_GFX_FIELDS(GfxFillSolid, TARN_GFX_FIELD(composite), TARN_GFX_KIND, TARN_GFX_FIELD(paint))
TARN_GFX_FIELDS(GfxStrokeNone, TARN_GFX_KIND)
TARN_GFX_FIELDS(GfxStrokeOutline, TARN_GFX_FIELD(cap), TARN_GFX_FIELD(composite),
                TARN_GFX_FIELD(join), TARN_GFX_KIND, TARN_GFX_AS(miter_limit, miter_limit),
                TARN_GFX_FIELD(paint), TARN_GFX_FIELD(pattern), TARN_GFX_FIELD(placement),
                TARN_GFX_AS(width_nm, positive_int64))
TARN_GFX_FIELDS(GfxAppearance, TARN_GFX_FIELD(fill), TARN_GFX_FIELD(stroke))

// Box shapes and shape appearance.
TARN_GFX_FIELDS(GfxBoxShapeRect, TARN_GFX_KIND)
TARN_GFX_FIELDS(GfxBoxShapeRoundedRect, TARN_GFX_KIND, TARN_GFX_AS(radius_nm, positive_int64))
TARN_GFX_FIELDS(GfxBoxShapeChamferedRect, TARN_GFX_AS(chamfer_nm, positive_int64), TARN_GFX_KIND)
TARN_GFX_FIELDS(GfxShapeAppearance, TARN_GFX_FIELD(appearance), TARN_GFX_FIELD(shape))

// Fonts, glyph sizing, text style.
TARN_GFX_FIELDS(GfxGlyphSizingUniformHeight, TARN_GFX_AS(height_nm, positive_int64), TARN_GFX_KIND)
TARN_GFX_FIELDS(GfxGlyphSizingSizeXy, TARN_GFX_KIND, TARN_GFX_AS(x_size_nm, positive_int64),
                TARN_GFX_AS(y_size_nm, positive_int64))
TARN_GFX_FIELDS(GfxGlyphSizingWindowsCellHeight, TARN_GFX_AS(height_nm, positive_int64),
                TARN_GFX_KIND)
TARN_GFX_FIELDS(GfxFontTrueType, TARN_GFX_FIELD(family), TARN_GFX_FIELD(file_uri),
                TARN_GFX_FIELD(glyph_sizing), TARN_GFX_KIND, TARN_GFX_FIELD(posture),
                TARN_GFX_FIELD(weight))
TARN_GFX_FIELDS(GfxFontStroke, TARN_GFX_FIELD(family), TARN_GFX_FIELD(glyph_sizing),
                TARN_GFX_FIELD(key), TARN_GFX_KIND, TARN_GFX_FIELD(posture),
                TARN_GFX_AS(stroke_width_nm, positive_int64), TARN_GFX_FIELD(weight))
TARN_GFX_FIELDS(GfxTextDecorations, TARN_GFX_FIELD(strikeout), TARN_GFX_FIELD(underline))
TARN_GFX_FIELDS(GfxTextStyle, TARN_GFX_FIELD(decorations), TARN_GFX_FIELD(font),
                TARN_GFX_FIELD(shape_appearance), TARN_GFX_FIELD(text_composite),
                TARN_GFX_FIELD(text_paint))

// Text layout and flow.
TARN_GFX_FIELDS(GfxSideMargins, TARN_GFX_AS(bottom_nm, nonnegative_int64),
                TARN_GFX_AS(left_nm, nonnegative_int64), TARN_GFX_AS(right_nm, nonnegative_int64),
                TARN_GFX_AS(top_nm, nonnegative_int64))
TARN_GFX_FIELDS(GfxBoxExtent2D, TARN_GFX_AS(height_nm, positive_int64),
                TARN_GFX_AS(width_nm, positive_int64))
TARN_GFX_FIELDS(GfxLineSpacingMultiplier, TARN_GFX_KIND,
                TARN_GFX_AS(value, positive_finite_float64))
TARN_GFX_FIELDS(GfxTextFlowSingleLine, TARN_GFX_KIND)
TARN_GFX_FIELDS(GfxTextFlowMultiline, TARN_GFX_KIND, TARN_GFX_FIELD(line_justify),
                TARN_GFX_FIELD(line_spacing), TARN_GFX_FIELD(vertical_justify),
                TARN_GFX_FIELD(x_overflow), TARN_GFX_FIELD(y_overflow))
TARN_GFX_FIELDS(GfxTextFlowWordWrap, TARN_GFX_KIND, TARN_GFX_FIELD(line_justify),
                TARN_GFX_FIELD(line_spacing), TARN_GFX_FIELD(vertical_justify),
                TARN_GFX_FIELD(wrap), TARN_GFX_FIELD(y_overflow))
TARN_GFX_FIELDS(GfxTextLayoutAuto, TARN_GFX_FIELD(bounds_basis), TARN_GFX_FIELD(flow),
                TARN_GFX_KIND, TARN_GFX_FIELD(margins))
TARN_GFX_FIELDS(GfxTextLayoutFixed, TARN_GFX_FIELD(bounds_basis), TARN_GFX_FIELD(box),
                TARN_GFX_FIELD(flow), TARN_GFX_KIND, TARN_GFX_FIELD(margins))

// Code marks.
TARN_GFX_FIELDS(GfxCodeSymbologyCode39, TARN_GFX_KIND)
TARN_GFX_FIELDS(GfxCodeSymbologyCode128, TARN_GFX_KIND)
TARN_GFX_FIELDS(GfxCodeSymbologyQr, TARN_GFX_FIELD(error_correction), TARN_GFX_KIND)
TARN_GFX_FIELDS(GfxCodeSymbologyMicroQr, TARN_GFX_FIELD(error_correction), TARN_GFX_KIND)
TARN_GFX_FIELDS(GfxCodeSymbologyDataMatrix, TARN_GFX_KIND, TARN_GFX_FIELD(shape))
TARN_GFX_FIELDS(GfxCodeSizingFitBox, TARN_GFX_FIELD(box), TARN_GFX_KIND)
TARN_GFX_FIELDS(GfxCodeSizingModuleWidth, TARN_GFX_KIND,
                TARN_GFX_AS(module_width_nm, positive_int64))
TARN_GFX_FIELDS(GfxCodeSizingLinearWidth, TARN_GFX_AS(height_nm, positive_int64), TARN_GFX_KIND,
                TARN_GFX_AS(min_bar_width_nm, positive_int64))
TARN_GFX_FIELDS(GfxCodeCaptionNone, TARN_GFX_KIND)
TARN_GFX_FIELDS(GfxCodeCaptionBelow, TARN_GFX_AS(gap_nm, nonnegative_int64), TARN_GFX_KIND,
                TARN_GFX_FIELD(layout), TARN_GFX_FIELD(source), TARN_GFX_FIELD(style))
TARN_GFX_FIELDS(GfxCodeMarkStyle, TARN_GFX_FIELD(polarity), TARN_GFX_FIELD(shape_appearance))
TARN_GFX_FIELDS(GfxCodeMark, TARN_GFX_FIELD(caption), TARN_GFX_FIELD(margins),
                TARN_GFX_FIELD(sizing), TARN_GFX_FIELD(style), TARN_GFX_FIELD(symbology))

#undef TARN_GFX_AS
#undef TARN_GFX_KIND
#undef TARN_GFX_FIELD
#undef TARN_GFX_FIELDS

}  // namespace gfx

// The gfx unions are told apart by their variants' "kind"; the variant names follow those tags.
TARN_CATALOG_UNION(gfx, GfxPaint, "argb", "layerMaterial")
TARN_CATALOG_UNION(gfx, GfxFill, "none", "solid")
TARN_CATALOG_UNION(gfx, GfxStroke, "none", "outline")
TARN_CATALOG_UNION(gfx, GfxBoxShape, "rect", "roundedRect", "chamferedRect")
TARN_CATALOG_UNION(gfx, GfxGlyphSizing, "uniformHeight", "sizeXy", "windowsCellHeight")
TARN_CATALOG_UNION(gfx, GfxFont, "truetype", "stroke")
TARN_CATALOG_UNION(gfx, GfxLineSpacing, "multiplier")
TARN_CATALOG_UNION(gfx, GfxTextFlow, "singleLine", "multiline", "wordWrap")
TARN_CATALOG_UNION(gfx, GfxTextLayout, "auto", "fixed")
TARN_CATALOG_UNION(gfx, GfxCodeSymbology, "code39", "code128", "qr", "microQr", "dataMatrix")
TARN_CATALOG_UNION(gfx, GfxCodeSizing, "fitBox", "moduleWidth", "linearWidth")
TARN_CATALOG_UNION(gfx, GfxCodeCaption, "none", "below")
