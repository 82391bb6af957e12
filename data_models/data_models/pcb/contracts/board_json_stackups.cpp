// The JSON entry points of stackups, materials, via spans and impedance profiles.
#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/data_models/serialization/record_codec.hpp"

namespace pcb {

SERIAL_DEFINE(PcbMaterialAppearance)
SERIAL_DEFINE(PcbMaterial)
SERIAL_DEFINE(PcbStackupSublayer)
SERIAL_DEFINE(PcbStackupLayer)
SERIAL_DEFINE(PcbViaSpan)
SERIAL_DEFINE(PcbStackup)
SERIAL_DEFINE(PcbStackupInstance)
SERIAL_DEFINE(PcbStackupLink)
SERIAL_DEFINE(PcbStackupZone)
SERIAL_DEFINE(PcbImpedanceSolverEvidence)
SERIAL_DEFINE(PcbImpedanceProfile)

}  // namespace pcb
