#pragma once

#include "data_models/data_models/gfx/contracts/gfx_records.hpp"
#include "data_models/data_models/serialization/fields.hpp"

// The JSON form of the gfx records: one field table per record, members in ascending byte order
// with the "kind" tag at its own sorted place (not first). Unions are written as the bare object of
// the variant they hold. The entry points are compiled once, in gfx_json.cpp; the board's text and
// code marks and the 2D scene call them.

namespace gfx {

// The gfx records check their declared bounds (positive sizes, nonnegative margins); an optional
// member given null is absent.
constexpr serialization::FamilyPolicy serial_family_policy(auto) {
  return {.check_scalar_bounds = true, .null_optional_is_absent = true};
}

// Paint, fill, stroke, appearance.
SERIAL_RECORD(GfxPaintArgb, SERIAL_FIELD(color), SERIAL_TAG(kind, kind_tag))
SERIAL_RECORD(GfxPaintLayerMaterial, SERIAL_TAG(kind, kind_tag))
SERIAL_RECORD(GfxFillNone, SERIAL_TAG(kind, kind_tag))
SERIAL_RECORD(GfxFillSolid, SERIAL_FIELD(composite), SERIAL_TAG(kind, kind_tag),
              SERIAL_FIELD(paint))
SERIAL_RECORD(GfxStrokeNone, SERIAL_TAG(kind, kind_tag))
SERIAL_RECORD(GfxStrokeOutline, SERIAL_FIELD(cap), SERIAL_FIELD(composite), SERIAL_FIELD(join),
              SERIAL_TAG(kind, kind_tag), SERIAL_FIELD_AS(miter_limit, miter_limit),
              SERIAL_FIELD(paint), SERIAL_FIELD(pattern), SERIAL_FIELD(placement),
              SERIAL_FIELD_AS(width_nm, positive_int64))
SERIAL_RECORD(GfxAppearance, SERIAL_FIELD(fill), SERIAL_FIELD(stroke))
SERIAL_RECORD(GfxMarker, SERIAL_FIELD(appearance), SERIAL_FIELD_AS(length_nm, positive_int64),
              SERIAL_FIELD(shape), SERIAL_FIELD_AS(width_nm, positive_int64))

// Box shapes and shape appearance.
SERIAL_RECORD(GfxBoxShapeRect, SERIAL_TAG(kind, kind_tag))
SERIAL_RECORD(GfxBoxShapeRoundedRect, SERIAL_TAG(kind, kind_tag),
              SERIAL_FIELD_AS(radius_nm, positive_int64))
SERIAL_RECORD(GfxBoxShapeChamferedRect, SERIAL_FIELD_AS(chamfer_nm, positive_int64),
              SERIAL_TAG(kind, kind_tag))
SERIAL_RECORD(GfxShapeAppearance, SERIAL_FIELD(appearance), SERIAL_FIELD(shape))

// Fonts, glyph sizing, text style.
SERIAL_RECORD(GfxGlyphSizingUniformHeight, SERIAL_FIELD_AS(height_nm, positive_int64),
              SERIAL_TAG(kind, kind_tag))
SERIAL_RECORD(GfxGlyphSizingSizeXy, SERIAL_TAG(kind, kind_tag),
              SERIAL_FIELD_AS(x_size_nm, positive_int64),
              SERIAL_FIELD_AS(y_size_nm, positive_int64))
SERIAL_RECORD(GfxGlyphSizingWindowsCellHeight, SERIAL_FIELD_AS(height_nm, positive_int64),
              SERIAL_TAG(kind, kind_tag))
SERIAL_RECORD(GfxFontTrueType, SERIAL_FIELD(family), SERIAL_FIELD(file_uri),
              SERIAL_FIELD(glyph_sizing), SERIAL_TAG(kind, kind_tag), SERIAL_FIELD(posture),
              SERIAL_FIELD(weight))
SERIAL_RECORD(GfxFontStroke, SERIAL_FIELD(family), SERIAL_FIELD(glyph_sizing), SERIAL_FIELD(key),
              SERIAL_TAG(kind, kind_tag), SERIAL_FIELD(posture),
              SERIAL_FIELD_AS(stroke_width_nm, positive_int64), SERIAL_FIELD(weight))
SERIAL_RECORD(GfxTextDecorations, SERIAL_FIELD(strikeout), SERIAL_FIELD(underline))
SERIAL_RECORD(GfxTextStyle, SERIAL_FIELD(decorations), SERIAL_FIELD(font),
              SERIAL_FIELD(shape_appearance), SERIAL_FIELD(text_composite),
              SERIAL_FIELD(text_paint))

// Text layout and flow.
SERIAL_RECORD(GfxSideMargins, SERIAL_FIELD_AS(bottom_nm, nonnegative_int64),
              SERIAL_FIELD_AS(left_nm, nonnegative_int64),
              SERIAL_FIELD_AS(right_nm, nonnegative_int64),
              SERIAL_FIELD_AS(top_nm, nonnegative_int64))
SERIAL_RECORD(GfxBoxExtent2D, SERIAL_FIELD_AS(height_nm, positive_int64),
              SERIAL_FIELD_AS(width_nm, positive_int64))
SERIAL_RECORD(GfxLineSpacingMultiplier, SERIAL_TAG(kind, kind_tag),
              SERIAL_FIELD_AS(value, positive_finite_float64))
SERIAL_RECORD(GfxTextFlowSingleLine, SERIAL_TAG(kind, kind_tag))
SERIAL_RECORD(GfxTextFlowMultiline, SERIAL_TAG(kind, kind_tag), SERIAL_FIELD(line_justify),
              SERIAL_FIELD(line_spacing), SERIAL_FIELD(vertical_justify), SERIAL_FIELD(x_overflow),
              SERIAL_FIELD(y_overflow))
SERIAL_RECORD(GfxTextFlowWordWrap, SERIAL_TAG(kind, kind_tag), SERIAL_FIELD(line_justify),
              SERIAL_FIELD(line_spacing), SERIAL_FIELD(vertical_justify), SERIAL_FIELD(wrap),
              SERIAL_FIELD(y_overflow))
SERIAL_RECORD(GfxTextLayoutAuto, SERIAL_FIELD(bounds_basis), SERIAL_FIELD(flow),
              SERIAL_TAG(kind, kind_tag), SERIAL_FIELD(margins))
SERIAL_RECORD(GfxTextLayoutFixed, SERIAL_FIELD(bounds_basis), SERIAL_FIELD(box), SERIAL_FIELD(flow),
              SERIAL_TAG(kind, kind_tag), SERIAL_FIELD(margins))

// Code marks.
SERIAL_RECORD(GfxCodeSymbologyCode39, SERIAL_TAG(kind, kind_tag))
SERIAL_RECORD(GfxCodeSymbologyCode128, SERIAL_TAG(kind, kind_tag))
SERIAL_RECORD(GfxCodeSymbologyQr, SERIAL_FIELD(error_correction), SERIAL_TAG(kind, kind_tag))
SERIAL_RECORD(GfxCodeSymbologyMicroQr, SERIAL_FIELD(error_correction), SERIAL_TAG(kind, kind_tag))
SERIAL_RECORD(GfxCodeSymbologyDataMatrix, SERIAL_TAG(kind, kind_tag), SERIAL_FIELD(shape))
SERIAL_RECORD(GfxCodeSizingFitBox, SERIAL_FIELD(box), SERIAL_TAG(kind, kind_tag))
SERIAL_RECORD(GfxCodeSizingModuleWidth, SERIAL_TAG(kind, kind_tag),
              SERIAL_FIELD_AS(module_width_nm, positive_int64))
SERIAL_RECORD(GfxCodeSizingLinearWidth, SERIAL_FIELD_AS(height_nm, positive_int64),
              SERIAL_TAG(kind, kind_tag), SERIAL_FIELD_AS(min_bar_width_nm, positive_int64))
SERIAL_RECORD(GfxCodeCaptionNone, SERIAL_TAG(kind, kind_tag))
SERIAL_RECORD(GfxCodeCaptionBelow, SERIAL_FIELD_AS(gap_nm, nonnegative_int64),
              SERIAL_TAG(kind, kind_tag), SERIAL_FIELD(layout), SERIAL_FIELD(source),
              SERIAL_FIELD(style))
SERIAL_RECORD(GfxCodeMarkStyle, SERIAL_FIELD(polarity), SERIAL_FIELD(shape_appearance))
SERIAL_RECORD(GfxCodeMark, SERIAL_FIELD(caption), SERIAL_FIELD(margins), SERIAL_FIELD(sizing),
              SERIAL_FIELD(style), SERIAL_FIELD(symbology))

// The unions tell their variants apart by the variants' own "kind".
SERIAL_UNION(GfxPaint)
SERIAL_UNION(GfxFill)
SERIAL_UNION(GfxStroke)
SERIAL_UNION(GfxBoxShape)
SERIAL_UNION(GfxGlyphSizing)
SERIAL_UNION(GfxFont)
SERIAL_UNION(GfxLineSpacing)
SERIAL_UNION(GfxTextFlow)
SERIAL_UNION(GfxTextLayout)
SERIAL_UNION(GfxCodeSymbology)
SERIAL_UNION(GfxCodeSizing)
SERIAL_UNION(GfxCodeCaption)

}  // namespace gfx

