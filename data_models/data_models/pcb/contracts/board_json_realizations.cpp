// The JSON entry points of board realizations and their fragments.
#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/data_models/serialization/record_codec.hpp"

namespace pcb {

SERIAL_DEFINE(PcbBoardCopperArcFragment)
SERIAL_DEFINE(PcbBoardCopperAreaFragment)
SERIAL_DEFINE(PcbBoardCopperPathFragment)
SERIAL_DEFINE(PcbBoardGraphicArcFragment)
SERIAL_DEFINE(PcbBoardGraphicAreaFragment)
SERIAL_DEFINE(PcbBoardGraphicPathFragment)
SERIAL_DEFINE(PcbBoardRealization)

SERIAL_DEFINE_UNION(PcbBoardRealizationFragment)

}  // namespace pcb
