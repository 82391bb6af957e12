#pragma once

#include <cstdint>
#include <vector>
#include "data_models/model_ops/geom/geom_types.hpp"

#include "cad/kicad_tobble/cad-text-realization/font_outline/glyph_outline.hpp"

namespace text {

// Where a working point came from: the command and the coordinate slot within it
// (0 move_to, 1 line_to, 2 and 3 quad_to, 4 to 6 curve_to).
struct PointLocator {
  std::size_t command = 0;
  std::uint8_t slot = 0;
};

struct FixedPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const FixedPoint&, const FixedPoint&) = default;
};

struct FoldedPoint {
  PointLocator locator;
  std::size_t first_point = 0;  // the contour's first point, whose value the slot takes back
};

// A hinted outline in 26.6 fixed point, built from its commands and dropped at the end.
struct FixedPointOutline {
  std::vector<FixedPoint> points;
  std::vector<std::size_t> contour_ends;
  std::vector<PointLocator> locators;
  std::vector<FoldedPoint> folded;
};

namespace fake_style {

// Slants (12 degrees) and emboldens (one pixel) hinted quarter-pixel commands in place, with the
// integer arithmetic of FreeType's outline transform and emboldening where longs are 32 bits.
// On an error the commands are unchanged.
TextOutcome<void> apply_fake_style(std::vector<OutlineCommand>& commands, bool bold, bool italic);

TextOutcome<void> push_fixed_point(FixedPointOutline& outline, const geom::FloatPoint2D& point,
                                   PointLocator locator);
void close_contour(FixedPointOutline& outline, std::size_t contour_start);
void write_back_point(std::vector<OutlineCommand>& commands, PointLocator locator,
                      FixedPoint point);

// FreeType's 16.16 helpers on 32-bit values.
std::int32_t fixed_mul(std::int32_t a, std::int32_t b);
std::int32_t fixed_mul_div(std::int32_t a, std::int32_t b, std::int32_t c);
// Replaces v by its unit vector in 16.16 and returns its length.
std::int32_t normalize_with_length(FixedPoint& v);

}  // namespace fake_style
}  // namespace text
