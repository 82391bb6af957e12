#pragma once

#include <cstdint>
#include <expected>
#include <utility>

#include "cad/kicad_tobble/cad-text-realization/lib/newstroke.hpp"

namespace text::cad_text_realization {

// Multi-line stroke text laid out with the source CAD program's 32-bit integer nanometre
// arithmetic, each line drawn in source-integer mode. Same signature as the plain entry.
NewstrokeOutcome realize_pcb_multiline_text(const NewstrokeTextRequest& request,
                                            const NewstrokeLimits& limits);

// Rotates an integer nanometre vector by an angle in degrees, exactly for quarter turns.
std::expected<std::pair<std::int64_t, std::int64_t>, NewstrokeError> rotate_source_vector(
    std::int64_t x, std::int64_t y, double angle_degrees);

}  // namespace text::cad_text_realization
