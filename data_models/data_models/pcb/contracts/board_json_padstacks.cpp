// The JSON entry points of padstacks with their layers, and the mask and paste policy.
#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/data_models/serialization/record_codec.hpp"

namespace pcb {

SERIAL_DEFINE(PcbManualMaskExpansion)
SERIAL_DEFINE(PcbPrimitiveMaskPastePolicy)
SERIAL_DEFINE(PcbPadstackLand)
SERIAL_DEFINE(PcbPadstackNoLand)
SERIAL_DEFINE(PcbPadstackOuterLayer)
SERIAL_DEFINE(PcbLocalPadstack)
SERIAL_DEFINE(PcbBoardPadstack)

SERIAL_DEFINE_UNION(PcbPadstackLayer)

}  // namespace pcb
