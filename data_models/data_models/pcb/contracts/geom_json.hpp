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
    using Self = Type;                                   \
    using pcb::json::field;                              \
    using pcb::json::literal;                            \
    return std::tuple{__VA_ARGS__};                      \
  }

TARN_GEOM_FIELDS(Coordinate2D, field("x", &Self::x), field("y", &Self::y))
TARN_GEOM_FIELDS(GeomAffine2D, field("a", &Self::a), field("b", &Self::b), field("c", &Self::c),
                 field("d", &Self::d), field("tx", &Self::tx), field("ty", &Self::ty),
                 literal("type", Self::type_tag))
TARN_GEOM_FIELDS(GeomArc2D, field("center", &Self::center), field("rx", &Self::rx),
                 field("ry", &Self::ry), field("start_angle", &Self::start_angle),
                 field("sweep_angle", &Self::sweep_angle), literal("type", Self::type_tag),
                 field("x_rot", &Self::x_rot))
TARN_GEOM_FIELDS(GeomInfLine2D, field("anchor", &Self::anchor),
                 field("angle_deg", &Self::angle_deg), literal("type", Self::type_tag))
TARN_GEOM_FIELDS(GeomCircle2D, field("center", &Self::center), field("radius", &Self::radius),
                 literal("type", Self::type_tag))
TARN_GEOM_FIELDS(GeomDisk2D, field("center", &Self::center), field("radius", &Self::radius),
                 literal("type", Self::type_tag))
TARN_GEOM_FIELDS(GeomAnnulus2D, field("center", &Self::center),
                 field("inner_radius", &Self::inner_radius),
                 field("outer_radius", &Self::outer_radius), literal("type", Self::type_tag))
TARN_GEOM_FIELDS(GeomRectangle2D, field("center", &Self::center), field("height", &Self::height),
                 literal("type", Self::type_tag), field("width", &Self::width))
TARN_GEOM_FIELDS(GeomRoundedRectangle2D, field("center", &Self::center),
                 field("height", &Self::height), field("radius", &Self::radius),
                 literal("type", Self::type_tag), field("width", &Self::width))
TARN_GEOM_FIELDS(GeomCapsule2D, field("center", &Self::center), field("length", &Self::length),
                 literal("type", Self::type_tag), field("width", &Self::width))
TARN_GEOM_FIELDS(GeomChamferedRectangle2D, field("center", &Self::center),
                 field("chamfer", &Self::chamfer), field("corners", &Self::corners),
                 field("height", &Self::height), literal("type", Self::type_tag),
                 field("width", &Self::width))
TARN_GEOM_FIELDS(GeomTrapezoid2D, field("center", &Self::center), field("delta_x", &Self::delta_x),
                 field("delta_y", &Self::delta_y), field("height", &Self::height),
                 literal("type", Self::type_tag), field("width", &Self::width))
TARN_GEOM_FIELDS(GeomPath2D, field("points", &Self::points), field("segs", &Self::segs),
                 literal("type", Self::type_tag))
TARN_GEOM_FIELDS(GeomRing2D, field("points", &Self::points), field("segs", &Self::segs),
                 literal("type", Self::type_tag))
TARN_GEOM_FIELDS(GeomPlanarRegion, field("holes", &Self::holes), field("outer", &Self::outer),
                 literal("type", Self::type_tag))
TARN_GEOM_FIELDS(GeomSweptPath2D, field("cap", &Self::cap), field("join", &Self::join),
                 field("path", &Self::path), literal("type", Self::type_tag),
                 field("width", &Self::width))

TARN_GEOM_FIELDS(GeomPathSegmentLine, literal("kind", Self::kind_tag))
TARN_GEOM_FIELDS(GeomPathSegmentCircularArc, field("center", &Self::center),
                 field("direction", &Self::direction), literal("kind", Self::kind_tag),
                 field("major_arc", &Self::major_arc))
TARN_GEOM_FIELDS(GeomPathSegmentCircularArcByRadius, field("direction", &Self::direction),
                 literal("kind", Self::kind_tag), field("major_arc", &Self::major_arc),
                 field("radius", &Self::radius))
TARN_GEOM_FIELDS(GeomPathSegmentEllipticalArc, field("direction", &Self::direction),
                 literal("kind", Self::kind_tag), field("major_arc", &Self::major_arc),
                 field("rx", &Self::rx), field("ry", &Self::ry), field("x_rot", &Self::x_rot))
TARN_GEOM_FIELDS(GeomPathSegmentBezier, field("control_points", &Self::control_points),
                 literal("kind", Self::kind_tag))

#undef TARN_GEOM_FIELDS

}  // namespace geom
