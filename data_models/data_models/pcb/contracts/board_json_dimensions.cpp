// The JSON entry points of dimension objects.
#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/data_models/serialization/record_codec.hpp"

namespace pcb {

SERIAL_DEFINE(PcbLocalDimension)
SERIAL_DEFINE(PcbBoardDimension)

}  // namespace pcb
