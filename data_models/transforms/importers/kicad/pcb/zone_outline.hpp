#pragma once

#include "cad/kicad_tobble/kicad-tobble-core/pcb/zone.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_error.hpp"

namespace kicad_import::zone_outline {

// The authored outline of a zone or keepout as one exact region: the first polygon the outer ring
// (turned counter-clockwise), every further polygon a hole (turned clockwise), straight segments
// only, consecutive repeats and a closing repeat removed. Self-intersections are not looked for;
// a ring the kernel refuses (too few points, no area) is invalid input "authored zone outline:"
// with the kernel's text.
ImportResult<geom::GeomPlanarRegion> checked_zone_outline(const kicad::pcb_file::TypedZone& zone);

}  // namespace kicad_import::zone_outline
