#pragma once

#include "cad/kicad_tobble/kicad-tobble-core/pcb/primary/primary.hpp"

namespace kicad::pcb_file::primary::batch {

// All three roles of one footprint; a refusal of one role is that slot's outcome and does
// not fail the batch.
Read<PrimaryFieldBatch> read_primary_fields(const TypedPcbDocument& document,
                                            std::uint64_t footprint_index);

// The same with the board's file version already read, for callers that batch every
// footprint of one board and read the board header once.
Read<PrimaryFieldBatch> read_primary_fields(const TypedPcbDocument& document,
                                            std::uint64_t footprint_index, std::int64_t version);

// The same with the footprint already read from document.footprints[footprint_index], for callers
// that hold every footprint's reading and need not read each one again.
Read<PrimaryFieldBatch> read_primary_fields(const TypedPcbDocument& document,
                                            std::uint64_t footprint_index, std::int64_t version,
                                            const TypedFootprint& footprint);

}  // namespace kicad::pcb_file::primary::batch
