#pragma once

#include "cad/kicad_tobble/kicad-tobble-core/source_error.hpp"

namespace kicad {

// A board-reader limit error about the input limits that the plotter derived, in the
// plotter's own words and naming the plotter limit to raise as its snippet.
KicadSourceError reword_read_limit_error(KicadSourceError error);

}  // namespace kicad
