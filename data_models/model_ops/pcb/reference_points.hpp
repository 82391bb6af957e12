#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/result.hpp"
#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

// Small geometric operations with exact rounding and range rules: placing a model-space segment
// (millimetres) on the board (nanometres), a circle as integer points, a closed ring as its edges,
// and the board's generated centroid reference point from its profile.
namespace pcb::reference_points {

// A point in millimetres through a placement transform, rounded half away from zero to
// nanometres. Fails with "affine transform is not finite", "input point is not finite",
// "transformed point is not finite" or "locator placement exceeds finite nanometre bounds".
base::Result<geom::KernelPoint> place_model_point_nm(const geom::GeomAffine2D& transform,
                                                     double x_mm, double y_mm);

struct ModelSegment {
  double x0 = 0.0;
  double y0 = 0.0;
  double x1 = 0.0;
  double y1 = 0.0;
};
// The placed segment as a two-point path of one line segment.
base::Result<geom::GeomPath2D> place_model_segment(const geom::GeomAffine2D& transform,
                                                   const ModelSegment& segment);

struct CircleRequest {
  double start = 0.0;  // radians
  double sweep = 0.0;  // radians
  std::uint64_t count = 0;
  double cx = 0.0;
  double cy = 0.0;
  double radius = 0.0;
};
// `count` points along the arc, the last not repeating the first. Fails with "circle x is outside
// the signed 64-bit range" or the same for y.
base::Result<std::vector<geom::KernelPoint>> circle_outline_points(const CircleRequest& request);

// One two-point path per ring point: from point k to the next, the last closing the ring.
std::vector<geom::GeomPath2D> ring_edge_paths(std::span<const geom::KernelPoint> points);

// The generated board-centroid point of a profile, without identity: role "board_centroid",
// generated, with the centroid metadata; nothing for a profile without points. Fails with
// "profile centroid computation failed".
base::Result<std::optional<PcbReferencePoint>> derive_board_centroid_point(
    const geom::GeomPlanarRegion& profile);

}  // namespace pcb::reference_points
