#pragma once

// The planar boolean request and its result. Every request asks for the union (non-zero fill
// rule) of its subject rings and stroke outlines minus the union of its clip rings; there is no
// operation field.

#include <cstdint>
#include <vector>

#include "data_models/model_ops/geom/geom_types.hpp"

namespace geom {

// An open centre line swept with round joins and round ends to the given width.
struct PlanarStroke {
  std::vector<KernelPoint> points;
  std::int64_t width = 0;  // nanometres, at least 1
};

struct PlanarBooleanRequest {
  std::vector<std::vector<KernelPoint>> subjects;  // closed rings, added
  std::vector<std::vector<KernelPoint>> clips;     // closed rings, removed
  std::vector<PlanarStroke> strokes;               // added
  std::int64_t maximum_input_error = 0;            // nanometres, at least 1; stroke curve deviation
};

// One polygon of a result: the outer boundary and the holes directly inside it, each a point
// list that does not repeat its first point.
struct PlanarPolygon {
  std::vector<KernelPoint> outer;
  std::vector<std::vector<KernelPoint>> holes;
};

struct PlanarPolygonSet {
  std::vector<PlanarPolygon> polygons;
};

}  // namespace geom
