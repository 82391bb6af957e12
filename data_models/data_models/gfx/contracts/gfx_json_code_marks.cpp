// The JSON entry points of the gfx code marks with their symbologies, sizings, captions and style.
#include "data_models/data_models/gfx/contracts/gfx_json.hpp"
#include "data_models/data_models/serialization/record_codec.hpp"

namespace gfx {

SERIAL_DEFINE(GfxCodeSymbologyCode39)
SERIAL_DEFINE(GfxCodeSymbologyCode128)
SERIAL_DEFINE(GfxCodeSymbologyQr)
SERIAL_DEFINE(GfxCodeSymbologyMicroQr)
SERIAL_DEFINE(GfxCodeSymbologyDataMatrix)
SERIAL_DEFINE(GfxCodeSizingFitBox)
SERIAL_DEFINE(GfxCodeSizingModuleWidth)
SERIAL_DEFINE(GfxCodeSizingLinearWidth)
SERIAL_DEFINE(GfxCodeCaptionNone)
SERIAL_DEFINE(GfxCodeCaptionBelow)
SERIAL_DEFINE(GfxCodeMarkStyle)
SERIAL_DEFINE(GfxCodeMark)

SERIAL_DEFINE_UNION(GfxCodeSymbology)
SERIAL_DEFINE_UNION(GfxCodeSizing)
SERIAL_DEFINE_UNION(GfxCodeCaption)

}  // namespace gfx
