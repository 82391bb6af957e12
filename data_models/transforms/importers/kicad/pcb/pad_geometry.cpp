#include "data_models/transforms/importers/kicad/pcb/pad_geometry.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "data_models/model_ops/geom/affine.hpp"
#include "data_models/model_ops/geom/semantic/validate_geometry.hpp"
#include "data_models/transforms/importers/kicad/pcb/pad_custom.hpp"
#include "data_models/transforms/importers/kicad/pcb/units.hpp"

namespace kicad_import::pads {

namespace {

using geom::GeomAffine2D;

KicadImportError invalid(std::string text) {
  return KicadImportError::invalid_input(std::move(text));
}
KicadImportError unsupported(std::string text) {
  return KicadImportError::unsupported_mapping(std::move(text));
}

// Floating remainder with the sign of the dividend, moved into [0, period).
double reduce_angle(double degrees, double period) {
  double r = std::fmod(degrees, period);
  if (r < 0) r += period;
  return r;
}

bool opposite_corners_present(const std::vector<std::string>& corners) {
  const auto has = [&](std::string_view name) {
    return std::find(corners.begin(), corners.end(), name) != corners.end();
  };
  for (const std::string& corner : corners) {
    if (corner == "top_left" && has("bottom_right")) continue;
    if (corner == "bottom_right" && has("top_left")) continue;
    if (corner == "top_right" && has("bottom_left")) continue;
    if (corner == "bottom_left" && has("top_right")) continue;
    return false;
  }
  return true;
}

double symmetry_period(const kicad::pcb_file::TypedPad& pad) {
  if (pad.custom.padstack) return 360;
  if (pad.drill && (pad.drill->offset.x != 0.0 || pad.drill->offset.y != 0.0)) return 360;
  const std::string& shape = pad.shape;
  if (shape == "circle" || shape == "rect" || shape == "oval") return 180;
  if (shape == "roundrect") return opposite_corners_present(pad.chamfer) ? 180 : 360;
  if (shape == "trapezoid") {
    const bool flat = !pad.rect_delta || (pad.rect_delta->x == 0.0 && pad.rect_delta->y == 0.0);
    return flat ? 180 : 360;
  }
  return 360;
}

GeomAffine2D translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
GeomAffine2D rotation(double degrees) {
  const double t = degrees * std::numbers::pi / 180.0;
  return {std::cos(t), std::sin(t), -std::sin(t), std::cos(t), 0, 0};
}
constexpr GeomAffine2D kMirror{-1, 0, 0, 1, 0, 0};

ImportResult<GeomAffine2D> compose(const GeomAffine2D& parent, const GeomAffine2D& child) {
  auto composed = geom::affine::compose(parent, child);
  if (!composed)
    return std::unexpected(invalid("pad transform: " + geom::fmt_affine_error(composed.error())));
  return *composed;
}

bool is_identity(const GeomAffine2D& t) {
  return t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1 && t.tx == 0 && t.ty == 0;
}

bool centered_in_x(const geom::Coordinate2D& center) { return center.x == 0; }

// Whether mirroring in X leaves the area as it is.
bool mirror_symmetric(const geom::GeomArea2D& area) {
  return std::visit(
      [](const auto& shape) -> bool {
        using T = std::decay_t<decltype(shape)>;
        if constexpr (std::is_same_v<T, geom::GeomAnnulus2D> ||
                      std::is_same_v<T, geom::GeomDisk2D> ||
                      std::is_same_v<T, geom::GeomRectangle2D> ||
                      std::is_same_v<T, geom::GeomRoundedRectangle2D>) {
          return centered_in_x(shape.center);
        } else if constexpr (std::is_same_v<T, geom::GeomChamferedRectangle2D>) {
          if (!centered_in_x(shape.center)) return false;
          const auto has = [&](geom::GeomRectangleCorner corner) {
            return std::find(shape.corners.begin(), shape.corners.end(), corner) !=
                   shape.corners.end();
          };
          using C = geom::GeomRectangleCorner;
          return has(C::upperLeft) == has(C::upperRight) && has(C::lowerLeft) == has(C::lowerRight);
        } else {
          return false;
        }
      },
      area);
}

// The corner size of a ratio: min(s / 2, round(ratio * s)) with s the smaller side.
ImportResult<std::int64_t> corner_size(double ratio, std::int64_t w, std::int64_t h) {
  if (!std::isfinite(ratio) || ratio < 0 || ratio > 0.5) {
    return std::unexpected(invalid("pad corner ratio must be within 0..=0.5"));
  }
  const std::int64_t s = std::min(w, h);
  const auto rounded = static_cast<std::int64_t>(std::round(ratio * static_cast<double>(s)));
  return std::min(s / 2, rounded);
}

struct ShapedArea {
  geom::GeomArea2D area;
  double theta = 0;
};

ImportResult<ShapedArea> roundrect_area(const kicad::pcb_file::TypedPad& pad, std::int64_t w,
                                        std::int64_t h) {
  auto radius = corner_size(pad.roundrect_rratio.value_or(0.25), w, h);
  if (!radius) return std::unexpected(std::move(radius).error());
  std::vector<geom::GeomRectangleCorner> corners;
  for (const std::string& name : pad.chamfer) {
    geom::GeomRectangleCorner corner{};
    if (name == "top_left") {
      corner = geom::GeomRectangleCorner::upperLeft;
    } else if (name == "top_right") {
      corner = geom::GeomRectangleCorner::upperRight;
    } else if (name == "bottom_right") {
      corner = geom::GeomRectangleCorner::lowerRight;
    } else if (name == "bottom_left") {
      corner = geom::GeomRectangleCorner::lowerLeft;
    } else {
      return std::unexpected(invalid("unknown pad chamfer corner " + debug_quoted(name)));
    }
    if (std::find(corners.begin(), corners.end(), corner) != corners.end()) {
      return std::unexpected(invalid("duplicate pad chamfer corner"));
    }
    corners.push_back(corner);
  }
  const geom::GeomRectangle2D rectangle{.center = {}, .height = h, .width = w};
  if (corners.empty()) {
    if (*radius >= 1) {
      return ShapedArea{
          geom::GeomRoundedRectangle2D{.center = {}, .height = h, .radius = *radius, .width = w}};
    }
    return ShapedArea{rectangle};
  }
  auto chamfer = corner_size(pad.chamfer_ratio.value_or(0.2), w, h);
  if (!chamfer) return std::unexpected(std::move(chamfer).error());
  if (*radius >= 1 && corners.size() < 4) {
    return std::unexpected(unsupported("pad with mixed rounded and chamfered corners"));
  }
  if (*chamfer >= 1) {
    return ShapedArea{geom::GeomChamferedRectangle2D{
        .center = {}, .chamfer = *chamfer, .corners = std::move(corners), .height = h, .width = w}};
  }
  return ShapedArea{rectangle};
}

ImportResult<ShapedArea> trapezoid_area(const kicad::pcb_file::TypedPad& pad, std::int64_t w,
                                        std::int64_t h) {
  const geom::FloatPoint2D delta = pad.rect_delta.value_or(geom::FloatPoint2D{});
  auto dy = mm_to_nm(delta.y);
  if (!dy) return std::unexpected(std::move(dy).error());
  auto dx = mm_to_nm(delta.x);
  if (!dx) return std::unexpected(std::move(dx).error());
  if (*dx == 0 && *dy == 0)
    return ShapedArea{geom::GeomRectangle2D{.center = {}, .height = h, .width = w}};
  if (*dx != 0 && *dy != 0) {
    return std::unexpected(unsupported("trapezoid pad with two nonzero deltas"));
  }
  return ShapedArea{
      geom::GeomTrapezoid2D{.center = {}, .delta_x = *dy, .delta_y = *dx, .height = h, .width = w}};
}

ImportResult<ShapedArea> shaped_area(const kicad::pcb_file::TypedPad& pad, std::int64_t w,
                                     std::int64_t h) {
  const std::string& shape = pad.shape;
  if (shape == "rect")
    return ShapedArea{geom::GeomRectangle2D{.center = {}, .height = h, .width = w}};
  if (shape == "oval" || shape == "circle") {
    if (w == h) {
      auto radius = mm_to_positive_nm(pad.size.x * 0.5, "round radius");
      if (!radius) return std::unexpected(std::move(radius).error());
      return ShapedArea{geom::GeomDisk2D{.center = {}, .radius = *radius}};
    }
    if (shape == "circle") return std::unexpected(invalid("circular pad has unequal dimensions"));
    return ShapedArea{
        geom::GeomCapsule2D{.center = {}, .length = std::max(w, h), .width = std::min(w, h)},
        h > w ? 90.0 : 0.0};
  }
  if (shape == "custom") {
    auto region = pad_custom::import_custom_pad_primitives(pad);
    if (!region) return std::unexpected(std::move(region).error());
    return ShapedArea{std::move(*region)};
  }
  if (shape == "roundrect") return roundrect_area(pad, w, h);
  if (shape == "trapezoid") return trapezoid_area(pad, w, h);
  return std::unexpected(unsupported("pad shape " + debug_quoted(shape)));
}

}  // namespace

ImportResult<PadPlacement> pad_placement_from_source(const kicad::pcb_file::TypedPad& pad,
                                                     double footprint_angle_deg, bool mirrored) {
  if (!std::isfinite(pad.at.angle) || !std::isfinite(footprint_angle_deg)) {
    return std::unexpected(invalid("pad or footprint angle is not finite"));
  }
  const double pa = reduce_angle(pad.at.angle, 360);
  const double fa = reduce_angle(footprint_angle_deg, 360);
  double r = pa - fa;
  if (mirrored) r = -r;
  PadPlacement placement;
  placement.rot_deg = reduce_angle(r, symmetry_period(pad));
  auto position = mm_point_to_nm(pad.at.x, pad.at.y);
  if (!position) return std::unexpected(std::move(position).error());
  placement.x_nm = position->x;
  placement.y_nm = position->y;
  if (mirrored) {
    if (placement.x_nm == std::numeric_limits<std::int64_t>::min()) {
      return std::unexpected(invalid("bottom pad position exceeds int64"));
    }
    placement.x_nm = -placement.x_nm;
  }
  return placement;
}

ImportResult<PadLandShape> pad_land_shape(const kicad::pcb_file::TypedPad& pad, double offset_x_mm,
                                          double offset_y_mm, bool mirrored) {
  auto w = mm_to_positive_nm(pad.size.x, "pad width");
  if (!w) return std::unexpected(std::move(w).error());
  auto h = mm_to_positive_nm(pad.size.y, "pad height");
  if (!h) return std::unexpected(std::move(h).error());
  if (pad.shape != "roundrect" && !pad.chamfer.empty()) {
    return std::unexpected(unsupported("chamfer corners on a non-roundrect pad"));
  }
  auto shaped = shaped_area(pad, *w, *h);
  if (!shaped) return std::unexpected(std::move(shaped).error());
  if (auto valid = geom::semantic::validate_geometry(geom::GeomValue(shaped->area)); !valid) {
    // KiCad draws a trapezoid whose taper reaches its full side as a triangle: valid source that
    // the canonical trapezoid cannot carry, so the pad is refused rather than the board.
    if (std::holds_alternative<geom::GeomTrapezoid2D>(shaped->area)) {
      return std::unexpected(unsupported("pad geometry: " + valid.error()));
    }
    return std::unexpected(invalid("pad geometry: " + valid.error()));
  }
  auto offset = mm_point_to_nm(offset_x_mm, offset_y_mm);
  if (!offset) return std::unexpected(std::move(offset).error());
  const auto ox = static_cast<double>(offset->x);
  const auto oy = static_cast<double>(offset->y);
  auto transform = compose(translation(ox, oy), rotation(shaped->theta));
  if (!transform) return std::unexpected(std::move(transform).error());
  if (mirrored) {
    if (std::holds_alternative<geom::GeomCapsule2D>(shaped->area)) {
      transform = compose(translation(-ox, oy), rotation(shaped->theta));
    } else if (mirror_symmetric(shaped->area)) {
      transform = compose(kMirror, *transform);
      if (transform) transform = compose(*transform, kMirror);
    } else {
      transform = compose(kMirror, *transform);
    }
    if (!transform) return std::unexpected(std::move(transform).error());
  }
  PadLandShape land{.area = std::move(shaped->area), .xform = std::nullopt};
  if (is_identity(*transform) && pad.shape != "custom") return land;
  auto finite = geom::affine::ensure_finite(*transform);
  if (!finite)
    return std::unexpected(invalid("pad transform: " + geom::fmt_affine_error(finite.error())));
  land.xform = *finite;
  return land;
}

ImportResult<PadGeometry> pad_geometry_from_source(const kicad::pcb_file::TypedPad& pad,
                                                   double footprint_angle_deg, bool mirrored) {
  auto placement = pad_placement_from_source(pad, footprint_angle_deg, mirrored);
  if (!placement) return std::unexpected(std::move(placement).error());
  const geom::FloatPoint2D offset = pad.drill ? pad.drill->offset : geom::FloatPoint2D{};
  auto land = pad_land_shape(pad, offset.x, offset.y, mirrored);
  if (!land) return std::unexpected(std::move(land).error());
  PadGeometry geometry{.xform = land->xform,
                       .cut = std::nullopt,
                       .hole = std::nullopt,
                       .plating = pad.kind == "np_thru_hole" ? pcb::PcbHolePlating::nonPlated
                                                             : pcb::PcbHolePlating::plated,
                       .area = std::move(land->area),
                       .placement = *placement};
  if (!pad.drill) return geometry;
  const kicad::pcb_file::TypedDrill& drill = *pad.drill;
  auto dw = mm_to_positive_nm(drill.diameter, "drill width");
  if (!dw) return std::unexpected(std::move(dw).error());
  auto dh = mm_to_positive_nm(drill.second_diameter.value_or(drill.diameter), "drill height");
  if (!dh) return std::unexpected(std::move(dh).error());
  if (*dw == *dh) {
    const pcb::PcbHoleProcess process =
        drill.oval ? pcb::PcbHoleProcess::milled : pcb::PcbHoleProcess::mechanical;
    auto radius = mm_to_positive_nm(drill.diameter * 0.5, "round radius");
    if (!radius) return std::unexpected(std::move(radius).error());
    geometry.cut = pcb::authoring::DrillCutRequest{.process = process, .dia_nm = *dw};
    geometry.hole =
        PadHole{.profile = pcb::PcbRoundHoleProfile{.geom = {.center = {}, .radius = *radius}},
                .rot_deg = placement->rot_deg,
                .process = process};
    return geometry;
  }
  if (!drill.oval) return std::unexpected(invalid("round drill has unequal dimensions"));
  const double base = *dh > *dw ? 90.0 : 0.0;
  const std::int64_t length = std::max(*dw, *dh);
  const std::int64_t tool = std::min(*dw, *dh);
  const auto half = static_cast<std::int64_t>(std::round(static_cast<double>(length - tool) * 0.5));
  geometry.cut = pcb::authoring::SlotCutRequest{.process = pcb::PcbHoleProcess::milled,
                                                .length_nm = length,
                                                .tool_diameter_nm = tool,
                                                .rot_deg = base};
  geom::GeomSweptPath2D slot{
      .cap = geom::GeomSweptPathCap::round,
      .join = geom::GeomSweptPathJoin::round,
      .path = {.points = {{-half, 0}, {half, 0}}, .segs = {geom::GeomPathSegmentLine{}}},
      .width = tool};
  geometry.hole = PadHole{.profile = pcb::PcbSlotHoleProfile{.geom = std::move(slot)},
                          .rot_deg = reduce_angle(base + placement->rot_deg, 180),
                          .process = pcb::PcbHoleProcess::milled};
  return geometry;
}

}  // namespace kicad_import::pads
