#pragma once

// The shared geometry vocabulary of the board model, the kernel and the importers: scalar
// aliases, points and the plain geometry records. Records hold data only; checks live in
// `semantic::` and the JSON field tables stand beside them in geom_json.hpp. Member names are the
// contract's member names.
//
// Each record carries its contract tag as `type_tag` (object kind, member "type") or, for path
// segments, `kind_tag` (member "kind"); the tag is a constant and not a field.

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "data_models/data_models/serialization/enum_rows.hpp"

namespace geom {

// ---- Scalars -------------------------------------------------------------------------------
// The aliases document intent only; constraints are checked by the geometry validation and by
// the readers, never by the records.

using CoordinateInt64 = std::int64_t;          // coordinate or signed length
using PositiveCoordinateInt64 = std::int64_t;  // at least 1
using NonnegativeInt64 = std::int64_t;         // at least 0
using PositiveInt64 = std::int64_t;            // greater than 0
using FiniteFloat64 = double;                  // finite
using PositiveFiniteFloat64 = double;          // finite, greater than 0
using RotationDegrees = double;                // [0, 360)
using StartAngleDegrees = double;              // [0, 360)
using SweepAngleDegrees = double;              // [-360, 360], non-zero for model operations
using InfiniteLineAngleDegrees = double;       // [0, 180)

// ---- Points --------------------------------------------------------------------------------

// Object-form point {"x", "y"}: shape centres, arc centres, line anchors, board positions.
struct Coordinate2D {
  CoordinateInt64 x = 0;
  CoordinateInt64 y = 0;
  friend bool operator==(const Coordinate2D&, const Coordinate2D&) = default;
};

// The kernel's integer point. In records it is the point pair written as [x, y]: the points of
// paths and rings, the centre of a centre-authored circular arc segment and Bezier control
// points. Lists of it also carry flattened polygons (first point not repeated) and polylines.
struct KernelPoint {
  CoordinateInt64 x = 0;
  CoordinateInt64 y = 0;
  friend bool operator==(const KernelPoint&, const KernelPoint&) = default;
};

// The one point in doubles: millimetre and font-unit positions, flattened curve points and
// anything else whose coordinates are not exact nanometres.
struct FloatPoint2D {
  double x = 0.0;
  double y = 0.0;
  friend bool operator==(const FloatPoint2D&, const FloatPoint2D&) = default;
};

// ---- Enumerations (declaration order is the contract's) ------------------------------------
// Each row holds an enumerator and its contract text.

#define GEOM_DIRECTION_2D_ROWS(X) X(clockwise, "cw") X(counterClockwise, "ccw")
SERIAL_ENUM(GeomDirection2D, int, GEOM_DIRECTION_2D_ROWS)

#define GEOM_RECTANGLE_CORNER_ROWS(X) \
  X(upperLeft, "upper_left")          \
  X(upperRight, "upper_right") X(lowerRight, "lower_right") X(lowerLeft, "lower_left")
SERIAL_ENUM(GeomRectangleCorner, int, GEOM_RECTANGLE_CORNER_ROWS)

#define GEOM_SWEPT_PATH_CAP_ROWS(X) X(round, "round") X(butt, "butt") X(square, "square")
SERIAL_ENUM(GeomSweptPathCap, int, GEOM_SWEPT_PATH_CAP_ROWS)

#define GEOM_SWEPT_PATH_JOIN_ROWS(X) X(round, "round") X(miter, "miter") X(bevel, "bevel")
SERIAL_ENUM(GeomSweptPathJoin, int, GEOM_SWEPT_PATH_JOIN_ROWS)

// ---- Path segments (union tagged by "kind") ------------------------------------------------

struct GeomPathSegmentLine {
  static constexpr std::string_view kind_tag = "line";
};

// Centre-authored circular arc; the end points belong to the parent path or ring.
struct GeomPathSegmentCircularArc {
  static constexpr std::string_view kind_tag = "circular_arc";
  KernelPoint center;
  GeomDirection2D direction = GeomDirection2D::counterClockwise;
  bool major_arc = false;
};

// Endpoint- and radius-authored circular arc.
struct GeomPathSegmentCircularArcByRadius {
  static constexpr std::string_view kind_tag = "circular_arc_by_radius";
  GeomDirection2D direction = GeomDirection2D::counterClockwise;
  bool major_arc = false;
  PositiveInt64 radius = 0;
};

// Endpoint-authored elliptical arc (SVG endpoint parameterisation).
struct GeomPathSegmentEllipticalArc {
  static constexpr std::string_view kind_tag = "elliptical_arc";
  GeomDirection2D direction = GeomDirection2D::counterClockwise;
  bool major_arc = false;
  PositiveInt64 rx = 0;
  PositiveInt64 ry = 0;
  RotationDegrees x_rot = 0.0;
};

// One control point: quadratic; two: cubic.
struct GeomPathSegmentBezier {
  static constexpr std::string_view kind_tag = "bezier";
  std::vector<KernelPoint> control_points;
};

// Variants in contract order: line, circularArc, circularArcByRadius, ellipticalArc, bezier.
using GeomPathSegment2D = std::variant<GeomPathSegmentLine, GeomPathSegmentCircularArc,
                                       GeomPathSegmentCircularArcByRadius,
                                       GeomPathSegmentEllipticalArc, GeomPathSegmentBezier>;

// ---- Paths, rings, regions -----------------------------------------------------------------

// Open path: segment k joins points[k] to points[k + 1].
struct GeomPath2D {
  static constexpr std::string_view type_tag = "geom.path2d";
  std::vector<KernelPoint> points;
  std::vector<GeomPathSegment2D> segs;
};

// Closed ring: segment k joins points[k] to points[k + 1]; the last joins back to points[0].
struct GeomRing2D {
  static constexpr std::string_view type_tag = "geom.ring2d";
  std::vector<KernelPoint> points;
  std::vector<GeomPathSegment2D> segs;
};

// Filled region: outer ring counter-clockwise, holes clockwise. An absent hole list is
// distinct from a present empty one (the latter is written and is refused by validation).
struct GeomPlanarRegion {
  static constexpr std::string_view type_tag = "geom.region";
  std::optional<std::vector<GeomRing2D>> holes;
  GeomRing2D outer;
};

struct GeomSweptPath2D {
  static constexpr std::string_view type_tag = "geom.sweep2d";
  GeomSweptPathCap cap = GeomSweptPathCap::round;
  GeomSweptPathJoin join = GeomSweptPathJoin::round;
  GeomPath2D path;
  NonnegativeInt64 width = 0;  // 0 is a hairline
};

// ---- Analytic records ----------------------------------------------------------------------

// Maps (x, y) to (a·x + c·y + tx, b·x + d·y + ty).
struct GeomAffine2D {
  static constexpr std::string_view type_tag = "geom.affine2d";
  FiniteFloat64 a = 1.0;
  FiniteFloat64 b = 0.0;
  FiniteFloat64 c = 0.0;
  FiniteFloat64 d = 1.0;
  FiniteFloat64 tx = 0.0;
  FiniteFloat64 ty = 0.0;
};

// Centre-parametric circular or elliptical arc; angles in degrees.
struct GeomArc2D {
  static constexpr std::string_view type_tag = "geom.arc2d";
  Coordinate2D center;
  PositiveInt64 rx = 0;
  PositiveInt64 ry = 0;
  StartAngleDegrees start_angle = 0.0;
  SweepAngleDegrees sweep_angle = 0.0;
  RotationDegrees x_rot = 0.0;
};

struct GeomInfLine2D {
  static constexpr std::string_view type_tag = "geom.inf_line2d";
  Coordinate2D anchor;
  InfiniteLineAngleDegrees angle_deg = 0.0;
};

// Outline circle (round hole profiles).
struct GeomCircle2D {
  static constexpr std::string_view type_tag = "geom.circle2d";
  Coordinate2D center;
  PositiveInt64 radius = 0;
};

// Axis-aligned integer bounds; in memory min.x, min.y, max.x, max.y.
struct GeomBounds2D {
  static constexpr std::string_view type_tag = "geom.bounds2d";
  Coordinate2D min;
  Coordinate2D max;
  friend bool operator==(const GeomBounds2D&, const GeomBounds2D&) = default;
};

// Full ellipse outline (kernel value only).
struct GeomEllipse2D {
  static constexpr std::string_view type_tag = "geom.ellipse2d";
  Coordinate2D center;
  std::int64_t rx = 0;
  std::int64_t ry = 0;
  double x_rot = 0.0;
};

// Standalone elliptical arc authored by its endpoints (kernel value only).
struct GeomEllipticalArc2D {
  static constexpr std::string_view type_tag = "geom.elliptical_arc2d";
  Coordinate2D start;
  Coordinate2D end;
  std::int64_t rx = 0;
  std::int64_t ry = 0;
  double x_rot = 0.0;
  GeomDirection2D direction = GeomDirection2D::counterClockwise;
  bool major_arc = false;
};

// ---- Filled area shapes --------------------------------------------------------------------

struct GeomAnnulus2D {
  static constexpr std::string_view type_tag = "geom.annulus2d";
  Coordinate2D center;
  NonnegativeInt64 inner_radius = 0;
  PositiveInt64 outer_radius = 0;
};

struct GeomDisk2D {
  static constexpr std::string_view type_tag = "geom.disk2d";
  Coordinate2D center;
  PositiveInt64 radius = 0;
};

struct GeomRectangle2D {
  static constexpr std::string_view type_tag = "geom.rect2d";
  Coordinate2D center;
  PositiveInt64 height = 0;
  PositiveInt64 width = 0;
};

struct GeomRoundedRectangle2D {
  static constexpr std::string_view type_tag = "geom.rounded_rectangle2d";
  Coordinate2D center;
  PositiveInt64 height = 0;
  PositiveInt64 radius = 0;
  PositiveInt64 width = 0;
};

// Total length greater than width.
struct GeomCapsule2D {
  static constexpr std::string_view type_tag = "geom.capsule2d";
  Coordinate2D center;
  PositiveInt64 length = 0;
  PositiveInt64 width = 0;
};

struct GeomChamferedRectangle2D {
  static constexpr std::string_view type_tag = "geom.chamfered_rectangle2d";
  Coordinate2D center;
  PositiveInt64 chamfer = 0;
  std::vector<GeomRectangleCorner> corners;  // 1 to 4, none twice
  PositiveInt64 height = 0;
  PositiveInt64 width = 0;
};

// Exactly one of the deltas is non-zero.
struct GeomTrapezoid2D {
  static constexpr std::string_view type_tag = "geom.trapezoid2d";
  Coordinate2D center;
  CoordinateInt64 delta_x = 0;
  CoordinateInt64 delta_y = 0;
  PositiveInt64 height = 0;
  PositiveInt64 width = 0;
};

// Variants in contract order: annulus, disk, rectangle, capsule, roundedRectangle,
// chamferedRectangle, trapezoid, region. Told apart in JSON by the variant's "type".
using GeomArea2D =
    std::variant<GeomAnnulus2D, GeomDisk2D, GeomRectangle2D, GeomCapsule2D, GeomRoundedRectangle2D,
                 GeomChamferedRectangle2D, GeomTrapezoid2D, GeomPlanarRegion>;

// ---- The kernel's geometry value -----------------------------------------------------------

// Every geometry value the kernel validates, in declaration order: affine transform, filled
// area, arc, bounds, circle, ellipse, standalone elliptical arc, infinite line, path, ring,
// swept path.
using GeomValue =
    std::variant<GeomAffine2D, GeomArea2D, GeomArc2D, GeomBounds2D, GeomCircle2D, GeomEllipse2D,
                 GeomEllipticalArc2D, GeomInfLine2D, GeomPath2D, GeomRing2D, GeomSweptPath2D>;

}  // namespace geom
