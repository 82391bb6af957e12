// The JSON entry points of the gfx paint, fill, stroke, appearance, markers and box shapes.
#include "data_models/data_models/gfx/contracts/gfx_json.hpp"
#include "data_models/data_models/serialization/record_codec.hpp"

namespace gfx {

SERIAL_DEFINE(GfxPaintArgb)
SERIAL_DEFINE(GfxPaintLayerMaterial)
SERIAL_DEFINE(GfxFillNone)
SERIAL_DEFINE(GfxFillSolid)
SERIAL_DEFINE(GfxStrokeNone)
SERIAL_DEFINE(GfxStrokeOutline)
SERIAL_DEFINE(GfxAppearance)
SERIAL_DEFINE(GfxMarker)
SERIAL_DEFINE(GfxBoxShapeRect)
SERIAL_DEFINE(GfxBoxShapeRoundedRect)
SERIAL_DEFINE(GfxBoxShapeChamferedRect)
SERIAL_DEFINE(GfxShapeAppearance)

SERIAL_DEFINE_UNION(GfxPaint)
SERIAL_DEFINE_UNION(GfxFill)
SERIAL_DEFINE_UNION(GfxStroke)
SERIAL_DEFINE_UNION(GfxBoxShape)

}  // namespace gfx
