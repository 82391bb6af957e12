#pragma once

#include "cad/kicad_tobble/kicad-tobble-core/pcb/primary/primary.hpp"

namespace kicad::pcb::primary::batch {

// All three roles of one footprint; a refusal of one role is that slot's outcome and does
// not fail the batch.
Read<PrimaryFieldBatch> read_primary_fields(const TypedPcbDocument& document,
                                            std::uint64_t footprint_index);

}  // namespace kicad::pcb::primary::batch
