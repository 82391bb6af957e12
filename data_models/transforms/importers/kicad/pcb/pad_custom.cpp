#include "data_models/transforms/importers/kicad/pcb/pad_custom.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

#include <cmath>
#include <string>
#include <utility>

#include "data_models/model_ops/geom/planar_composition/planar_composition.hpp"
#include "data_models/model_ops/geom/ring_topology/ring_topology.hpp"
#include "data_models/transforms/importers/kicad/pcb/units.hpp"
#include "data_models/transforms/importers/pcb_support/import_support.hpp"

namespace kicad_import {

ImportStatus kicad_points_to_nm(std::span<const geom::FloatPoint2D> points,
                                std::vector<geom::KernelPoint>& out) {
  out.reserve(out.size() + points.size());
  for (const geom::FloatPoint2D& point : points) {
    auto converted = mm_point_to_nm(point);
    if (!converted) return std::unexpected(std::move(converted).error());
    out.push_back(*converted);
  }
  return {};
}

ImportResult<std::vector<geom::KernelPoint>> collect_kicad_points_nm(
    std::span<const geom::FloatPoint2D> points) {
  std::vector<geom::KernelPoint> out;
  TARN_TRY_STATUS(kicad_points_to_nm(points, out));
  return out;
}

}  // namespace kicad_import

