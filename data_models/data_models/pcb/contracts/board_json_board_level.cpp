// The JSON entry points of the board-level records: provenance, generation, groups, embedded files,
// model assets, reference geometry and unsupported features.
#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/data_models/serialization/record_codec.hpp"

namespace pcb {

SERIAL_DEFINE(PcbBoardProvenance)
SERIAL_DEFINE(PcbGeneration)
SERIAL_DEFINE(PcbObjectGroupAltium)
SERIAL_DEFINE(PcbObjectGroup)
SERIAL_DEFINE(PcbEmbeddedFile)
SERIAL_DEFINE(PcbModelAsset)
SERIAL_DEFINE(PcbReferenceLine)
SERIAL_DEFINE(PcbReferencePoint)
SERIAL_DEFINE(PcbUnsupportedFeature)
SERIAL_DEFINE(PcbSourceIdentity)

SERIAL_DEFINE_UNION(PcbReferenceGeometry)

}  // namespace pcb
