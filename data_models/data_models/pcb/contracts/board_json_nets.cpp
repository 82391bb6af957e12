// The JSON entry points of nets, net classes, differential pairs, impedance and fabrication
// specifications.
#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/data_models/serialization/record_codec.hpp"

namespace pcb {

SERIAL_DEFINE(PcbDifferentialPair)
SERIAL_DEFINE(PcbImpedanceSpec)
SERIAL_DEFINE(PcbNet)
SERIAL_DEFINE(PcbNetClass)
SERIAL_DEFINE(PcbFabricationElement)
SERIAL_DEFINE(PcbFabricationSpec)

}  // namespace pcb
