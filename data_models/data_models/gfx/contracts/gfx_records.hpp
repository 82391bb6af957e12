#pragma once

// The gfx carriers shared by the 2D scene and the board model: paint, fill, stroke and appearance;
// text style with fonts, glyph sizing and box shapes; text layout with flows, margins and box
// extents; and code marks with their symbologies, sizings, captions and style.
//
// Records hold data only, with public members named as their JSON members and declared in
// ascending byte order of those names. The constant tag of a union variant is not stored: each
// variant carries it as `kind_tag` (the JSON member "kind"). Unions are std::variant in their
// reading order; enumerations keep the contract's declaration order, which is also the index of
// their spellings. The JSON field tables stand beside the records in gfx_json.hpp.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "base/result.hpp"
#include "data_models/data_models/serialization/enum_rows.hpp"

namespace gfx {

// ---- Scalars -------------------------------------------------------------------------------
// The numeric aliases document intent only; their bounds are checked where records are read,
// never by the records or their writers.

using PositiveInt64 = std::int64_t;     // greater than 0
using NonnegativeInt64 = std::int64_t;  // at least 0
using GfxMiterLimit = double;           // finite; the contract's minimum of 1 is not enforced
using PositiveFiniteFloat64 = double;   // finite, greater than 0

// A colour: "#" and eight upper-case hexadecimal digits, two each for alpha, red, green and blue.
// A value exists only after its check has passed and holds the checked text unchanged.
class GfxArgbColor {
 public:
  static constexpr std::string_view kPattern = "^#[0-9A-F]{8}$";

  // The colour holding a copy of `text`, or "doesn't match pattern \"^#[0-9A-F]{8}$\"".
  static base::Result<GfxArgbColor> try_from(std::string_view text);
  // The same check under the name the board contract's checked strings use.
  static base::Result<GfxArgbColor> check_pattern(std::string_view text) { return try_from(text); }
  static constexpr std::string_view pattern() { return kPattern; }

  const std::string& text() const { return text_; }
  friend bool operator==(const GfxArgbColor&, const GfxArgbColor&) = default;

