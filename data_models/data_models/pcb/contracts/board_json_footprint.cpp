// The JSON entry points of the footprint document and footprint definitions.
#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/data_models/serialization/record_codec.hpp"

namespace pcb {

SERIAL_DEFINE(PcbFootprint)
SERIAL_DEFINE(PcbFootprintDefinition)

}  // namespace pcb
