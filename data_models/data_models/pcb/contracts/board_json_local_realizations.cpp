// The JSON entry points of footprint-local realizations and their fragments.
#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/data_models/serialization/record_codec.hpp"

namespace pcb {

SERIAL_DEFINE(PcbLocalCopperArcFragment)
SERIAL_DEFINE(PcbLocalCopperAreaFragment)
SERIAL_DEFINE(PcbLocalCopperPathFragment)
SERIAL_DEFINE(PcbLocalGraphicArcFragment)
SERIAL_DEFINE(PcbLocalGraphicAreaFragment)
SERIAL_DEFINE(PcbLocalGraphicPathFragment)
SERIAL_DEFINE(PcbLocalRealization)

SERIAL_DEFINE_UNION(PcbLocalRealizationFragment)

}  // namespace pcb
