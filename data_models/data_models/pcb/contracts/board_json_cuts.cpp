// The JSON entry points of padstack cuts.
#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/data_models/serialization/record_codec.hpp"

namespace pcb {

SERIAL_DEFINE(PcbLocalDrillCut)
SERIAL_DEFINE(PcbLocalRoutedCut)
SERIAL_DEFINE(PcbLocalSlotCut)
SERIAL_DEFINE(PcbLocalSquareCut)
SERIAL_DEFINE(PcbBoardDrillCut)
SERIAL_DEFINE(PcbBoardRoutedCut)
SERIAL_DEFINE(PcbBoardSlotCut)
SERIAL_DEFINE(PcbBoardSquareCut)

SERIAL_DEFINE_UNION(PcbLocalPadstackCut)
SERIAL_DEFINE_UNION(PcbBoardPadstackCut)

}  // namespace pcb
