#pragma once

// Loose straight linework turned into outlines: the segments are split exactly at every
// meeting place, the enclosed cells are traced, put back on the integer grid and united.

#include <cstdint>
#include <span>
#include <vector>

#include "base/result.hpp"
#include "data_models/model_ops/geom/exact_numbers.hpp"
#include "data_models/model_ops/geom/linework_polygonization/linework_types.hpp"
#include "data_models/model_ops/geom/planar_boolean_types.hpp"

namespace geom::linework_polygonization {

struct LineworkPolygonization {
  PlanarPolygonSet polygons;                 // union of the usable cells
  std::vector<std::uint64_t> skipped_faces;  // cells dropped after projection, ascending
  std::uint64_t face_count = 0;              // cells the face step returned
};

base::Result<LineworkPolygonization> polygonize_linework(std::span<const LineworkSegment> segments,
                                                         const LineworkLimits& limits);

// Nearest integer, halves away from zero.
base::Result<std::int64_t> project_to_integer(const ExactRational& value);

}  // namespace geom::linework_polygonization
