#pragma once

// A representative centre of a profile region: the area centroid of the outer boundary minus
// its cutouts when the region has usable area, otherwise the centre of the bounding box of its
// points. Arcs are approximated coarsely; the weighted sums are in floating point after the
// cross products and coordinate sums are formed exactly.

#include <cstdint>
#include <optional>
#include <vector>

#include "base/result.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

namespace geom::profile_centroid {

enum class CentroidAlgorithm { area_centroid, bounds_center };
enum class CentroidFallbackReason { degenerate_or_invalid_profile };

struct ProfileCentroid {
  std::int64_t x = 0;
  std::int64_t y = 0;
  CentroidAlgorithm algorithm = CentroidAlgorithm::area_centroid;
  bool fallback = false;
  std::optional<CentroidFallbackReason> fallback_reason;
  std::optional<std::uint64_t> cutout_count;  // only with area_centroid
};

// Signed area and centroid of one approximated ring.
struct AreaCentroid {
  double signed_area = 0.0;
  double x = 0.0;
  double y = 0.0;
};

// Nothing when the region has no points at all.
base::Result<std::optional<ProfileCentroid>> compute_profile_centroid(
    const GeomPlanarRegion& region);

// The ring's points for this computation: centre-authored arcs become chords (2 to 96 per arc),
// every other segment counts as a straight chord. Ends with (an approximation of) its first
// point. Fewer than two points give an empty list.
base::Result<std::vector<KernelPoint>> approximate_ring(const GeomRing2D& ring);

// Nothing when the polygon is degenerate (two points or fewer, or |doubled area| below 1).
base::Result<std::optional<AreaCentroid>> polygon_area_centroid(
    const std::vector<KernelPoint>& points);

// Nearest integer, halves to even.
base::Result<std::int64_t> round_coordinate(double value);

}  // namespace geom::profile_centroid
