#pragma once

#include "cad/kicad_tobble/kicad-tobble-core/pcb/scalars.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_error.hpp"

// A board or footprint arc graphic given by three source points as a centre-parametric arc with
// exactly the centre, radius and angles the board plotter draws it with. With the mirror flag X is
// negated as well as Y (a half turn about the origin, not a reflection).
namespace kicad_import {

// The plotter's effective arc: direction of travel from the order start, mid, end.
ImportResult<geom::GeomArc2D> three_point_arc_from_source(const geom::FloatPoint2D& start,
                                                          const geom::FloatPoint2D& mid,
                                                          const geom::FloatPoint2D& end,
                                                          bool mirror);

// The plotter's shape arc: integer arithmetic, always running upwards from the start angle in the
// source frame.
ImportResult<geom::GeomArc2D> pcb_owner_arc_from_source(const geom::FloatPoint2D& start,
                                                        const geom::FloatPoint2D& mid,
                                                        const geom::FloatPoint2D& end, bool mirror);

}  // namespace kicad_import
