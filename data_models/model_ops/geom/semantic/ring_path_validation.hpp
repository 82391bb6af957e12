#pragma once

#include <span>

#include "base/result.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

namespace geom::semantic {

// Well-formedness of a topology-first ring (`closed`) or path: point and segment counts,
// distinct segment endpoints and each segment kind's own rules, all exact. Self-intersection
// and orientation are not examined here.
base::Status validate_ring_or_path(std::span<const KernelPoint> points,
                                   std::span<const GeomPathSegment2D> segs, bool closed);

inline bool is_clockwise(GeomDirection2D direction) {
  return direction == GeomDirection2D::clockwise;
}

}  // namespace geom::semantic
