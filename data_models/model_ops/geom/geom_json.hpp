#pragma once

#include <optional>
#include <string_view>
#include <type_traits>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "data_models/data_models/serialization/fields.hpp"
#include "data_models/data_models/serialization/json_writer.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

// The JSON form of the geometry records: one field table per record, members in ascending byte
// order with the "type" (or "kind") tag at its own place. The entry points are compiled once, in
// geom_json.cpp; every contract that holds geometry calls them.
namespace geom {

// The geometry records are read by their form only: a radius of 0 reads, and the geometry
// validation refuses it where a shape is used. An optional member given null is absent.
constexpr serialization::FamilyPolicy serial_family_policy(auto) {
  return {.check_scalar_bounds = false, .null_optional_is_absent = true};
}

// A point pair: the array [x, y], never an object.
inline bool serial_write_custom(serialization::JsonWriter& w, const KernelPoint& p) {
  return w.raw('[') && w.integer(p.x) && w.raw(',') && w.integer(p.y) && w.raw(']');
}
base::Result<KernelPoint> serial_read_custom(std::type_identity<KernelPoint>,
                                             const base::JsonValue& value);
std::optional<KernelPoint> serial_read_text_custom(std::type_identity<KernelPoint>,
                                                   serialization::TextReader& reader);

SERIAL_RECORD(Coordinate2D, SERIAL_FIELD_AS(x, coordinate_int64),
              SERIAL_FIELD_AS(y, coordinate_int64))
SERIAL_RECORD(GeomBounds2D, SERIAL_FIELD(max), SERIAL_FIELD(min), SERIAL_TAG(type, type_tag))
SERIAL_RECORD(GeomAffine2D, SERIAL_FIELD_AS(a, finite_float64), SERIAL_FIELD_AS(b, finite_float64),
              SERIAL_FIELD_AS(c, finite_float64), SERIAL_FIELD_AS(d, finite_float64),
              SERIAL_FIELD_AS(tx, finite_float64), SERIAL_FIELD_AS(ty, finite_float64),
              SERIAL_TAG(type, type_tag))
SERIAL_RECORD(GeomArc2D, SERIAL_FIELD(center), SERIAL_FIELD_AS(rx, positive_int64),
              SERIAL_FIELD_AS(ry, positive_int64),
              SERIAL_FIELD_AS(start_angle, start_angle_degrees),
              SERIAL_FIELD_AS(sweep_angle, sweep_angle_degrees), SERIAL_TAG(type, type_tag),
              SERIAL_FIELD_AS(x_rot, rotation_degrees))
SERIAL_RECORD(GeomInfLine2D, SERIAL_FIELD(anchor),
              SERIAL_FIELD_AS(angle_deg, infinite_line_angle_degrees), SERIAL_TAG(type, type_tag))
SERIAL_RECORD(GeomCircle2D, SERIAL_FIELD(center), SERIAL_FIELD_AS(radius, positive_int64),
              SERIAL_TAG(type, type_tag))
SERIAL_RECORD(GeomDisk2D, SERIAL_FIELD(center), SERIAL_FIELD_AS(radius, positive_int64),
              SERIAL_TAG(type, type_tag))
SERIAL_RECORD(GeomAnnulus2D, SERIAL_FIELD(center), SERIAL_FIELD_AS(inner_radius, nonnegative_int64),
              SERIAL_FIELD_AS(outer_radius, positive_int64), SERIAL_TAG(type, type_tag))
SERIAL_RECORD(GeomRectangle2D, SERIAL_FIELD(center), SERIAL_FIELD_AS(height, positive_int64),
              SERIAL_TAG(type, type_tag), SERIAL_FIELD_AS(width, positive_int64))
SERIAL_RECORD(GeomRoundedRectangle2D, SERIAL_FIELD(center), SERIAL_FIELD_AS(height, positive_int64),
              SERIAL_FIELD_AS(radius, positive_int64), SERIAL_TAG(type, type_tag),
              SERIAL_FIELD_AS(width, positive_int64))
SERIAL_RECORD(GeomCapsule2D, SERIAL_FIELD(center), SERIAL_FIELD_AS(length, positive_int64),
              SERIAL_TAG(type, type_tag), SERIAL_FIELD_AS(width, positive_int64))
SERIAL_RECORD(GeomChamferedRectangle2D, SERIAL_FIELD(center),
              SERIAL_FIELD_AS(chamfer, positive_int64),
              SERIAL_FIELD_NOTE(corners, .min_items = 1, .max_items = 4, .unique_items = true),
              SERIAL_FIELD_AS(height, positive_int64), SERIAL_TAG(type, type_tag),
              SERIAL_FIELD_AS(width, positive_int64))
SERIAL_RECORD(GeomTrapezoid2D, SERIAL_FIELD(center), SERIAL_FIELD_AS(delta_x, coordinate_int64),
              SERIAL_FIELD_AS(delta_y, coordinate_int64), SERIAL_FIELD_AS(height, positive_int64),
              SERIAL_TAG(type, type_tag), SERIAL_FIELD_AS(width, positive_int64))
SERIAL_RECORD(GeomPath2D, SERIAL_FIELD_NOTE(points, .min_items = 2),
              SERIAL_FIELD_NOTE(segs, .min_items = 1), SERIAL_TAG(type, type_tag))
SERIAL_RECORD(GeomRing2D, SERIAL_FIELD_NOTE(points, .min_items = 2),
              SERIAL_FIELD_NOTE(segs, .min_items = 2), SERIAL_TAG(type, type_tag))
SERIAL_RECORD(GeomPlanarRegion, SERIAL_FIELD_NOTE(holes, .min_items = 1), SERIAL_FIELD(outer),
              SERIAL_TAG(type, type_tag))
SERIAL_RECORD(GeomSweptPath2D, SERIAL_FIELD(cap), SERIAL_FIELD(join), SERIAL_FIELD(path),
              SERIAL_TAG(type, type_tag), SERIAL_FIELD_AS(width, nonnegative_int64))

SERIAL_RECORD(GeomPathSegmentLine, SERIAL_TAG(kind, kind_tag))
SERIAL_RECORD(GeomPathSegmentCircularArc, SERIAL_FIELD(center), SERIAL_FIELD(direction),
              SERIAL_TAG(kind, kind_tag), SERIAL_FIELD(major_arc))
SERIAL_RECORD(GeomPathSegmentCircularArcByRadius, SERIAL_FIELD(direction),
              SERIAL_TAG(kind, kind_tag), SERIAL_FIELD(major_arc),
              SERIAL_FIELD_AS(radius, positive_int64))
SERIAL_RECORD(GeomPathSegmentEllipticalArc, SERIAL_FIELD(direction), SERIAL_TAG(kind, kind_tag),
              SERIAL_FIELD(major_arc), SERIAL_FIELD_AS(rx, positive_int64),
              SERIAL_FIELD_AS(ry, positive_int64), SERIAL_FIELD_AS(x_rot, rotation_degrees))
SERIAL_RECORD(GeomPathSegmentBezier,
              SERIAL_FIELD_NOTE(control_points, .min_items = 1, .max_items = 2),
              SERIAL_TAG(kind, kind_tag))

// The two unions tell their variants apart by the variants' own "type" or "kind".
SERIAL_UNION(GeomArea2D)
SERIAL_UNION(GeomPathSegment2D)

}  // namespace geom

SERIAL_CATALOG_UNION(geom, GeomArea2D, "annulus", "disk", "rectangle", "capsule",
                     "roundedRectangle", "chamferedRectangle", "trapezoid", "region")
SERIAL_CATALOG_UNION(geom, GeomPathSegment2D, "line", "circularArc", "circularArcByRadius",
                     "ellipticalArc", "bezier")
