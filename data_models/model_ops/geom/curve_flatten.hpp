#pragma once

// Curve flattening: rings, paths and centre-parametric arcs become integer polygons and
// polylines whose chords stay within a maximum error (nanometres, at least 1) of the curve.
// Angle work is done in doubles on offsets from the segment's own start point (or the arc's
// centre); every emitted coordinate is one rounding of such an offset, halves away from zero.

#include <cstdint>
#include <span>
#include <vector>

#include "base/result.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

namespace geom::curve_flatten {

// The working form of one carrier segment.
struct FlattenSegment {
  enum class Kind { Line, CenterArc, RadiusArc, EllipticalArc, Bezier };
  Kind kind = Kind::Line;
  bool clockwise = false;
  bool major = false;  // radius-authored and elliptical arcs only
  CoordinateInt64 center_x = 0;
  CoordinateInt64 center_y = 0;
  std::int64_t radius = 0;
  std::int64_t rx = 0;
  std::int64_t ry = 0;
  double x_rot = 0.0;  // degrees
  std::vector<KernelPoint> control_points;

  static FlattenSegment from_carrier(const GeomPathSegment2D& segment);
};

inline constexpr std::uint64_t kArcSegmentLimit = 4096;
inline constexpr std::size_t kBezierPointLimit = 4096;
inline constexpr unsigned kBezierDepthLimit = 16;

// A closed ring as a vertex list without the closing duplicate (at least three points).
base::Result<std::vector<KernelPoint>> flatten_ring(const GeomRing2D& ring,
                                                    std::int64_t maximum_error);
// An open path as a polyline from its first to its last point.
base::Result<std::vector<KernelPoint>> flatten_path(const GeomPath2D& path,
                                                    std::int64_t maximum_error);
// A centre-parametric arc sampled from its start to its end angle, both ends included.
base::Result<std::vector<KernelPoint>> flatten_arc(const GeomArc2D& arc,
                                                   std::int64_t maximum_error);

// The ring loop behind `flatten_ring` once the segments are converted.
base::Result<std::vector<KernelPoint>> flatten_ring_points(std::span<const KernelPoint> points,
                                                           std::span<const FlattenSegment> segs,
                                                           std::int64_t maximum_error);

// The points strictly between start and end (neither endpoint included).
base::Result<std::vector<KernelPoint>> flatten_segment(const KernelPoint& start,
                                                       const KernelPoint& end,
                                                       const FlattenSegment& segment,
                                                       std::int64_t maximum_error);

// Chords for a circular or elliptical sweep of |sweep| radians at the given radius.
base::Result<std::uint64_t> arc_segment_count(double sweep, double radius,
                                              std::int64_t maximum_error);

// base + delta rounded to the nearest integer, halves away from zero, within signed 64 bits.
base::Result<std::int64_t> snap_offset_coordinate(std::int64_t base, double delta);

// start + nearest offset for each point, in order.
base::Result<std::vector<KernelPoint>> offset_rounded_points(
    std::vector<geom::FloatPoint2D> offsets, const KernelPoint& start);

// Appends the points of one bezier (from the first chord's end to the last control point).
base::Status flatten_bezier(const std::vector<geom::FloatPoint2D>& control, double tolerance,
                            unsigned depth, std::vector<geom::FloatPoint2D>& out);

// One de Casteljau split at the parameter midpoint.
std::vector<geom::FloatPoint2D> bezier_midpoint_level(const std::vector<geom::FloatPoint2D>& level);
std::vector<geom::FloatPoint2D> bezier_left_half(
    const std::vector<std::vector<geom::FloatPoint2D>>& levels);
std::vector<geom::FloatPoint2D> bezier_right_half(
    const std::vector<std::vector<geom::FloatPoint2D>>& levels);

}  // namespace geom::curve_flatten
