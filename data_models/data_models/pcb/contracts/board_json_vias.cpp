// The JSON entry points of vias, via stacks and via treatments.
#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/data_models/serialization/record_codec.hpp"

namespace pcb {

SERIAL_DEFINE(PcbViaSourceEvidence)
SERIAL_DEFINE(PcbLocalVia)
SERIAL_DEFINE(PcbLocalViaSpan)
SERIAL_DEFINE(PcbViaCapping)
SERIAL_DEFINE(PcbViaCovering)
SERIAL_DEFINE(PcbViaFilling)
SERIAL_DEFINE(PcbViaPlugging)
SERIAL_DEFINE(PcbViaTenting)
SERIAL_DEFINE(PcbViaTreatment)
SERIAL_DEFINE(PcbLocalViaStack)
SERIAL_DEFINE(PcbBoardVia)
SERIAL_DEFINE(PcbBoardViaStack)

SERIAL_DEFINE_UNION(PcbViaTreatmentFeature)

}  // namespace pcb
