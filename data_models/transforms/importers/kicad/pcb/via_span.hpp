#pragma once

#include <optional>
#include <span>
#include <string>

#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_error.hpp"

namespace kicad_import::vias {

// The span category of a KiCad via from its type word ("through", "blind", "buried", "micro" or
// none) and the positions of its two end layers in the physical copper stack (top first). A type
// that does not fit its end layers is an unsupported mapping.
ImportResult<pcb::PcbViaSpanCategory> via_span_category(const std::optional<std::string>& via_type,
                                                        std::span<const pcb::UuidV7> stack,
                                                        const pcb::UuidV7& start,
                                                        const pcb::UuidV7& end);

}  // namespace kicad_import::vias