// The gfx unions are told apart by their variants' "kind"; the variant names follow those tags.
SERIAL_CATALOG_UNION(gfx, GfxPaint, "argb", "layerMaterial")
SERIAL_CATALOG_UNION(gfx, GfxFill, "none", "solid")
SERIAL_CATALOG_UNION(gfx, GfxStroke, "none", "outline")
SERIAL_CATALOG_UNION(gfx, GfxBoxShape, "rect", "roundedRect", "chamferedRect")
SERIAL_CATALOG_UNION(gfx, GfxGlyphSizing, "uniformHeight", "sizeXy", "windowsCellHeight")
SERIAL_CATALOG_UNION(gfx, GfxFont, "truetype", "stroke")
SERIAL_CATALOG_UNION(gfx, GfxLineSpacing, "multiplier")
SERIAL_CATALOG_UNION(gfx, GfxTextFlow, "singleLine", "multiline", "wordWrap")
SERIAL_CATALOG_UNION(gfx, GfxTextLayout, "auto", "fixed")
SERIAL_CATALOG_UNION(gfx, GfxCodeSymbology, "code39", "code128", "qr", "microQr", "dataMatrix")
SERIAL_CATALOG_UNION(gfx, GfxCodeSizing, "fitBox", "moduleWidth", "linearWidth")
SERIAL_CATALOG_UNION(gfx, GfxCodeCaption, "none", "below")