 private:
  explicit GfxArgbColor(std::string text) : text_(std::move(text)) {}
  std::string text_;
};

// ---- Enumerations --------------------------------------------------------------------------
// Each row holds an enumerator, named as the contract names it, and its text. `xor` and `auto` are
// C++ keywords and take a trailing underscore.

#define GFX_COMPOSITE_ROWS(X) \
  X(sourceOver, "source_over") X(set, "set") X(clear, "clear") X(xor_, "xor")
SERIAL_ENUM(GfxComposite, int, GFX_COMPOSITE_ROWS)
#define GFX_STROKE_CAP_ROWS(X) X(butt, "butt") X(round, "round") X(square, "square")
SERIAL_ENUM(GfxStrokeCap, int, GFX_STROKE_CAP_ROWS)
#define GFX_STROKE_JOIN_ROWS(X) X(miter, "miter") X(round, "round") X(bevel, "bevel")
SERIAL_ENUM(GfxStrokeJoin, int, GFX_STROKE_JOIN_ROWS)
#define GFX_STROKE_PATTERN_ROWS(X) \
  X(solid, "solid") X(dashed, "dashed") X(dotted, "dotted") X(dashDot, "dash_dot")
SERIAL_ENUM(GfxStrokePattern, int, GFX_STROKE_PATTERN_ROWS)
#define GFX_STROKE_PLACEMENT_ROWS(X) X(inside, "inside") X(center, "center") X(outside, "outside")
SERIAL_ENUM(GfxStrokePlacement, int, GFX_STROKE_PLACEMENT_ROWS)
// The shape of the marker at one end of a stroked path.
#define GFX_MARKER_SHAPE_ROWS(X)                                                          \
  X(arrowOpen, "arrow_open")                                                              \
  X(arrow, "arrow") X(circle, "circle") X(square, "square") X(bar, "bar") X(tail, "tail") \
      X(tailFilled, "tail_filled") X(diamond, "diamond")
SERIAL_ENUM(GfxMarkerShape, int, GFX_MARKER_SHAPE_ROWS)

#define GFX_FONT_WEIGHT_ROWS(X) X(regular, "regular") X(bold, "bold")
SERIAL_ENUM(GfxFontWeight, int, GFX_FONT_WEIGHT_ROWS)
#define GFX_FONT_POSTURE_ROWS(X) X(upright, "upright") X(italic, "italic") X(oblique, "oblique")
SERIAL_ENUM(GfxFontPosture, int, GFX_FONT_POSTURE_ROWS)
// The stroke-font resolver registry "gfx.font.stroke.key".
#define GFX_STROKE_FONT_KEY_ROWS(X)                                                    \
  X(altiumDefault, "altium.stroke.default")                                            \
  X(altiumSansSerif, "altium.stroke.sans_serif") X(altiumSerif, "altium.stroke.serif") \
      X(genericDefault, "generic.stroke.default") X(kicadStroke, "kicad.stroke")       \
          X(syntheticDefault, "synthetic.stroke.default")
SERIAL_ENUM(GfxStrokeFontKey, int, GFX_STROKE_FONT_KEY_ROWS)

#define GFX_TEXT_JUSTIFY_ROWS(X) X(left, "left") X(center, "center") X(right, "right")
SERIAL_ENUM(GfxTextJustify, int, GFX_TEXT_JUSTIFY_ROWS)
#define GFX_TEXT_VERTICAL_JUSTIFY_ROWS(X) X(top, "top") X(middle, "middle") X(bottom, "bottom")
SERIAL_ENUM(GfxTextVerticalJustify, int, GFX_TEXT_VERTICAL_JUSTIFY_ROWS)
#define GFX_TEXT_OVERFLOW_ROWS(X) X(clip, "clip") X(visible, "visible") X(error, "error")
SERIAL_ENUM(GfxTextOverflow, int, GFX_TEXT_OVERFLOW_ROWS)
#define GFX_TEXT_WRAP_ROWS(X) X(wordBoundary, "word_boundary") X(character, "character")
SERIAL_ENUM(GfxTextWrap, int, GFX_TEXT_WRAP_ROWS)
// The content measurement that text alignment uses; an absent basis keeps ink behaviour.
#define GFX_TEXT_BOUNDS_BASIS_ROWS(X) X(ink, "ink") X(windowsFontCell, "windows_font_cell")
SERIAL_ENUM(GfxTextBoundsBasis, int, GFX_TEXT_BOUNDS_BASIS_ROWS)

#define GFX_QR_ERROR_CORRECTION_ROWS(X) X(l, "l") X(m, "m") X(q, "q") X(h, "h")
SERIAL_ENUM(GfxQrErrorCorrection, int, GFX_QR_ERROR_CORRECTION_ROWS)
#define GFX_DATA_MATRIX_SHAPE_ROWS(X) X(square, "square") X(rectangle, "rectangle") X(auto_, "auto")
SERIAL_ENUM(GfxDataMatrixShape, int, GFX_DATA_MATRIX_SHAPE_ROWS)
// Whether a caption shows the encoded payload or a caption bound by the owning domain record.
#define GFX_CODE_CAPTION_SOURCE_ROWS(X) \
  X(encodedPayload, "encoded_payload") X(domainCaptionBinding, "domain_caption_binding")
SERIAL_ENUM(GfxCodeCaptionSource, int, GFX_CODE_CAPTION_SOURCE_ROWS)
#define GFX_CODE_POLARITY_ROWS(X) X(normal, "normal") X(reverse, "reverse")
SERIAL_ENUM(GfxCodePolarity, int, GFX_CODE_POLARITY_ROWS)
// The algorithm that realized a text or a code mark; its generator version travels beside it.
#define GFX_REALIZATION_ALGORITHM_KEY_ROWS(X)                                                     \
  X(altiumStrokeText, "altium.stroke_text")                                                       \
  X(altiumTruetypeText, "altium.truetype_text")                                                   \
  X(altiumBarcodeText, "altium.barcode_text")                                                     \
  X(kicadStrokeText, "kicad.stroke_text")                                                         \
  X(kicadOutlineText, "kicad.outline_text") X(kicadRenderCacheText, "kicad.render_cache_text")    \
      X(kicadBarcodeText, "kicad.barcode_text") X(genericStrokeText, "generic.stroke_text")       \
          X(genericTruetypeText, "generic.truetype_text") X(genericCodeMark, "generic.code_mark") \
              X(syntheticStrokeText, "synthetic.stroke_text")                                     \
                  X(syntheticTruetypeText, "synthetic.truetype_text")                             \
                      X(syntheticCodeMarkPreview, "synthetic.code_mark_preview")
SERIAL_ENUM(GfxRealizationAlgorithmKey, int, GFX_REALIZATION_ALGORITHM_KEY_ROWS)

// ---- Paint, fill, stroke, appearance -------------------------------------------------------

struct GfxPaintArgb {
  static constexpr std::string_view kind_tag = "argb";
  GfxArgbColor color;
  friend bool operator==(const GfxPaintArgb&, const GfxPaintArgb&) = default;
};

// The layer's own material colour; which colour that is, the consumer decides.
struct GfxPaintLayerMaterial {
  static constexpr std::string_view kind_tag = "layer_material";
  friend bool operator==(const GfxPaintLayerMaterial&, const GfxPaintLayerMaterial&) = default;
};

using GfxPaint = std::variant<GfxPaintArgb, GfxPaintLayerMaterial>;

struct GfxFillNone {
  static constexpr std::string_view kind_tag = "none";
  friend bool operator==(const GfxFillNone&, const GfxFillNone&) = default;
};

struct GfxFillSolid {
  static constexpr std::string_view kind_tag = "solid";
  GfxComposite composite = GfxComposite::sourceOver;
  GfxPaint paint = GfxPaintLayerMaterial{};
  friend bool operator==(const GfxFillSolid&, const GfxFillSolid&) = default;
};

using GfxFill = std::variant<GfxFillNone, GfxFillSolid>;

struct GfxStrokeNone {
  static constexpr std::string_view kind_tag = "none";
  friend bool operator==(const GfxStrokeNone&, const GfxStrokeNone&) = default;
};

struct GfxStrokeOutline {
  static constexpr std::string_view kind_tag = "outline";
  GfxStrokeCap cap = GfxStrokeCap::butt;
  GfxComposite composite = GfxComposite::sourceOver;
  GfxStrokeJoin join = GfxStrokeJoin::miter;
  std::optional<GfxMiterLimit> miter_limit;  // absent: no miter limit
  GfxPaint paint = GfxPaintLayerMaterial{};
  GfxStrokePattern pattern = GfxStrokePattern::solid;
  GfxStrokePlacement placement = GfxStrokePlacement::center;
  PositiveInt64 width_nm = 0;
  friend bool operator==(const GfxStrokeOutline&, const GfxStrokeOutline&) = default;
};

using GfxStroke = std::variant<GfxStrokeNone, GfxStrokeOutline>;

struct GfxAppearance {
  GfxFill fill;
  GfxStroke stroke;
  friend bool operator==(const GfxAppearance&, const GfxAppearance&) = default;
};

// The marker drawn at the start or end of a stroked path. An unset length or width leaves the size
// to whoever draws the marker.
struct GfxMarker {
  GfxAppearance appearance;
  std::optional<PositiveInt64> length_nm;
  GfxMarkerShape shape = GfxMarkerShape::arrow;
  std::optional<PositiveInt64> width_nm;
  friend bool operator==(const GfxMarker&, const GfxMarker&) = default;
};

// ---- Box shapes and shape appearance -------------------------------------------------------

struct GfxBoxShapeRect {
  static constexpr std::string_view kind_tag = "rect";
  friend bool operator==(const GfxBoxShapeRect&, const GfxBoxShapeRect&) = default;
};

struct GfxBoxShapeRoundedRect {
  static constexpr std::string_view kind_tag = "rounded_rect";
  PositiveInt64 radius_nm = 0;  // corner radius
  friend bool operator==(const GfxBoxShapeRoundedRect&, const GfxBoxShapeRoundedRect&) = default;
};

struct GfxBoxShapeChamferedRect {
  static constexpr std::string_view kind_tag = "chamfered_rect";
  PositiveInt64 chamfer_nm = 0;  // chamfer size
  friend bool operator==(const GfxBoxShapeChamferedRect&,
                         const GfxBoxShapeChamferedRect&) = default;
};

using GfxBoxShape = std::variant<GfxBoxShapeRect, GfxBoxShapeRoundedRect, GfxBoxShapeChamferedRect>;

// A box shape drawn with a fill and a stroke of its own.
struct GfxShapeAppearance {
  GfxAppearance appearance;
  GfxBoxShape shape;
  friend bool operator==(const GfxShapeAppearance&, const GfxShapeAppearance&) = default;
};

// ---- Fonts and glyph sizing ----------------------------------------------------------------

// One glyph height. For TrueType consumers this is physical em height; stroke conventions remain
// source-specific.
struct GfxGlyphSizingUniformHeight {
  static constexpr std::string_view kind_tag = "uniform_height";
  PositiveInt64 height_nm = 0;
  friend bool operator==(const GfxGlyphSizingUniformHeight&,
                         const GfxGlyphSizingUniformHeight&) = default;
};

struct GfxGlyphSizingSizeXy {
  static constexpr std::string_view kind_tag = "size_xy";
  PositiveInt64 x_size_nm = 0;
  PositiveInt64 y_size_nm = 0;
  friend bool operator==(const GfxGlyphSizingSizeXy&, const GfxGlyphSizingSizeXy&) = default;
};

// Physical height of the exact face's OS/2 usWinAscent + usWinDescent cell, with no fallback to
// other metrics; the fractional effective em size remains derived.
struct GfxGlyphSizingWindowsCellHeight {
  static constexpr std::string_view kind_tag = "windows_cell_height";
  PositiveInt64 height_nm = 0;
  friend bool operator==(const GfxGlyphSizingWindowsCellHeight&,
                         const GfxGlyphSizingWindowsCellHeight&) = default;
};

using GfxGlyphSizing = std::variant<GfxGlyphSizingUniformHeight, GfxGlyphSizingSizeXy,
                                    GfxGlyphSizingWindowsCellHeight>;

struct GfxFontTrueType {
  static constexpr std::string_view kind_tag = "truetype";
  std::string family;                   // may be empty
  std::optional<std::string> file_uri;  // opaque address of the exact font bytes
  GfxGlyphSizing glyph_sizing;
  GfxFontPosture posture = GfxFontPosture::upright;
  GfxFontWeight weight = GfxFontWeight::regular;
  friend bool operator==(const GfxFontTrueType&, const GfxFontTrueType&) = default;
};

struct GfxFontStroke {
  static constexpr std::string_view kind_tag = "stroke";
  std::optional<std::string> family;
  GfxGlyphSizing glyph_sizing;
  GfxStrokeFontKey key = GfxStrokeFontKey::genericDefault;
  GfxFontPosture posture = GfxFontPosture::upright;
  PositiveInt64 stroke_width_nm = 0;
  GfxFontWeight weight = GfxFontWeight::regular;
  friend bool operator==(const GfxFontStroke&, const GfxFontStroke&) = default;
};

using GfxFont = std::variant<GfxFontTrueType, GfxFontStroke>;

// ---- Text style ----------------------------------------------------------------------------

struct GfxTextDecorations {
  bool strikeout = false;
  bool underline = false;
  friend bool operator==(const GfxTextDecorations&, const GfxTextDecorations&) = default;
};

struct GfxTextStyle {
  GfxTextDecorations decorations;
  GfxFont font;
  std::optional<GfxShapeAppearance> shape_appearance;  // absent: no shape behind the text
  GfxComposite text_composite = GfxComposite::sourceOver;
  GfxPaint text_paint = GfxPaintLayerMaterial{};
  friend bool operator==(const GfxTextStyle&, const GfxTextStyle&) = default;
};

// ---- Text layout and flow ------------------------------------------------------------------

struct GfxSideMargins {
  NonnegativeInt64 bottom_nm = 0;
  NonnegativeInt64 left_nm = 0;
  NonnegativeInt64 right_nm = 0;
  NonnegativeInt64 top_nm = 0;
  friend bool operator==(const GfxSideMargins&, const GfxSideMargins&) = default;
};

struct GfxBoxExtent2D {
  PositiveInt64 height_nm = 0;
  PositiveInt64 width_nm = 0;
  friend bool operator==(const GfxBoxExtent2D&, const GfxBoxExtent2D&) = default;
};

struct GfxLineSpacingMultiplier {
  static constexpr std::string_view kind_tag = "multiplier";
  PositiveFiniteFloat64 value = 1.0;
  friend bool operator==(const GfxLineSpacingMultiplier&,
                         const GfxLineSpacingMultiplier&) = default;
};

// A union of one variant; its JSON form is the multiplier record itself.
using GfxLineSpacing = std::variant<GfxLineSpacingMultiplier>;

struct GfxTextFlowSingleLine {
  static constexpr std::string_view kind_tag = "single_line";
  friend bool operator==(const GfxTextFlowSingleLine&, const GfxTextFlowSingleLine&) = default;
};

struct GfxTextFlowMultiline {
  static constexpr std::string_view kind_tag = "multiline";
  GfxTextJustify line_justify = GfxTextJustify::left;
  std::optional<GfxLineSpacing> line_spacing;
  GfxTextVerticalJustify vertical_justify = GfxTextVerticalJustify::top;
  GfxTextOverflow x_overflow = GfxTextOverflow::visible;
  GfxTextOverflow y_overflow = GfxTextOverflow::visible;
  friend bool operator==(const GfxTextFlowMultiline&, const GfxTextFlowMultiline&) = default;
};

// A word-wrapped flow has `wrap` where the multiline flow has `x_overflow`.
struct GfxTextFlowWordWrap {
  static constexpr std::string_view kind_tag = "word_wrap";
  GfxTextJustify line_justify = GfxTextJustify::left;
  std::optional<GfxLineSpacing> line_spacing;
  GfxTextVerticalJustify vertical_justify = GfxTextVerticalJustify::top;
  GfxTextWrap wrap = GfxTextWrap::wordBoundary;
  GfxTextOverflow y_overflow = GfxTextOverflow::visible;
  friend bool operator==(const GfxTextFlowWordWrap&, const GfxTextFlowWordWrap&) = default;
};

using GfxTextFlow = std::variant<GfxTextFlowSingleLine, GfxTextFlowMultiline, GfxTextFlowWordWrap>;

// Laid out with no box of its own.
struct GfxTextLayoutAuto {
  static constexpr std::string_view kind_tag = "auto";
  std::optional<GfxTextBoundsBasis> bounds_basis;
  GfxTextFlow flow;
  GfxSideMargins margins;
  friend bool operator==(const GfxTextLayoutAuto&, const GfxTextLayoutAuto&) = default;
};

// Laid out in a box of the given extent.
struct GfxTextLayoutFixed {
  static constexpr std::string_view kind_tag = "fixed";
  std::optional<GfxTextBoundsBasis> bounds_basis;
  GfxBoxExtent2D box;
  GfxTextFlow flow;
  GfxSideMargins margins;
  friend bool operator==(const GfxTextLayoutFixed&, const GfxTextLayoutFixed&) = default;
};

using GfxTextLayout = std::variant<GfxTextLayoutAuto, GfxTextLayoutFixed>;

// ---- Code marks ----------------------------------------------------------------------------

struct GfxCodeSymbologyCode39 {
  static constexpr std::string_view kind_tag = "code39";
  friend bool operator==(const GfxCodeSymbologyCode39&, const GfxCodeSymbologyCode39&) = default;
};

struct GfxCodeSymbologyCode128 {
  static constexpr std::string_view kind_tag = "code128";
  friend bool operator==(const GfxCodeSymbologyCode128&, const GfxCodeSymbologyCode128&) = default;
};

struct GfxCodeSymbologyQr {
  static constexpr std::string_view kind_tag = "qr";
  GfxQrErrorCorrection error_correction = GfxQrErrorCorrection::m;
  friend bool operator==(const GfxCodeSymbologyQr&, const GfxCodeSymbologyQr&) = default;
};

struct GfxCodeSymbologyMicroQr {
  static constexpr std::string_view kind_tag = "micro_qr";
  GfxQrErrorCorrection error_correction = GfxQrErrorCorrection::m;
  friend bool operator==(const GfxCodeSymbologyMicroQr&, const GfxCodeSymbologyMicroQr&) = default;
};

struct GfxCodeSymbologyDataMatrix {
  static constexpr std::string_view kind_tag = "data_matrix";
  GfxDataMatrixShape shape = GfxDataMatrixShape::square;
  friend bool operator==(const GfxCodeSymbologyDataMatrix&,
                         const GfxCodeSymbologyDataMatrix&) = default;
};

using GfxCodeSymbology =
    std::variant<GfxCodeSymbologyCode39, GfxCodeSymbologyCode128, GfxCodeSymbologyQr,
                 GfxCodeSymbologyMicroQr, GfxCodeSymbologyDataMatrix>;

// The symbol is fitted into a box.
struct GfxCodeSizingFitBox {
  static constexpr std::string_view kind_tag = "fit_box";
  GfxBoxExtent2D box;
  friend bool operator==(const GfxCodeSizingFitBox&, const GfxCodeSizingFitBox&) = default;
};

// Sized by the width of one module.
struct GfxCodeSizingModuleWidth {
  static constexpr std::string_view kind_tag = "module_width";
  PositiveInt64 module_width_nm = 0;
  friend bool operator==(const GfxCodeSizingModuleWidth&,
                         const GfxCodeSizingModuleWidth&) = default;
};

// A linear code sized by its narrowest bar and its height.
struct GfxCodeSizingLinearWidth {
  static constexpr std::string_view kind_tag = "linear_width";
  PositiveInt64 height_nm = 0;
  PositiveInt64 min_bar_width_nm = 0;
  friend bool operator==(const GfxCodeSizingLinearWidth&,
                         const GfxCodeSizingLinearWidth&) = default;
};

using GfxCodeSizing =
    std::variant<GfxCodeSizingFitBox, GfxCodeSizingModuleWidth, GfxCodeSizingLinearWidth>;

struct GfxCodeCaptionNone {
  static constexpr std::string_view kind_tag = "none";
  friend bool operator==(const GfxCodeCaptionNone&, const GfxCodeCaptionNone&) = default;
};

// A text caption below the symbol.
struct GfxCodeCaptionBelow {
  static constexpr std::string_view kind_tag = "below";
  NonnegativeInt64 gap_nm = 0;  // distance between symbol and caption
  GfxTextLayout layout;
  GfxCodeCaptionSource source = GfxCodeCaptionSource::encodedPayload;
  GfxTextStyle style;
  friend bool operator==(const GfxCodeCaptionBelow&, const GfxCodeCaptionBelow&) = default;
};

using GfxCodeCaption = std::variant<GfxCodeCaptionNone, GfxCodeCaptionBelow>;

struct GfxCodeMarkStyle {
  GfxCodePolarity polarity = GfxCodePolarity::normal;
  GfxShapeAppearance shape_appearance;
  friend bool operator==(const GfxCodeMarkStyle&, const GfxCodeMarkStyle&) = default;
};

// How a machine-readable code is drawn; the payload belongs to the record that holds this.
struct GfxCodeMark {
  GfxCodeCaption caption;
  GfxSideMargins margins;
  GfxCodeSizing sizing;
  GfxCodeMarkStyle style;
  GfxCodeSymbology symbology;
  friend bool operator==(const GfxCodeMark&, const GfxCodeMark&) = default;
};

}  // namespace gfx
