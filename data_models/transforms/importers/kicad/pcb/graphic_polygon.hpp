#pragma once

#include <span>
#include <string>
#include <utility>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/polygon_points.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_error.hpp"

namespace kicad_import::graphic_polygon {

// A KiCad polygon outline (plain points and three-point arcs, millimetres, Y down) as exact
// canonical geometry: the filled region (outer ring counter-clockwise, no holes) and the closed
// outline path in source order and orientation (first point repeated last). With `mirror` every
// source x is negated first. An outline that visits one vertex twice (a bridge into a hole) is
// refused: it needs a hole decomposition this conversion does not make.
ImportResult<std::pair<geom::GeomPlanarRegion, geom::GeomPath2D>> polygon_from_source_points(
    std::span<const kicad::pcb_file::PolygonElement> items, bool mirror);

// The kernel's refusal as invalid input carrying the same text.
KicadImportError invalid_input_from_message(std::string message);

}  // namespace kicad_import::graphic_polygon
