#pragma once

#include <array>
#include <string_view>
#include <type_traits>

#include "data_models/data_models/pcb/contracts/json_writer.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

// The JSON form of the geometry records, declared from outside the kernel that owns them: one
// field table per record, members in ascending byte order with the "type" (or "kind") tag at its
// own place, and the texts of the geometry enumerations.

template <>
struct pcb::json::EnumTexts<geom::GeomDirection2D> {
  static constexpr std::array<std::string_view, 2> texts{"cw", "ccw"};
};
template <>
struct pcb::json::EnumTexts<geom::GeomRectangleCorner> {
  static constexpr std::array<std::string_view, 4> texts{"upper_left", "upper_right", "lower_right",
                                                         "lower_left"};
};
template <>
struct pcb::json::EnumTexts<geom::GeomSweptPathCap> {
  static constexpr std::array<std::string_view, 3> texts{"round", "butt", "square"};
};
template <>
struct pcb::json::EnumTexts<geom::GeomSweptPathJoin> {
  static constexpr std::array<std::string_view, 3> texts{"round", "miter", "bevel"};
};

namespace geom {

// A point pair: the array [x, y].
template <class W>
bool write_json_custom(W& w, const KernelPoint& p) {
  return w.raw('[') && w.integer(p.x) && w.raw(',') && w.integer(p.y) && w.raw(']');
}

#define TARN_GEOM_FIELDS(Type, ...)                      \
  constexpr auto json_fields(std::type_identity<Type>) { \
    using Self [[maybe_unused]] = Type;                  \
    return pcb::json::FieldList<__VA_ARGS__>{};          \
  }
// A member holding a contract scalar that its C++ alias does not name, and a list with bounds.
#define TARN_GEOM_AS(name, as)         \
  pcb::json::Field<#name, &Self::name, \
                   pcb::json::CatalogNote{.scalar = pcb::json::CatalogScalar::as}>
#define TARN_GEOM_LIST(name, ...) \
  pcb::json::Field<#name, &Self::name, pcb::json::CatalogNote{__VA_ARGS__}>

TARN_GEOM_FIELDS(Coordinate2D, TARN_GEOM_AS(x, coordinate_int64), TARN_GEOM_AS(y, coordinate_int64))
TARN_GEOM_FIELDS(GeomAffine2D, TARN_GEOM_AS(a, finite_float64), TARN_GEOM_AS(b, finite_float64),
                 TARN_GEOM_AS(c, finite_float64), TARN_GEOM_AS(d, finite_float64),
                 TARN_GEOM_AS(tx, finite_float64), TARN_GEOM_AS(ty, finite_float64),
                 pcb::json::LiteralRef<"type", &Self::type_tag>)
TARN_GEOM_FIELDS(GeomArc2D, pcb::json::Field<"center", &Self::center>,
                 TARN_GEOM_AS(rx, positive_int64), TARN_GEOM_AS(ry, positive_int64),
                 TARN_GEOM_AS(start_angle, start_angle_degrees),
                 TARN_GEOM_AS(sweep_angle, sweep_angle_degrees),
                 pcb::json::LiteralRef<"type", &Self::type_tag>,
                 TARN_GEOM_AS(x_rot, rotation_degrees))
TARN_GEOM_FIELDS(GeomInfLine2D, pcb::json::Field<"anchor", &Self::anchor>,
                 TARN_GEOM_AS(angle_deg, infinite_line_angle_degrees),
                 pcb::json::LiteralRef<"type", &Self::type_tag>)
TARN_GEOM_FIELDS(GeomCircle2D, pcb::json::Field<"center", &Self::center>,
                 TARN_GEOM_AS(radius, positive_int64),
                 pcb::json::LiteralRef<"type", &Self::type_tag>)
TARN_GEOM_FIELDS(GeomDisk2D, pcb::json::Field<"center", &Self::center>,
                 TARN_GEOM_AS(radius, positive_int64),
                 pcb::json::LiteralRef<"type", &Self::type_tag>)
TARN_GEOM_FIELDS(GeomAnnulus2D, pcb::json::Field<"center", &Self::center>,
                 TARN_GEOM_AS(inner_radius, nonnegative_int64),
                 TARN_GEOM_AS(outer_radius, positive_int64),
                 pcb::json::LiteralRef<"type", &Self::type_tag>)
TARN_GEOM_FIELDS(GeomRectangle2D, pcb::json::Field<"center", &Self::center>,
                 TARN_GEOM_AS(height, positive_int64),
                 pcb::json::LiteralRef<"type", &Self::type_tag>,
                 TARN_GEOM_AS(width, positive_int64))
TARN_GEOM_FIELDS(GeomRoundedRectangle2D, pcb::json::Field<"center", &Self::center>,
                 TARN_GEOM_AS(height, positive_int64), TARN_GEOM_AS(radius, positive_int64),
                 pcb::json::LiteralRef<"type", &Self::type_tag>,
                 TARN_GEOM_AS(width, positive_int64))
TARN_GEOM_FIELDS(GeomCapsule2D, pcb::json::Field<"center", &Self::center>,
                 TARN_GEOM_AS(length, positive_int64),
                 pcb::json::LiteralRef<"type", &Self::type_tag>,
                 TARN_GEOM_AS(width, positive_int64))
TARN_GEOM_FIELDS(GeomChamferedRectangle2D, pcb::json::Field<"center", &Self::center>,
                 TARN_GEOM_AS(chamfer, positive_int64),
                 TARN_GEOM_LIST(corners, .min_items = 1, .max_items = 4, .unique_items = true),
                 TARN_GEOM_AS(height, positive_int64),
                 pcb::json::LiteralRef<"type", &Self::type_tag>,
                 TARN_GEOM_AS(width, positive_int64))
TARN_GEOM_FIELDS(GeomTrapezoid2D, pcb::json::Field<"center", &Self::center>,
                 TARN_GEOM_AS(delta_x, coordinate_int64), TARN_GEOM_AS(delta_y, coordinate_int64),
                 TARN_GEOM_AS(height, positive_int64),
                 pcb::json::LiteralRef<"type", &Self::type_tag>,
                 TARN_GEOM_AS(width, positive_int64))
TARN_GEOM_FIELDS(GeomPath2D, TARN_GEOM_LIST(points, .min_items = 2),
                 TARN_GEOM_LIST(segs, .min_items = 1),
                 pcb::json::LiteralRef<"type", &Self::type_tag>)
TARN_GEOM_FIELDS(GeomRing2D, TARN_GEOM_LIST(points, .min_items = 2),
                 TARN_GEOM_LIST(segs, .min_items = 2),
                 pcb::json::LiteralRef<"type", &Self::type_tag>)
TARN_GEOM_FIELDS(GeomPlanarRegion, TARN_GEOM_LIST(holes, .min_items = 1),
                 pcb::json::Field<"outer", &Self::outer>,
                 pcb::json::LiteralRef<"type", &Self::type_tag>)
TARN_GEOM_FIELDS(GeomSweptPath2D, pcb::json::Field<"cap", &Self::cap>,
                 pcb::json::Field<"join", &Self::join>, pcb::json::Field<"path", &Self::path>,
                 pcb::json::LiteralRef<"type", &Self::type_tag>,
                 TARN_GEOM_AS(width, nonnegative_int64))

TARN_GEOM_FIELDS(GeomPathSegmentLine, pcb::json::LiteralRef<"kind", &Self::kind_tag>)
TARN_GEOM_FIELDS(GeomPathSegmentCircularArc, pcb::json::Field<"center", &Self::center>,
                 pcb::json::Field<"direction", &Self::direction>,
                 pcb::json::LiteralRef<"kind", &Self::kind_tag>,
                 pcb::json::Field<"major_arc", &Self::major_arc>)
TARN_GEOM_FIELDS(GeomPathSegmentCircularArcByRadius,
                 pcb::json::Field<"direction", &Self::direction>,
                 pcb::json::LiteralRef<"kind", &Self::kind_tag>,
                 pcb::json::Field<"major_arc", &Self::major_arc>,
                 TARN_GEOM_AS(radius, positive_int64))
TARN_GEOM_FIELDS(GeomPathSegmentEllipticalArc, pcb::json::Field<"direction", &Self::direction>,
                 pcb::json::LiteralRef<"kind", &Self::kind_tag>,
                 pcb::json::Field<"major_arc", &Self::major_arc>, TARN_GEOM_AS(rx, positive_int64),
                 TARN_GEOM_AS(ry, positive_int64), TARN_GEOM_AS(x_rot, rotation_degrees))
TARN_GEOM_FIELDS(GeomPathSegmentBezier,
                 TARN_GEOM_LIST(control_points, .min_items = 1, .max_items = 2),
                 pcb::json::LiteralRef<"kind", &Self::kind_tag>)

#undef TARN_GEOM_LIST
#undef TARN_GEOM_AS
#undef TARN_GEOM_FIELDS

}  // namespace geom

TARN_CATALOG_UNION(geom, GeomArea2D, "annulus", "disk", "rectangle", "capsule", "roundedRectangle",
                   "chamferedRectangle", "trapezoid", "region")
TARN_CATALOG_UNION(geom, GeomPathSegment2D, "line", "circularArc", "circularArcByRadius",
                   "ellipticalArc", "bezier")
