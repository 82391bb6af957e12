#pragma once

// Dashed edges as real geometry: an open path of straight segments split into exact dash paths
// following a cyclic pattern of integer lengths, with a cap on the number of dashes.

#include <cstdint>
#include <span>
#include <vector>

#include "base/result.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

namespace geom::line_path_dashes {

// `pattern` alternates dash and gap lengths starting with a dash; an odd-length pattern is
// walked twice per cycle so each entry serves once as a dash and once as a gap. `budget` is the
// largest number of dashes that may be started.
base::Result<std::vector<GeomPath2D>> split_into_dashes(const GeomPath2D& path,
                                                        std::span<const std::int64_t> pattern,
                                                        std::uint64_t budget);

// The point at parameter s on the segment a to b: exact at s = 0 and s = 1, otherwise rounded to
// the nearest integer (ties to even) and kept within the exact double range.
base::Result<KernelPoint> interpolate_point(const KernelPoint& a, const KernelPoint& b, double s);

}  // namespace geom::line_path_dashes
