#pragma once

#include <variant>
#include <vector>
#include "data_models/model_ops/geom/geom_types.hpp"

#include "cad/kicad_tobble/kicad-tobble-core/pcb/scalars.hpp"

namespace kicad::pcb_file {

struct PolygonArc {
  geom::FloatPoint2D start;
  geom::FloatPoint2D mid;
  geom::FloatPoint2D end;
  friend bool operator==(const PolygonArc&, const PolygonArc&) = default;
};

// One element of a graphic's point list: an xy point or an arc through three points.
using PolygonElement = std::variant<geom::FloatPoint2D, PolygonArc>;

// Reads a "pts" form under `max_graphic_points` (an arc counts three points); any element
// other than xy or arc is refused.
Read<std::vector<PolygonElement>> read_polygon_points(std::string_view source,
                                                      const ProjectedForm& pts,
                                                      const PcbReadLimits& limits);

}  // namespace kicad::pcb_file
