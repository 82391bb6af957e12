// The JSON entry points of the gfx fonts, glyph sizing, text style and text layout.
#include "data_models/data_models/gfx/contracts/gfx_json.hpp"
#include "data_models/data_models/serialization/record_codec.hpp"

namespace gfx {

SERIAL_DEFINE(GfxGlyphSizingUniformHeight)
SERIAL_DEFINE(GfxGlyphSizingSizeXy)
SERIAL_DEFINE(GfxGlyphSizingWindowsCellHeight)
SERIAL_DEFINE(GfxFontTrueType)
SERIAL_DEFINE(GfxFontStroke)
SERIAL_DEFINE(GfxTextDecorations)
SERIAL_DEFINE(GfxTextStyle)
SERIAL_DEFINE(GfxSideMargins)
SERIAL_DEFINE(GfxBoxExtent2D)
SERIAL_DEFINE(GfxLineSpacingMultiplier)
SERIAL_DEFINE(GfxTextFlowSingleLine)
SERIAL_DEFINE(GfxTextFlowMultiline)
SERIAL_DEFINE(GfxTextFlowWordWrap)
SERIAL_DEFINE(GfxTextLayoutAuto)
SERIAL_DEFINE(GfxTextLayoutFixed)

SERIAL_DEFINE_UNION(GfxGlyphSizing)
SERIAL_DEFINE_UNION(GfxFont)
SERIAL_DEFINE_UNION(GfxLineSpacing)
SERIAL_DEFINE_UNION(GfxTextFlow)
SERIAL_DEFINE_UNION(GfxTextLayout)

}  // namespace gfx
