#pragma once

// The exact planar boolean engine: a batch of requests is validated and interned completely
// before the first request is solved; each request is then (subject rings ∪ round-swept
// strokes) − clip rings, optionally limited to the union of mask rings, solved by the polygon
// clipping library behind this interface.

#include <cstdint>
#include <span>
#include <vector>

#include "base/result.hpp"
#include "data_models/model_ops/geom/path_arena.hpp"
#include "data_models/model_ops/geom/planar_boolean_types.hpp"

namespace geom::planar_boolean {

struct PreparedStroke {
  std::int64_t width = 0;  // nanometres, at least 1
  PathId path = 0;
};

struct PreparedPlanarRequest {
  std::vector<PathId> subject_paths;
  std::vector<PathId> clip_paths;
  // Boundaries whose union limits the result; left empty by `solve_batch`.
  std::vector<PathId> mask_paths;
  std::vector<PreparedStroke> strokes;
  std::int64_t maximum_input_error = 0;
};

struct PreparedPlanarBatch {
  PathArena arena;
  std::vector<PreparedPlanarRequest> requests;
};

// One result per request, in request order; the first failure ends the whole batch.
base::Result<std::vector<PlanarPolygonSet>> solve_batch(
    std::span<const PlanarBooleanRequest> requests);

// Interns the operands of the requests into one batch, checking everything before any solve.
base::Result<PreparedPlanarBatch> prepare_batch(std::span<const PlanarBooleanRequest> requests);

base::Result<std::vector<PlanarPolygonSet>> solve_prepared_batch(const PreparedPlanarBatch& batch);

}  // namespace geom::planar_boolean
