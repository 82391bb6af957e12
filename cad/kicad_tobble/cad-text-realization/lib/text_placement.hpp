#pragma once

#include <cstdint>
#include <vector>

#include "cad/kicad_tobble/cad-text-realization/text_contours/text_contours.hpp"

namespace text {

// One run of outline text placed where the board says.
struct PlacedRunRequest {
  double size_x = 0.0;
  double size_y = 0.0;
  double position_x = 0.0;
  double position_y = 0.0;
  double angle_degrees = 0.0;
  double tolerance = 0.0;
  ShapingRequest shaping;
  std::uint8_t horizontal_justify = 0;  // 0 left, 1 center, other right
  std::uint8_t vertical_justify = 0;    // 0 top, 1 center, other bottom
  bool mirrored = false;
};

struct TextPlacement {
  double origin_x = 0.0;
  double origin_y = 0.0;
  double sin_angle = 0.0;
  double cos_angle = 1.0;
  bool mirrored = false;
  bool rotated = false;
};

namespace cad_text_realization {

ContourOutcome<TextPlacement> place_text_transform(const PlacedRunRequest& request);

// Offsets every point by (offset_x, offset_y), then mirrors and turns it about the origin.
ContourOutcome<void> transform_text_points(std::vector<Contour>& contours, double offset_x,
                                           double offset_y, const TextPlacement& placement);

// Builds a run at the origin from unhinted outlines, justifies it and places it.
ContourOutcome<TextContourResult> realize_placed_text_run(font_outline::FontBytes font,
                                                          const PlacedRunRequest& request,
                                                          const TextContourLimits& limits);

}  // namespace cad_text_realization
}  // namespace text
