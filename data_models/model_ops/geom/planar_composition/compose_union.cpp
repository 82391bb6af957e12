#include <span>

#include "data_models/model_ops/geom/curve_flatten.hpp"
#include "data_models/model_ops/geom/planar_boolean.hpp"
#include "data_models/model_ops/geom/planar_boolean_operand.hpp"
#include "data_models/model_ops/geom/planar_composition/planar_composition.hpp"
#include "data_models/model_ops/geom/ring_orientation.hpp"
#include "data_models/model_ops/geom/ring_topology/ring_topology.hpp"
#include "data_models/model_ops/geom/semantic/ring_area.hpp"
#include "data_models/model_ops/geom/semantic/ring_path_validation.hpp"

namespace geom::planar_composition {
namespace {

// Hairline coordinates must lie strictly within 2^61, the clipping library's safe range.
bool hairline_in_range(std::int64_t v) {
  constexpr std::int64_t kBound = std::int64_t{1} << 61;
  return v > -kBound && v < kBound;
}

base::Result<std::vector<KernelPoint>> prepare_ring(const GeomRing2D& ring,
                                                    std::int64_t tolerance) {
  TARN_TRY_STATUS(semantic::validate_ring_or_path(ring.points, ring.segs, true));
  auto area = semantic::ring_signed_area(ring);
  if (!area) return std::unexpected(std::move(area).error());
  auto polygon = curve_flatten::flatten_ring(ring, tolerance);
  if (!polygon) return polygon;
  TARN_TRY_STATUS(ring_topology::validate_simple_polygon(*polygon));
  return orient_ring_points(std::move(*polygon), true);
}

// Adds the stroke to the request unless it is a hairline.
base::Status prepare_stroke(const GeomSweptPath2D& stroke, std::int64_t tolerance,
                            PlanarBooleanRequest& request) {
  if (stroke.width < 0) return base::fail("stroke width must be nonnegative");
  TARN_TRY_STATUS(semantic::validate_ring_or_path(stroke.path.points, stroke.path.segs, false));
  if (stroke.width != 0 &&
      (stroke.cap != GeomSweptPathCap::round || stroke.join != GeomSweptPathJoin::round)) {
    return base::fail("planar union supports only round caps and joins");
  }
  auto polyline = curve_flatten::flatten_path(stroke.path, tolerance);
  if (!polyline) return base::fail(std::move(polyline).error());
  if (polyline->size() >= 2 && polyline->front() == polyline->back()) {
    TARN_TRY_STATUS(ring_topology::validate_simple_polygon(
        std::span<const KernelPoint>(*polyline).first(polyline->size() - 1)));
  }
  if (stroke.width == 0) {
    for (const KernelPoint& p : *polyline) {
      if (!hairline_in_range(p.x) || !hairline_in_range(p.y)) {
        return base::fail(
            "path coordinate plus the operation margin exceeds the clipping library's safe "
            "signed 64-bit range of ±(2^61 − 1)");
      }
    }
    return base::ok();
  }
  request.strokes.push_back(PlanarStroke{std::move(*polyline), stroke.width});
  return base::ok();
}

}  // namespace

base::Result<std::vector<GeomPlanarRegion>> compose_union(std::span<const GeomRing2D> rings,
                                                          std::span<const GeomSweptPath2D> strokes,
                                                          std::int64_t tolerance) {
  PlanarBooleanRequest request;
  request.maximum_input_error = tolerance;
  for (const GeomRing2D& ring : rings) {
    auto polygon = prepare_ring(ring, tolerance);
    if (!polygon) return std::unexpected(std::move(polygon).error());
    request.subjects.push_back(std::move(*polygon));
  }
  for (const GeomSweptPath2D& stroke : strokes) {
    TARN_TRY_STATUS(prepare_stroke(stroke, tolerance, request));
  }
  auto solved = planar_boolean::solve(request);
  if (!solved) return std::unexpected(std::move(solved).error());
  return polygon_set_to_regions(std::move(*solved));
}

}  // namespace geom::planar_composition
