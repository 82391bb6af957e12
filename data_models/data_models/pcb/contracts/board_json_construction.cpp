// The JSON entry points of the board construction: layers, profile, bends, zones and fabrication.
#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/data_models/serialization/record_codec.hpp"

namespace pcb {

SERIAL_DEFINE(PcbBendLine)
SERIAL_DEFINE(PcbBendArea)
SERIAL_DEFINE(PcbConstructionDatum)
SERIAL_DEFINE(PcbReservedFabValue)
SERIAL_DEFINE(PcbConstructionFab)
SERIAL_DEFINE(PcbConstructionZone)
SERIAL_DEFINE(PcbLayerDefinition)
SERIAL_DEFINE(PcbLayerPair)
SERIAL_DEFINE(PcbProfile)
SERIAL_DEFINE(PcbConstruction)

}  // namespace pcb