namespace kicad_import::pad_custom {

namespace {

using geom::KernelPoint;

KicadImportError unsupported(std::string text) {
  return KicadImportError::unsupported_mapping(std::move(text));
}

geom::GeomRing2D line_ring(std::vector<KernelPoint> points) {
  return pcb::geom_ring::straight_ring_from_points(std::move(points));
}

ImportResult<geom::GeomRing2D> anchor_ring(const kicad::pcb_file::TypedPad& pad) {
  const std::optional<std::string>& anchor =
      pad.custom.options ? pad.custom.options->anchor : std::nullopt;
  const std::string shape = anchor.value_or("circle");
  if (shape == "circle") {
    auto sx = mm_to_nm(pad.size.x);
    if (!sx) return std::unexpected(std::move(sx).error());
    auto sy = mm_to_nm(pad.size.y);
    if (!sy) return std::unexpected(std::move(sy).error());
    if (*sx != *sy)
      return std::unexpected(unsupported("custom circular anchor with unequal dimensions"));
    auto r = mm_to_positive_nm(pad.size.x * 0.5, "custom anchor radius");
    if (!r) return std::unexpected(std::move(r).error());
    geom::GeomRing2D ring;
    ring.points = {{*r, 0}, {0, *r}, {-*r, 0}, {0, -*r}};
    ring.segs.assign(
        4, geom::GeomPathSegmentCircularArc{.center = {0, 0},
                                            .direction = geom::GeomDirection2D::counterClockwise,
                                            .major_arc = false});
    return ring;
  }
  if (shape == "rect") {
    auto hw = mm_to_positive_nm(pad.size.x * 0.5, "custom anchor half width");
    if (!hw) return std::unexpected(std::move(hw).error());
    auto hh = mm_to_positive_nm(pad.size.y * 0.5, "custom anchor half height");
    if (!hh) return std::unexpected(std::move(hh).error());
    return line_ring({{-*hw, -*hh}, {*hw, -*hh}, {*hw, *hh}, {-*hw, *hh}});
  }
  return std::unexpected(unsupported("unsupported custom pad anchor " + debug_optional(anchor)));
}

struct PrimitiveShapes {
  std::vector<geom::GeomRing2D> rings;
  std::vector<geom::GeomSweptPath2D> strokes;
};

ImportStatus add_primitive(const kicad::pcb_file::TypedPadPrimitive& primitive,
                           PrimitiveShapes& shapes) {
  if (primitive.head != "gr_poly") {
    return std::unexpected(unsupported("custom-pad primitive " + debug_quoted(primitive.head) +
                                       " has no public typed geometry"));
  }
  const auto* polygon =
      std::get_if<kicad::pcb_file::primitive::Polygon>(&primitive.geometry.geometry);
  if (!polygon) {
    return std::unexpected(unsupported("custom polygon has incomplete typed source geometry"));
  }
  std::vector<geom::FloatPoint2D> plain;
  plain.reserve(polygon->elements.size());
  for (const kicad::pcb_file::PolygonElement& element : polygon->elements) {
    const auto* point = std::get_if<geom::FloatPoint2D>(&element);
    if (!point) {
      return std::unexpected(unsupported(
          "custom polygon arc mapping is not implemented; refusing chord-only geometry"));
    }
    plain.push_back(*point);
  }
  auto converted = collect_kicad_points_nm(plain);
  if (!converted) return std::unexpected(std::move(converted).error());
  std::vector<KernelPoint> points;
  points.reserve(converted->size());
  for (const KernelPoint& p : *converted) {
    if (points.empty() || points.back() != p) points.push_back(p);
  }
  if (points.size() > 1 && points.front() == points.back()) points.pop_back();
  if (auto simple = geom::ring_topology::validate_simple_polygon(points); !simple) {
    return std::unexpected(
        unsupported("custom pad requires simple polygon primitives: " + simple.error()));
  }
  if (!primitive.fill) {
    return std::unexpected(
        unsupported("custom polygon fill is missing or ambiguous in the public source API"));
  }
  bool filled = false;
  if (*primitive.fill == "yes" || *primitive.fill == "solid") {
    filled = true;
  } else if (*primitive.fill != "no") {
    return std::unexpected(unsupported("custom polygon fill " + debug_quoted(*primitive.fill)));
  }
  if (!primitive.width) {
    return std::unexpected(unsupported(
        "custom polygon stroke width is missing or unexposed in the public source API"));
  }
  const double width = *primitive.width;
  if (!std::isfinite(width) || width < 0) {
    return std::unexpected(
        KicadImportError::invalid_input("custom polygon width must be finite and nonnegative"));
  }
  if (width > 0) {
    auto stroke_width = mm_to_positive_nm(width, "custom polygon stroke width");
    if (!stroke_width) return std::unexpected(std::move(stroke_width).error());
    geom::GeomSweptPath2D stroke{.cap = geom::GeomSweptPathCap::round,
                                 .join = geom::GeomSweptPathJoin::round,
                                 .path = {},
                                 .width = *stroke_width};
    stroke.path.points = points;
    stroke.path.points.push_back(points.front());
    stroke.path.segs.assign(points.size(), geom::GeomPathSegmentLine{});
    shapes.strokes.push_back(std::move(stroke));
  } else if (!filled) {
    return std::unexpected(unsupported("custom polygon has neither fill nor positive stroke"));
  }
  if (filled) shapes.rings.push_back(line_ring(std::move(points)));
  return {};
}

}  // namespace

ImportResult<geom::GeomArea2D> import_custom_pad_primitives(const kicad::pcb_file::TypedPad& pad) {
  auto anchor = anchor_ring(pad);
  if (!anchor) return std::unexpected(std::move(anchor).error());
  PrimitiveShapes shapes;
  shapes.rings.push_back(std::move(*anchor));
  for (const kicad::pcb_file::TypedPadPrimitive& primitive : pad.custom.primitives) {
    TARN_TRY_STATUS(add_primitive(primitive, shapes));
  }
  auto regions = geom::planar_composition::compose_union(shapes.rings, shapes.strokes, 1);
  if (!regions) {
    return std::unexpected(
        KicadImportError::invalid_input("custom pad composition: " + regions.error()));
  }
  if (regions->size() != 1) {
    return std::unexpected(unsupported("custom pad composition yields " +
                                       std::to_string(regions->size()) +
                                       " connected regions; one padstack land area is required"));
  }
  return geom::GeomArea2D(std::move(regions->front()));
}

}  // namespace kicad_import::pad_custom
