#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/scalars.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_error.hpp"

// The one change of unit and orientation of the import: KiCad millimetres (Y down) to canonical
// nanometres (Y up). A value times 1,000,000 must be finite and at most 2^53 in magnitude (equality
// allowed) and is rounded half away from zero; anything else is the invalid input "coordinate
// exceeds supported nm range", which names neither the value nor the axis.
namespace kicad_import {

inline constexpr std::string_view kCoordinateRange = "coordinate exceeds supported nm range";

// One length or coordinate.
ImportResult<std::int64_t> mm_to_nm(double millimetres);

// A length that must come out at least 1 nm: "LABEL must be positive at nm precision" otherwise.
ImportResult<std::int64_t> mm_to_positive_nm(double millimetres, std::string_view label);

// One source point: x times 1,000,000 and y times -1,000,000, x tested first.
ImportResult<geom::KernelPoint> mm_point_to_nm(double x, double y);
inline ImportResult<geom::KernelPoint> mm_point_to_nm(const geom::FloatPoint2D& point) {
  return mm_point_to_nm(point.x, point.y);
}

// A whole point list in order, all or nothing.
ImportResult<std::vector<geom::KernelPoint>> mm_points_to_nm(
    std::span<const geom::FloatPoint2D> points);

// One render-cache contour (integer nanometres, Y down): (x, -y), or (-x, -y) mirrored; a
// coordinate outside -2^53..2^53 fails the whole contour with "text cache coordinate exceeds
// supported integer-nm range".
ImportResult<std::vector<geom::KernelPoint>> text_cache_points_to_canonical(
    std::span<const geom::KernelPoint> points, bool mirror);

}  // namespace kicad_import
