#pragma once

#include <cstdint>

#include "cad/kicad_tobble/cad-text-realization/text_contours/text_contours.hpp"

namespace text::testing {

// A bound no test text comes near.
inline constexpr std::uint64_t kMany = 16'777'216;

// Contour limits wide enough for every test text and font, so that only the limit a test
// narrows on purpose can refuse.
inline const TextContourLimits kGenerousContourLimits{
    ShapingLimits{67'108'864, 1'048'576, kMany, 65'536, 4'096, 1'048'576},
    FontOutlineLimits{67'108'864, kMany, 4'096, kMany, 67'108'864},
    kMany,
    kMany,
    kMany,
    4'194'304,
    kMany};

}  // namespace text::testing
