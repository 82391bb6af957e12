#include "cad/kicad_tobble/cad-text-realization/lib/text_placement.hpp"

#include <cmath>

namespace text::cad_text_realization {

namespace {

TextContourError invalid(const char* path, const char* message) {
  return TextContourError{path, message, TextContourErrorKind::invalid_request};
}

}  // namespace

ContourOutcome<TextPlacement> place_text_transform(const PlacedRunRequest& request) {
  if (request.shaping.direction > 1) {
    return std::unexpected(
        invalid("$.shaping.direction",
                "vertical shaping directions are not supported by single-line horizontal layout"));
  }
  if (!std::isfinite(request.position_x) || !std::isfinite(request.position_y) ||
      !std::isfinite(request.angle_degrees)) {
    return std::unexpected(
        invalid("$.transform", "text angle and authored position must be finite"));
  }
  const double r = request.angle_degrees * 0.017453292519943295;
  if (!std::isfinite(r)) {
    return std::unexpected(
        invalid("$.angle_degrees", "text angle is outside the finite transform range"));
  }
  return TextPlacement{request.position_x, request.position_y, std::sin(r),
                       std::cos(r),        request.mirrored,   request.angle_degrees != 0.0};
}

ContourOutcome<void> transform_text_points(std::vector<Contour>& contours, double offset_x,
                                           double offset_y, const TextPlacement& placement) {
  const double cx = placement.origin_x, cy = placement.origin_y;
  const double c = placement.cos_angle, s = placement.sin_angle;
  for (Contour& contour : contours) {
    for (ContourPoint& p : contour) {
      ContourPoint out;
      if (placement.rotated) {
        double lx = p.x + offset_x - cx;
        const double ly = p.y + offset_y - cy;
        if (placement.mirrored) lx = -lx;
        out = ContourPoint{c * lx + cx + s * ly, c * ly + cy - s * lx};
      } else if (placement.mirrored) {
        out = ContourPoint{cx - (p.x + offset_x - cx), p.y + offset_y};
      } else {
        out = ContourPoint{p.x + offset_x, p.y + offset_y};
      }
      if (!std::isfinite(out.x) || !std::isfinite(out.y)) {
        return std::unexpected(invalid("$.contours", "transformed text coordinate is not finite"));
      }
      p = out;
    }
  }
  return {};
}

ContourOutcome<TextContourResult> realize_placed_text_run(font_outline::FontBytes font,
                                                          const PlacedRunRequest& request,
                                                          const TextContourLimits& limits) {
  auto placement = place_text_transform(request);
  if (!placement) return std::unexpected(placement.error());
  TextContourRequest run;
  run.size_x = request.size_x;
  run.size_y = request.size_y;
  run.tolerance = request.tolerance;
  run.shaping = request.shaping;
  auto built = build_unhinted_text_contours(font, run, limits);
  if (!built) return std::unexpected(built.error());
  const double w = built->advance_x;
  const double horizontal = request.horizontal_justify == 0   ? 0.0
                            : request.horizontal_justify == 1 ? -0.5 * w
                                                              : -w;
  const double h = request.size_y;
  const double vertical = request.vertical_justify == 0   ? h
                          : request.vertical_justify == 1 ? h + (1.17 * h) * -0.5
                                                          : h - 1.17 * h;
  const double ox = horizontal + request.position_x;
  const double oy = vertical + request.position_y;
  if (!std::isfinite(ox) || !std::isfinite(oy)) {
    return std::unexpected(invalid("$.position", "aligned text position is not finite"));
  }
  auto moved = transform_text_points(built->contours, ox, oy, *placement);
  if (!moved) return std::unexpected(moved.error());
  return built;
}

}  // namespace text::cad_text_realization
