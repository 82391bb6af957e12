#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>
#include "data_models/model_ops/geom/geom_types.hpp"

#include "cad/kicad_tobble/kicad-tobble-core/pcb/document.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/drill_features.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/polygon_points.hpp"

// The pad form: its own fields, custom pad options and primitives, and its padstack rows.
namespace kicad::pcb_file {

struct TypedPadOptions {
  std::optional<std::string> clearance;
  std::optional<std::string> anchor;
  sexpr::ByteSpan span;
  friend bool operator==(const TypedPadOptions&, const TypedPadOptions&) = default;
};

// The geometry of one custom pad primitive, by its head.
namespace primitive {
struct Line {
  geom::FloatPoint2D start, end;
  friend bool operator==(const Line&, const Line&) = default;
};
struct Arc {
  geom::FloatPoint2D start, mid, end;
  friend bool operator==(const Arc&, const Arc&) = default;
};
struct Circle {
  geom::FloatPoint2D center, end;
  friend bool operator==(const Circle&, const Circle&) = default;
};
struct Rect {
  geom::FloatPoint2D start, end;
  std::optional<double> radius;
  friend bool operator==(const Rect&, const Rect&) = default;
};
struct Polygon {
  std::vector<PolygonElement> elements;
  friend bool operator==(const Polygon&, const Polygon&) = default;
};
struct Curve {
  geom::FloatPoint2D points[4];
  friend bool operator==(const Curve&, const Curve&) = default;
};
struct BBox {
  geom::FloatPoint2D start, end;
  friend bool operator==(const BBox&, const BBox&) = default;
};
struct Vector {
  geom::FloatPoint2D start, end;
  friend bool operator==(const Vector&, const Vector&) = default;
};
struct Unsupported {
  friend bool operator==(const Unsupported&, const Unsupported&) = default;
};
}  // namespace primitive

using KicadPadPrimitiveGeometry =
    std::variant<primitive::Line, primitive::Arc, primitive::Circle, primitive::Rect,
                 primitive::Polygon, primitive::Curve, primitive::BBox, primitive::Vector,
                 primitive::Unsupported>;

struct PadPrimitiveGeometryRecord {
  std::vector<geom::FloatPoint2D> points;  // the xy points of "pts", arcs left out
  KicadPadPrimitiveGeometry geometry;
  friend bool operator==(const PadPrimitiveGeometryRecord&,
                         const PadPrimitiveGeometryRecord&) = default;
};

struct TypedPadPrimitive {
  std::string head;
  PadPrimitiveGeometryRecord geometry;
  std::optional<double> width;
  std::optional<std::string> fill;
  sexpr::ByteSpan span;
  friend bool operator==(const TypedPadPrimitive&, const TypedPadPrimitive&) = default;
};

struct TypedPadstackRow {
  std::string layer;
  std::optional<std::string> shape;
  std::optional<geom::FloatPoint2D> size;
  std::optional<geom::FloatPoint2D> offset;
  std::optional<geom::FloatPoint2D> rect_delta;
  std::optional<double> roundrect_rratio;
  std::optional<double> chamfer_ratio;
  std::vector<std::string> chamfer;
  std::optional<double> clearance;
  std::optional<double> thermal_bridge_width;
  std::optional<double> thermal_bridge_angle;
  std::optional<double> thermal_gap;
  std::optional<std::int64_t> zone_connect;
  std::optional<TypedPadOptions> options;
  std::vector<TypedPadPrimitive> primitives;
  sexpr::ByteSpan span;
  friend bool operator==(const TypedPadstackRow&, const TypedPadstackRow&) = default;
};

struct TypedPadPadstack {
  std::optional<std::string> mode;
  std::vector<TypedPadstackRow> rows;
  sexpr::ByteSpan span;
  friend bool operator==(const TypedPadPadstack&, const TypedPadPadstack&) = default;
};

struct CustomPadParts {
  std::optional<TypedPadOptions> options;
  std::vector<TypedPadPrimitive> primitives;
  std::optional<TypedPadPadstack> padstack;
  friend bool operator==(const CustomPadParts&, const CustomPadParts&) = default;
};

// Running counters shared by all primitives of one pad, its padstack rows included.
struct PrimitiveBudget {
  std::uint64_t points = 0;
  std::uint64_t primitives = 0;
};

enum class PadPlating : std::uint8_t { Plated, NonPlated, NoDrill };

struct PadPlacement {
  double x = 0;
  double y = 0;
  double angle = 0;
  friend bool operator==(const PadPlacement&, const PadPlacement&) = default;
};

struct TypedPad {
  std::string number;
  std::string kind;
  std::string shape;
  PadPlacement at;
  geom::FloatPoint2D size;
  std::optional<geom::FloatPoint2D> rect_delta;
  std::optional<TypedDrill> drill;
  PadPlating plating = PadPlating::NoDrill;
  CustomPadParts custom;
  bool has_layers = false;
  std::vector<std::string> layers;
  PcbNetRef net;
  std::optional<std::string> uuid;
  std::optional<std::string> pinfunction;
  std::optional<std::string> pintype;
  std::optional<double> die_length;
  std::optional<double> roundrect_rratio;
  std::optional<double> chamfer_ratio;
  std::vector<std::string> chamfer;
  std::optional<double> solder_mask_margin;
  std::optional<double> solder_paste_margin;
  std::optional<double> solder_paste_margin_ratio;
  std::optional<double> clearance;
  std::optional<double> thermal_bridge_width;
  std::optional<double> thermal_bridge_angle;
  std::optional<double> thermal_gap;
  std::optional<std::int64_t> zone_connect;
  TypedTriState remove_unused_layers;
  TypedTriState keep_end_layers;
  std::optional<TypedTeardrops> teardrops;
  std::optional<TypedSecondaryDrill> backdrill;
  std::optional<TypedSecondaryDrill> tertiary_drill;
  std::optional<TypedPostMachining> front_post_machining;
  std::optional<TypedPostMachining> back_post_machining;
  std::optional<TypedZoneLayerConnections> zone_layer_connections;
  std::uint64_t footprint_index = 0;
  sexpr::ByteSpan span;
  friend bool operator==(const TypedPad&, const TypedPad&) = default;
};

using KicadPcbPad = TypedPad;
using KicadPadOptions = TypedPadOptions;
using KicadPadPadstack = TypedPadPadstack;
using KicadPadstackRow = TypedPadstackRow;

Read<TypedPad> read_pcb_pad_form(std::string_view source, const PcbFootprintChildEntry& pad,
                                 const PcbReadLimits& limits);
// The reader without the one-pass decoder of plain_items.hpp in front of it: the fallback
// for text the decoder leaves alone, and the reference it is tested against.
Read<TypedPad> read_pcb_pad_form_exact(std::string_view source, const PcbFootprintChildEntry& pad,
                                       const PcbReadLimits& limits);
// Reads with the document's source and limits, then completes the net from its net table.
Read<TypedPad> read_pcb_pad_form_with_net(const TypedPcbDocument& document,
                                          const PcbFootprintChildEntry& pad);
// The first "clearance" child's first atom as text, parsed leniently: unparsable is absent.
Read<std::optional<double>> read_pad_clearance(std::string_view source, const Forms& children);

Read<CustomPadParts> read_custom_pad_parts(std::string_view source, const Forms& pad_children,
                                           const PcbReadLimits& limits);
Read<std::optional<TypedPadOptions>> read_pad_options_form(std::string_view source,
                                                           const Forms& children,
                                                           const PcbReadLimits& limits);
Read<std::vector<TypedPadPrimitive>> read_pad_primitives_form(std::string_view source,
                                                              const Forms& children,
                                                              const PcbReadLimits& limits,
                                                              PrimitiveBudget& budget);
Read<TypedPadPrimitive> read_pad_primitive_graphic(std::string_view source,
                                                   const ProjectedForm& primitive,
                                                   const PcbReadLimits& limits,
                                                   PrimitiveBudget& budget);
// Shape and points of one primitive; incomplete or unknown shapes are Unsupported, only bad
// numbers and an exhausted point budget are errors.
Read<PadPrimitiveGeometryRecord> read_pad_primitive_geometry(std::string_view source,
                                                             const ProjectedForm& primitive,
                                                             const Forms& children,
                                                             const PcbReadLimits& limits,
                                                             std::uint64_t& point_count);
Read<std::optional<TypedPadPadstack>> read_pad_padstack_form(std::string_view source,
                                                             const Forms& pad_children,
                                                             const PcbReadLimits& limits,
                                                             PrimitiveBudget& budget);

}  // namespace kicad::pcb_file
