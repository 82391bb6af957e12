#pragma once

// The kernel's bounded union of many filled integer contours for rendered previews: the
// contours are checked with exact rules, the work and the size of the answer are estimated
// against a caller-owned allowance, and only then is one union computed by the clipping
// library under the caller's fill rule.

#include <cstdint>
#include <span>
#include <vector>

#include "base/result.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"
#include "data_models/model_ops/geom/planar_boolean_types.hpp"

namespace geom {

// Working-memory and pair-examination budget that a caller lends to geometry work.
struct GeometryWorkingAllowance {
  std::uint64_t available_bytes = 0;  // bound for each working-memory estimate; never changed
  std::uint64_t pair_work = 0;        // remaining edge-pair examinations; lowered as used
};

// Fill rules of the union, as the clipping library knows them.
enum class ContourFillRule { EvenOdd, NonZero, Positive, Negative };

namespace render_geometry {

inline constexpr std::uint64_t kMaxInputPoints = 1'000'000;
inline constexpr std::uint64_t kMaxOutputPoints = 1'000'000;

// Unites implicitly closed contours (the last point joins the first) into polygons with holes.
base::Result<PlanarPolygonSet> unite_filled_contours(
    std::span<const std::vector<KernelPoint>> contours, ContourFillRule fill_rule,
    GeometryWorkingAllowance& allowance);

}  // namespace render_geometry
}  // namespace geom
