#include "data_models/model_ops/geom/planar_boolean.hpp"

#include <span>

#include "data_models/model_ops/geom/planar_boolean_batch.hpp"

namespace geom::planar_boolean {

base::Result<PlanarPolygonSet> solve(const PlanarBooleanRequest& request) {
  auto results = solve_batch(std::span<const PlanarBooleanRequest>(&request, 1));
  if (!results) return std::unexpected(std::move(results).error());
  return std::move(results->front());
}

}  // namespace geom::planar_boolean
