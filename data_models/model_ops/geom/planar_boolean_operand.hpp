#pragma once

// Validation and normalisation of one planar boolean path operand before it is stored in the
// batch's path arena.

#include <cstdint>
#include <span>

#include "base/result.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"
#include "data_models/model_ops/geom/path_arena.hpp"

namespace geom::planar_boolean {

// Largest coordinate magnitude (margin included) the clipping library computes without overflow.
inline constexpr std::uint64_t kClipperSafeRange = (std::uint64_t{1} << 61) - 1;

// Drops consecutive duplicate points (and, for a closed operand, one closing repeat), checks the
// minimum point count and the clipping library's safe range after adding `margin`, and interns
// the result.
base::Result<PathId> intern_path_operand(PathArena& arena, std::span<const KernelPoint> points,
                                         bool closed, std::uint64_t margin);

// The range margin of a stroke: its half width rounded up.
inline std::uint64_t stroke_margin(std::int64_t width) {
  return static_cast<std::uint64_t>(width - width / 2);
}

}  // namespace geom::planar_boolean
