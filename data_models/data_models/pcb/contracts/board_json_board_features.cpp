// The JSON entry points of board copper features and keepouts with their layer scopes.
#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/data_models/serialization/record_codec.hpp"

namespace pcb {

SERIAL_DEFINE(PcbBoardCopperArc)
SERIAL_DEFINE(PcbBoardCopperPath)
SERIAL_DEFINE(PcbBoardCopperPour)
SERIAL_DEFINE(PcbBoardCopperPourCutout)
SERIAL_DEFINE(PcbBoardCopperRegion)
SERIAL_DEFINE(PcbKeepoutPolicy)
SERIAL_DEFINE(PcbAllLayerScope)
SERIAL_DEFINE(PcbBoardLayerScope)
SERIAL_DEFINE(PcbBoardKeepout)

SERIAL_DEFINE_UNION(PcbBoardFeature)
SERIAL_DEFINE_UNION(PcbBoardKeepoutScope)

}  // namespace pcb
