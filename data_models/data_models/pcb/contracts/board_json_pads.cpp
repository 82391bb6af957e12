// The JSON entry points of pads.
#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/data_models/serialization/record_codec.hpp"

namespace pcb {

SERIAL_DEFINE(PcbLocalPad)
SERIAL_DEFINE(PcbBoardPad)

}  // namespace pcb
