// The JSON entry points of 3D models.
#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/data_models/serialization/record_codec.hpp"

namespace pcb {

SERIAL_DEFINE(PcbModelAppearance)
SERIAL_DEFINE(PcbLocalExtrudedModel)
SERIAL_DEFINE(PcbLocalFileModel)
SERIAL_DEFINE(PcbBoardFileModel)
SERIAL_DEFINE(PcbBoardExtrudedModel)

SERIAL_DEFINE_UNION(PcbLocalModel)
SERIAL_DEFINE_UNION(PcbBoardModel)

}  // namespace pcb
