#include "cad/kicad_tobble/cad-text-realization/lib/pcb_multiline.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

namespace text::cad_text_realization {

namespace {

constexpr const char* kSourceRange =
    "PCB multiline coordinate exceeds defined Source integer arithmetic";
constexpr double kClampedInt32 = 2147483637.0;
constexpr double kInt32Max = 2147483647.0;
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32MaxInt = std::numeric_limits<std::int32_t>::max();

NewstrokeError invalid(const char* message) {
  return NewstrokeError{message, TextRealizationErrorKind::invalid_request};
}

bool fits_int32(std::int64_t v) { return v >= kInt32Min && v <= kInt32MaxInt; }

double round_half_away(double v) {
  double magnitude = std::floor(std::fabs(v));
  if (std::fabs(v) - magnitude >= 0.5) magnitude += 1.0;
  return std::copysign(magnitude, v);
}

// Millimetres to whole nanometres, clamped ten short of the 32-bit bounds.
std::int64_t size_round(double millimetres) {
  const double nm = std::clamp(millimetres * 1'000'000.0, -kClampedInt32, kClampedInt32);
  return static_cast<std::int64_t>(round_half_away(nm));
}

std::expected<std::int64_t, NewstrokeError> checked_sum(std::int64_t a, std::int64_t b) {
  const std::int64_t sum = a + b;  // both operands fit 32 bits, so 64 bits cannot overflow
  if (!fits_int32(sum)) return std::unexpected(invalid(kSourceRange));
  return sum;
}

std::uint64_t remaining(std::uint64_t limit, std::uint64_t used) {
  return used >= limit ? 0 : limit - used;
}

}  // namespace

std::expected<std::pair<std::int64_t, std::int64_t>, NewstrokeError> rotate_source_vector(
    std::int64_t x, std::int64_t y, double angle_degrees) {
  if (!std::isfinite(angle_degrees)) {
    return std::unexpected(invalid("PCB multiline angle is nonfinite"));
  }
  double a = std::fmod(angle_degrees, 360.0);
  if (a < 0.0) a += 360.0;
  if (a == 0.0) return std::pair{x, y};
  if (a == 90.0) {
    if (!fits_int32(-x)) return std::unexpected(invalid(kSourceRange));
    return std::pair{y, -x};
  }
  if (a == 180.0) {
    if (!fits_int32(-x) || !fits_int32(-y)) return std::unexpected(invalid(kSourceRange));
    return std::pair{-x, -y};
  }
  if (a == 270.0) {
    if (!fits_int32(-y)) return std::unexpected(invalid(kSourceRange));
    return std::pair{-y, x};
  }
  const double r = a * 0.017453292519943295;
  const double fx = static_cast<double>(x);
  const double fy = static_cast<double>(y);
  const double rx = std::sin(r) * fy + std::cos(r) * fx;
  const double ry = std::cos(r) * fy - std::sin(r) * fx;
  for (double v : {rx, ry}) {
    if (!std::isfinite(v) || std::fabs(v) > kInt32Max)
      return std::unexpected(invalid(kSourceRange));
  }
  return std::pair{static_cast<std::int64_t>(round_half_away(rx)),
                   static_cast<std::int64_t>(round_half_away(ry))};
}

NewstrokeOutcome realize_pcb_multiline_text(const NewstrokeTextRequest& request,
                                            const NewstrokeLimits& limits) {
  // 1. Checks shared with the single-line engine.
  if (auto checked = check_newstroke_request(request, limits); !checked) {
    return std::unexpected(checked.error());
  }
  // 2. Empty text.
  if (request.text.empty()) return realize_newstroke_text(request, limits, false);

  // 3. Sizes in whole nanometres.
  const std::int64_t sx = size_round(request.size_x);
  const std::int64_t sy = size_round(request.size_y);
  const double size_n = static_cast<double>(sx) / 1'000'000.0;
  const double size_h = static_cast<double>(sy) / 1'000'000.0;
  if (!(size_n > 0.0) || !(size_h > 0.0)) {
    return std::unexpected(
        invalid("PCB multiline text size must be positive after Source rounding"));
  }

  // 4. Lines: every line feed splits, empty pieces included. Only their number is needed before
  // drawing; the lines themselves are cut from the text one at a time below.
  const std::string_view all = request.text;
  const std::int64_t line_count =
      static_cast<std::int64_t>(std::count(all.begin(), all.end(), '\n')) + 1;

  // 5. Anchor.
  const std::int64_t anchor_x = size_round(request.position_x);
  const std::int64_t anchor_y = size_round(request.position_y);

  // 6. Pitch.
  const double height_nm = round_half_away(std::min(size_h * 1'000'000.0, kClampedInt32));
  const double pitch_raw = height_nm * 1.68 * 0.9583;
  if (!std::isfinite(pitch_raw) || std::fabs(pitch_raw) > kInt32Max) {
    return std::unexpected(invalid(kSourceRange));
  }
  const std::int64_t pitch = static_cast<std::int64_t>(round_half_away(pitch_raw));

  // 7. Span.
  std::int64_t span = 0;
  if (__builtin_mul_overflow(line_count - 1, pitch, &span)) {
    return std::unexpected(invalid("PCB multiline baseline span overflow"));
  }
  if (!fits_int32(span)) return std::unexpected(invalid(kSourceRange));

  // 8. Block offset.
  std::int64_t offset = 0;
  if (request.vertical_justify == 1) {
    offset = -static_cast<std::int64_t>(static_cast<std::int32_t>(span) / 2);
  } else if (request.vertical_justify != 0) {
    offset = -span;
  }
  if (!fits_int32(anchor_y + offset)) return std::unexpected(invalid(kSourceRange));

  // 9. First origin and line step.
  auto shift = rotate_source_vector(0, offset, request.angle_degrees);
  if (!shift) return std::unexpected(shift.error());
  auto origin_x = checked_sum(anchor_x, shift->first);
  if (!origin_x) return std::unexpected(origin_x.error());
  auto origin_y = checked_sum(anchor_y, shift->second);
  if (!origin_y) return std::unexpected(origin_y.error());
  auto step = rotate_source_vector(0, pitch, request.angle_degrees);
  if (!step) return std::unexpected(step.error());

  // 10. Stroke width of the whole block.
  double stroke_width = 0.0;
  if (request.stroke_width) {
    stroke_width = *request.stroke_width;
  } else {
    stroke_width = request.bold ? size_n / 5.0 : size_n * 0.125;
    stroke_width = std::min(stroke_width, 0.25 * std::min(size_n, size_h));
  }

  // 11 to 13. Lines in order, merged.
  NewstrokeTextResult merged;
  merged.stroke_width = stroke_width;
  std::int64_t x = *origin_x;
  std::int64_t y = *origin_y;
  // One line request serves every line: copying the caller's request per line would copy the
  // whole text once per line, quadratic in a text of many short lines.
  NewstrokeTextRequest line;
  line.stroke_width = request.stroke_width;
  line.angle_degrees = request.angle_degrees;
  line.mirrored = request.mirrored;
  line.italic = request.italic;
  line.bold = request.bold;
  line.horizontal_justify = request.horizontal_justify;
  line.vertical_justify = request.vertical_justify;
  std::size_t line_begin = 0;
  for (std::int64_t i = 0; i < line_count; ++i) {
    std::size_t line_end = all.find('\n', line_begin);
    if (line_end == std::string_view::npos) line_end = all.size();
    line.text.assign(all.substr(line_begin, line_end - line_begin));
    line_begin = line_end + 1;
    line.position_x = static_cast<double>(x) / 1'000'000.0;
    line.position_y = static_cast<double>(y) / 1'000'000.0;
    line.size_x = size_n;
    line.size_y = size_h;
    const NewstrokeLimits line_limits{limits.max_text_bytes,
                                      remaining(limits.max_markup_nodes, merged.markup_node_count),
                                      remaining(limits.max_polylines, merged.polylines.size()),
                                      remaining(limits.max_points, merged.point_count)};
    auto drawn = realize_newstroke_text(line, line_limits, true);
    if (!drawn) return std::unexpected(drawn.error());
    NewstrokeTextResult& part = *drawn;
    if (part.has_bounds) {
      if (!merged.has_bounds) {
        merged.has_bounds = true;
        merged.min_x = part.min_x;
        merged.min_y = part.min_y;
        merged.max_x = part.max_x;
        merged.max_y = part.max_y;
      } else {
        merged.min_x = std::min(merged.min_x, part.min_x);
        merged.min_y = std::min(merged.min_y, part.min_y);
        merged.max_x = std::max(merged.max_x, part.max_x);
        merged.max_y = std::max(merged.max_y, part.max_y);
      }
    }
    for (NewstrokePolyline& polyline : part.polylines)
      merged.polylines.push_back(std::move(polyline));
    merged.advance = std::max(merged.advance, part.advance);
    merged.measured_width = std::max(merged.measured_width, part.measured_width);
    const std::uint64_t max64 = std::numeric_limits<std::uint64_t>::max();
    merged.fallback_glyph_count = part.fallback_glyph_count > max64 - merged.fallback_glyph_count
                                      ? max64
                                      : merged.fallback_glyph_count + part.fallback_glyph_count;
    merged.markup_node_count += part.markup_node_count;
    merged.point_count += part.point_count;
    if (i + 1 < line_count) {
      auto next_x = checked_sum(x, step->first);
      if (!next_x) return std::unexpected(next_x.error());
      auto next_y = checked_sum(y, step->second);
      if (!next_y) return std::unexpected(next_y.error());
      x = *next_x;
      y = *next_y;
    }
  }
  return merged;
}

}  // namespace text::cad_text_realization
