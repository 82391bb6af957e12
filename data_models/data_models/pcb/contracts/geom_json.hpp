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

TARN_GEOM_FIELDS(Coordinate2D, pcb::json::Field<"x", &Self::x>, pcb::json::Field<"y", &Self::y>)
TARN_GEOM_FIELDS(GeomAffine2D, pcb::json::Field<"a", &Self::a>, pcb::json::Field<"b", &Self::b>,
                 pcb::json::Field<"c", &Self::c>, pcb::json::Field<"d", &Self::d>,
                 pcb::json::Field<"tx", &Self::tx>, pcb::json::Field<"ty", &Self::ty>,
                 pcb::json::LiteralRef<"type", &Self::type_tag>)
TARN_GEOM_FIELDS(GeomArc2D, pcb::json::Field<"center", &Self::center>,
                 pcb::json::Field<"rx", &Self::rx>, pcb::json::Field<"ry", &Self::ry>,
                 pcb::json::Field<"start_angle", &Self::start_angle>,
                 pcb::json::Field<"sweep_angle", &Self::sweep_angle>,
                 pcb::json::LiteralRef<"type", &Self::type_tag>,
                 pcb::json::Field<"x_rot", &Self::x_rot>)
TARN_GEOM_FIELDS(GeomInfLine2D, pcb::json::Field<"anchor", &Self::anchor>,
                 pcb::json::Field<"angle_deg", &Self::angle_deg>,
                 pcb::json::LiteralRef<"type", &Self::type_tag>)
TARN_GEOM_FIELDS(GeomCircle2D, pcb::json::Field<"center", &Self::center>,
                 pcb::json::Field<"radius", &Self::radius>,
                 pcb::json::LiteralRef<"type", &Self::type_tag>)
TARN_GEOM_FIELDS(GeomDisk2D, pcb::json::Field<"center", &Self::center>,
                 pcb::json::Field<"radius", &Self::radius>,
                 pcb::json::LiteralRef<"type", &Self::type_tag>)
TARN_GEOM_FIELDS(GeomAnnulus2D, pcb::json::Field<"center", &Self::center>,
                 pcb::json::Field<"inner_radius", &Self::inner_radius>,
                 pcb::json::Field<"outer_radius", &Self::outer_radius>,
                 pcb::json::LiteralRef<"type", &Self::type_tag>)
TARN_GEOM_FIELDS(GeomRectangle2D, pcb::json::Field<"center", &Self::center>,
                 pcb::json::Field<"height", &Self::height>,
                 pcb::json::LiteralRef<"type", &Self::type_tag>,
                 pcb::json::Field<"width", &Self::width>)
TARN_GEOM_FIELDS(GeomRoundedRectangle2D, pcb::json::Field<"center", &Self::center>,
                 pcb::json::Field<"height", &Self::height>,
                 pcb::json::Field<"radius", &Self::radius>,
                 pcb::json::LiteralRef<"type", &Self::type_tag>,
                 pcb::json::Field<"width", &Self::width>)
TARN_GEOM_FIELDS(GeomCapsule2D, pcb::json::Field<"center", &Self::center>,
                 pcb::json::Field<"length", &Self::length>,
                 pcb::json::LiteralRef<"type", &Self::type_tag>,
                 pcb::json::Field<"width", &Self::width>)
TARN_GEOM_FIELDS(GeomChamferedRectangle2D, pcb::json::Field<"center", &Self::center>,
                 pcb::json::Field<"chamfer", &Self::chamfer>,
                 pcb::json::Field<"corners", &Self::corners>,
                 pcb::json::Field<"height", &Self::height>,
                 pcb::json::LiteralRef<"type", &Self::type_tag>,
                 pcb::json::Field<"width", &Self::width>)
TARN_GEOM_FIELDS(GeomTrapezoid2D, pcb::json::Field<"center", &Self::center>,
                 pcb::json::Field<"delta_x", &Self::delta_x>,
                 pcb::json::Field<"delta_y", &Self::delta_y>,
                 pcb::json::Field<"height", &Self::height>,
                 pcb::json::LiteralRef<"type", &Self::type_tag>,
                 pcb::json::Field<"width", &Self::width>)
TARN_GEOM_FIELDS(GeomPath2D, pcb::json::Field<"points", &Self::points>,
                 pcb::json::Field<"segs", &Self::segs>,
                 pcb::json::LiteralRef<"type", &Self::type_tag>)
TARN_GEOM_FIELDS(GeomRing2D, pcb::json::Field<"points", &Self::points>,
                 pcb::json::Field<"segs", &Self::segs>,
                 pcb::json::LiteralRef<"type", &Self::type_tag>)
TARN_GEOM_FIELDS(GeomPlanarRegion, pcb::json::Field<"holes", &Self::holes>,
                 pcb::json::Field<"outer", &Self::outer>,
                 pcb::json::LiteralRef<"type", &Self::type_tag>)
TARN_GEOM_FIELDS(GeomSweptPath2D, pcb::json::Field<"cap", &Self::cap>,
                 pcb::json::Field<"join", &Self::join>, pcb::json::Field<"path", &Self::path>,
                 pcb::json::LiteralRef<"type", &Self::type_tag>,
                 pcb::json::Field<"width", &Self::width>)

TARN_GEOM_FIELDS(GeomPathSegmentLine, pcb::json::LiteralRef<"kind", &Self::kind_tag>)
TARN_GEOM_FIELDS(GeomPathSegmentCircularArc, pcb::json::Field<"center", &Self::center>,
                 pcb::json::Field<"direction", &Self::direction>,
                 pcb::json::LiteralRef<"kind", &Self::kind_tag>,
                 pcb::json::Field<"major_arc", &Self::major_arc>)
TARN_GEOM_FIELDS(GeomPathSegmentCircularArcByRadius,
                 pcb::json::Field<"direction", &Self::direction>,
                 pcb::json::LiteralRef<"kind", &Self::kind_tag>,
                 pcb::json::Field<"major_arc", &Self::major_arc>,
                 pcb::json::Field<"radius", &Self::radius>)
TARN_GEOM_FIELDS(GeomPathSegmentEllipticalArc, pcb::json::Field<"direction", &Self::direction>,
                 pcb::json::LiteralRef<"kind", &Self::kind_tag>,
                 pcb::json::Field<"major_arc", &Self::major_arc>, pcb::json::Field<"rx", &Self::rx>,
                 pcb::json::Field<"ry", &Self::ry>, pcb::json::Field<"x_rot", &Self::x_rot>)
TARN_GEOM_FIELDS(GeomPathSegmentBezier, pcb::json::Field<"control_points", &Self::control_points>,
                 pcb::json::LiteralRef<"kind", &Self::kind_tag>)

#undef TARN_GEOM_FIELDS

}  // namespace geom
