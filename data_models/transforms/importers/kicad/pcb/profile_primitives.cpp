#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include "data_models/model_ops/geom/geom_types.hpp"

#include "cad/kicad_tobble/kicad-tobble-core/point_conversion.hpp"
#include "data_models/model_ops/geom/affine.hpp"
#include "data_models/transforms/importers/kicad/pcb/graphic_polygon.hpp"
#include "data_models/transforms/importers/kicad/pcb/graphics.hpp"
#include "data_models/transforms/importers/kicad/pcb/profile.hpp"
#include "data_models/transforms/importers/kicad/pcb/three_point_arc.hpp"
#include "data_models/transforms/importers/kicad/pcb/units.hpp"

// One Edge.Cuts item into one nanometre path, and the placement of footprint items.
namespace kicad_import::profile {

namespace {

using kicad::pcb_file::GraphicKind;
using kicad::pcb_file::KicadPcbGraphic;

KicadImportError missing_point() {
  return KicadImportError::invalid_input("Edge.Cuts primitive is missing a required point");
}

// A radius other than exactly zero (NaN included) makes a rounded rectangle.
bool rounded(const std::optional<double>& radius) { return radius && !(*radius == 0); }

// A rectangle with rounded corners as polygon items (millimetres, Y down): four edges and four
// quarter arcs, each arc by its start, mid and end point. Nothing when the radius is not positive
// or does not fit the rectangle.
std::optional<std::vector<kicad::pcb_file::PolygonElement>> rounded_rectangle_items(
    const geom::FloatPoint2D& a, const geom::FloatPoint2D& b, double r) {
  const double x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
  const double y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
  if (!(r > 0) || !std::isfinite(r) || !(2 * r <= x1 - x0) || !(2 * r <= y1 - y0)) {
    return std::nullopt;
  }
  const double d = r - r * std::numbers::sqrt2 / 2;  // from a corner to its arc's mid point
  using kicad::pcb_file::PolygonArc;
  return std::vector<kicad::pcb_file::PolygonElement>{
      geom::FloatPoint2D{x0 + r, y0},
      PolygonArc{{x1 - r, y0}, {x1 - d, y0 + d}, {x1, y0 + r}},
      PolygonArc{{x1, y1 - r}, {x1 - d, y1 - d}, {x1 - r, y1}},
      PolygonArc{{x0 + r, y1}, {x0 + d, y1 - d}, {x0, y1 - r}},
      PolygonArc{{x0, y0 + r}, {x0 + d, y0 + d}, {x0 + r, y0}},
  };
}

ImportResult<geom::KernelPoint> required(const std::optional<geom::FloatPoint2D>& point) {
  if (!point) return std::unexpected(missing_point());
  return mm_point_to_nm(*point);
}

geom::GeomPath2D line_path(std::vector<geom::KernelPoint> points) {
  geom::GeomPath2D path{.points = std::move(points), .segs = {}};
  path.segs.assign(path.points.size() - 1, geom::GeomPathSegmentLine{});
  return path;
}

ImportResult<geom::GeomPath2D> circle_path(const KicadPcbGraphic& graphic) {
  if (!graphic.center || !graphic.end) return std::unexpected(missing_point());
  const std::optional<std::int64_t> rounded_radius = kicad::scaled_to_import_nm(
      std::hypot(graphic.end->x - graphic.center->x, graphic.end->y - graphic.center->y) *
      1'000'000.0);
  if (!rounded_radius) {
    return std::unexpected(KicadImportError::invalid_input(std::string(kCoordinateRange)));
  }
  const std::int64_t radius = *rounded_radius;
  if (radius < 1) {
    return std::unexpected(
        KicadImportError::invalid_input("Edge.Cuts circle radius must be positive"));
  }
  auto center = mm_point_to_nm(*graphic.center);
  if (!center) return std::unexpected(std::move(center).error());
  const geom::KernelPoint c = *center;
  std::int64_t right = 0, left = 0, up = 0, down = 0;
  if (__builtin_add_overflow(c.x, radius, &right) || __builtin_add_overflow(c.y, radius, &up) ||
      __builtin_sub_overflow(c.x, radius, &left) || __builtin_sub_overflow(c.y, radius, &down)) {
    return std::unexpected(KicadImportError::invalid_input("circle coordinate overflow"));
  }
  const geom::GeomPathSegmentCircularArc quarter{
      .center = c, .direction = geom::GeomDirection2D::counterClockwise, .major_arc = false};
  return geom::GeomPath2D{
      .points = {{right, c.y}, {c.x, up}, {left, c.y}, {c.x, down}, {right, c.y}},
      .segs = {quarter, quarter, quarter, quarter}};
}

ImportResult<geom::GeomPath2D> curve_path(const KicadPcbGraphic& graphic) {
  if (graphic.points.size() != 4) {
    return std::unexpected(
        KicadImportError::invalid_input("Edge.Cuts curve requires exactly four ordered points"));
  }
  geom::KernelPoint converted[4];
  for (const std::size_t i : {0u, 3u, 1u, 2u}) {
    auto point = mm_point_to_nm(graphic.points[i]);
    if (!point) return std::unexpected(std::move(point).error());
    converted[i] = *point;
  }
  return geom::GeomPath2D{
      .points = {converted[0], converted[3]},
      .segs = {geom::GeomPathSegmentBezier{.control_points = {converted[1], converted[2]}}}};
}

KicadImportError placement_error(const std::string& text) {
  return KicadImportError::invalid_input("footprint Edge.Cuts placement: " + text);
}

}  // namespace

ImportResult<geom::GeomPath2D> read_edge_cuts_primitives(KicadPcbGraphic graphic) {
  switch (graphic.kind) {
    case GraphicKind::Line: {
      auto start = required(graphic.start);
      if (!start) return std::unexpected(std::move(start).error());
      auto end = required(graphic.end);
      if (!end) return std::unexpected(std::move(end).error());
      return line_path({*start, *end});
    }
    case GraphicKind::Rect: {
      if (rounded(graphic.radius)) {
        // Lines and exact quarter arcs carry a rounded outline; a radius that cannot round the
        // rectangle stays refused.
        const auto items =
            graphic.start && graphic.end
                ? rounded_rectangle_items(*graphic.start, *graphic.end, *graphic.radius)
                : std::nullopt;
        if (!items) {
          return std::unexpected(KicadImportError::unsupported_mapping(
              "rounded Edge.Cuts rectangles require canonical rounded-profile support"));
        }
        auto polygon = graphic_polygon::polygon_from_source_points(*items, false);
        if (!polygon) return std::unexpected(std::move(polygon).error());
        return std::move(polygon->second);
      }
      auto a = required(graphic.start);
      if (!a) return std::unexpected(std::move(a).error());
      auto b = required(graphic.end);
      if (!b) return std::unexpected(std::move(b).error());
      std::vector<geom::KernelPoint> corners = {
          {a->x, a->y}, {b->x, a->y}, {b->x, b->y}, {a->x, b->y}};
      if (corners.back() != corners.front()) corners.push_back(corners.front());
      return line_path(std::move(corners));
    }
    case GraphicKind::Arc:
      if (!graphic.start || !graphic.mid || !graphic.end) return std::unexpected(missing_point());
      return graphic_arc_path_from_three_points(*graphic.start, *graphic.mid, *graphic.end);
    case GraphicKind::Circle:
      return circle_path(graphic);
    case GraphicKind::Poly: {
      auto polygon = graphic_polygon::polygon_from_source_points(graphic.elements, false);
      if (!polygon) return std::unexpected(std::move(polygon).error());
      return std::move(polygon->second);
    }
    case GraphicKind::Curve:
      return curve_path(graphic);
    default:
      break;
  }
  return std::unexpected(KicadImportError::unsupported_mapping(
      "Edge.Cuts primitive " + std::string(graphics::kind_name(graphic.kind)) +
      " is outside this profile extraction"));
}

ImportResult<KicadPcbGraphic> footprint_edge_cuts_transform(
    KicadPcbGraphic graphic, const kicad::pcb_file::FootprintSheetAttrs& placement) {
  switch (graphic.kind) {
    case GraphicKind::Line:
    case GraphicKind::Rect:
    case GraphicKind::Arc:
    case GraphicKind::Circle:
    case GraphicKind::Poly:
    case GraphicKind::Curve:
      break;
    default:
      return std::unexpected(KicadImportError::unsupported_mapping(
          "footprint Edge.Cuts primitive " + std::string(graphics::kind_name(graphic.kind))));
  }
  if (!std::isfinite(placement.x) || !std::isfinite(placement.y)) {
    return std::unexpected(placement_error("translation is not finite"));
  }
  if (!std::isfinite(placement.angle)) {
    return std::unexpected(placement_error("rotation angle is not finite"));
  }
  const double theta = placement.angle * -0.017453292519943295;
  const geom::GeomAffine2D rotation{.a = std::cos(theta),
                                    .b = std::sin(theta),
                                    .c = -std::sin(theta),
                                    .d = std::cos(theta),
                                    .tx = 0,
                                    .ty = 0};
  const geom::GeomAffine2D translation{
      .a = 1, .b = 0, .c = 0, .d = 1, .tx = placement.x, .ty = placement.y};
  auto composed = geom::affine::compose(translation, rotation);
  if (!composed) return std::unexpected(placement_error(geom::fmt_affine_error(composed.error())));
  const geom::GeomAffine2D& m = *composed;

  if (graphic.kind == GraphicKind::Rect) {
    if (rounded(graphic.radius)) {
      const auto items =
          graphic.start && graphic.end
              ? rounded_rectangle_items(*graphic.start, *graphic.end, *graphic.radius)
              : std::nullopt;
      if (!items) {
        return std::unexpected(KicadImportError::unsupported_mapping(
            "rounded footprint Edge.Cuts rectangles require canonical rounded-profile support"));
      }
      graphic.kind = GraphicKind::Poly;
      graphic.start.reset();
      graphic.end.reset();
      graphic.elements = *items;
      graphic.points = {std::get<geom::FloatPoint2D>(items->front())};
    } else {
      if (!graphic.start || !graphic.end) {
        return std::unexpected(KicadImportError::invalid_input(
            "footprint Edge.Cuts rectangle is missing a required corner"));
      }
      const geom::FloatPoint2D s = *graphic.start;
      const geom::FloatPoint2D e = *graphic.end;
      graphic.kind = GraphicKind::Poly;
      graphic.start.reset();
      graphic.end.reset();
      graphic.points = {{s.x, s.y}, {e.x, s.y}, {e.x, e.y}, {s.x, e.y}};
      graphic.elements.assign(graphic.points.begin(), graphic.points.end());
    }
  }

  const auto move = [&](geom::FloatPoint2D& p) -> ImportStatus {
    auto moved = geom::affine::transform_float_point(m, {p.x, p.y});
    if (!moved) {
      return std::unexpected(placement_error(geom::fmt_affine_error(moved.error())));
    }
    p = {moved->x, moved->y};
    return {};
  };
  for (std::optional<geom::FloatPoint2D>* point :
       {&graphic.at, &graphic.start, &graphic.mid, &graphic.end, &graphic.center}) {
    if (*point) TARN_TRY_STATUS(move(**point));
  }
  for (geom::FloatPoint2D& p : graphic.points) TARN_TRY_STATUS(move(p));
  for (kicad::pcb_file::PolygonElement& element : graphic.elements) {
    if (geom::FloatPoint2D* p = std::get_if<geom::FloatPoint2D>(&element)) {
      TARN_TRY_STATUS(move(*p));
    } else {
      kicad::pcb_file::PolygonArc& arc = std::get<kicad::pcb_file::PolygonArc>(element);
      TARN_TRY_STATUS(move(arc.start));
      TARN_TRY_STATUS(move(arc.mid));
      TARN_TRY_STATUS(move(arc.end));
    }
  }
  return graphic;
}

}  // namespace kicad_import::profile
