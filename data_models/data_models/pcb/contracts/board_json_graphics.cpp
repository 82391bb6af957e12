// The JSON entry points of board and footprint-local graphics.
#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/data_models/serialization/record_codec.hpp"

namespace pcb {

SERIAL_DEFINE(PcbLocalGraphicArc)
SERIAL_DEFINE(PcbLocalGraphicArea)
SERIAL_DEFINE(PcbLocalGraphicSweptPath)
SERIAL_DEFINE(PcbBoardGraphicArc)
SERIAL_DEFINE(PcbBoardGraphicArea)
SERIAL_DEFINE(PcbBoardGraphicSweptPath)

SERIAL_DEFINE_UNION(PcbLocalGraphic)
SERIAL_DEFINE_UNION(PcbBoardGraphic)

}  // namespace pcb
