// The JSON entry points of holes, hole profiles and hole operations.
#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/data_models/serialization/record_codec.hpp"

namespace pcb {

SERIAL_DEFINE(PcbCustomHoleProfile)
SERIAL_DEFINE(PcbRoundHoleProfile)
SERIAL_DEFINE(PcbSlotHoleProfile)
SERIAL_DEFINE(PcbSquareHoleProfile)
SERIAL_DEFINE(PcbLocalHoleOperation)
SERIAL_DEFINE(PcbBoardHoleOperation)
SERIAL_DEFINE(PcbLocalHole)
SERIAL_DEFINE(PcbBoardHole)

SERIAL_DEFINE_UNION(PcbHoleProfile)

}  // namespace pcb
