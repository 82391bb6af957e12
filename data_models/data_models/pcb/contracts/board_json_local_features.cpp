// The JSON entry points of footprint-local copper features and keepouts with their layer scopes.
#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/data_models/serialization/record_codec.hpp"

namespace pcb {

SERIAL_DEFINE(PcbLocalCopperArc)
SERIAL_DEFINE(PcbLocalCopperPath)
SERIAL_DEFINE(PcbLocalCopperPour)
SERIAL_DEFINE(PcbLocalCopperPourCutout)
SERIAL_DEFINE(PcbLocalCopperRegion)
SERIAL_DEFINE(PcbLocalLayerScope)
SERIAL_DEFINE(PcbLocalKeepout)

SERIAL_DEFINE_UNION(PcbLocalFeature)
SERIAL_DEFINE_UNION(PcbLocalKeepoutScope)

}  // namespace pcb
