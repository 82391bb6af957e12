#include "cad/kicad_tobble/cad-text-realization/fake_style/fake_style.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace text::fake_style {

namespace {

// 32-bit wrap-around arithmetic.
std::int32_t wrap(std::int64_t v) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}
std::int32_t add(std::int32_t a, std::int32_t b) { return wrap(static_cast<std::int64_t>(a) + b); }
std::int32_t sub(std::int32_t a, std::int32_t b) { return wrap(static_cast<std::int64_t>(a) - b); }
std::int32_t mul(std::int32_t a, std::int32_t b) { return wrap(static_cast<std::int64_t>(a) * b); }
std::int32_t neg(std::int32_t a) { return wrap(-static_cast<std::int64_t>(a)); }

int msb(std::uint32_t v) { return 31 - std::countl_zero(v); }

constexpr std::int32_t kStrength = 32;  // half of one pixel (64) in 26.6

enum class Orientation { none, truetype, postscript };

Orientation orientation(const FixedPointOutline& outline) {
  if (outline.contour_ends.empty() || outline.points.empty()) return Orientation::none;
  std::int32_t x_min = outline.points[0].x, x_max = x_min;
  std::int32_t y_min = outline.points[0].y, y_max = y_min;
  for (const FixedPoint& p : outline.points) {
    x_min = std::min(x_min, p.x);
    x_max = std::max(x_max, p.x);
    y_min = std::min(y_min, p.y);
    y_max = std::max(y_max, p.y);
  }
  if (x_min == x_max || y_min == y_max) return Orientation::none;
  if (x_min < -0x1000000 || y_min < -0x1000000 || x_max > 0x1000000 || y_max > 0x1000000) {
    return Orientation::none;
  }
  const int xshift = std::max(msb(static_cast<std::uint32_t>(std::abs(x_max)) |
                                  static_cast<std::uint32_t>(std::abs(x_min))) -
                                  14,
                              0);
  const int yshift = std::max(msb(static_cast<std::uint32_t>(y_max - y_min)) - 14, 0);
  std::int32_t area = 0;
  std::size_t first = 0;
  for (std::size_t last : outline.contour_ends) {
    std::int32_t prev_x = outline.points[last].x >> xshift;
    std::int32_t prev_y = outline.points[last].y >> yshift;
    for (std::size_t n = first; n <= last; ++n) {
      const std::int32_t cur_x = outline.points[n].x >> xshift;
      const std::int32_t cur_y = outline.points[n].y >> yshift;
      area = add(area, mul(sub(cur_y, prev_y), add(cur_x, prev_x)));
      prev_x = cur_x;
      prev_y = cur_y;
    }
    first = last + 1;
  }
  if (area > 0) return Orientation::postscript;
  if (area < 0) return Orientation::truetype;
  return Orientation::none;
}

void embolden(FixedPointOutline& outline) {
  const Orientation orient = orientation(outline);
  if (orient == Orientation::none) return;
  std::vector<FixedPoint>& points = outline.points;
  std::size_t first = 0;
  for (std::size_t last : outline.contour_ends) {
    const auto next = [&](std::size_t t) { return t < last ? t + 1 : first; };
    FixedPoint in{}, out{}, anchor{};
    std::int32_t l_in = 0, l_out = 0, l_anchor = 0;
    constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
    std::size_t i = last, j = first, k = kNone;
    for (; j != i && i != k; j = next(j)) {
      if (j != k) {
        out = FixedPoint{sub(points[j].x, points[i].x), sub(points[j].y, points[i].y)};
        l_out = normalize_with_length(out);
        if (l_out == 0) continue;
      } else {
        out = anchor;
        l_out = l_anchor;
      }
      if (l_in != 0) {
        if (k == kNone) {
          k = i;
          anchor = in;
          l_anchor = l_in;
        }
        std::int32_t d = add(fixed_mul(in.x, out.x), fixed_mul(in.y, out.y));
        FixedPoint shift{};
        if (d > -0xF000) {
          d = add(d, 0x10000);
          shift = FixedPoint{add(in.y, out.y), add(in.x, out.x)};
          if (orient == Orientation::truetype) {
            shift.x = neg(shift.x);
          } else {
            shift.y = neg(shift.y);
          }
          std::int32_t q = sub(fixed_mul(out.x, in.y), fixed_mul(out.y, in.x));
          if (orient == Orientation::truetype) q = neg(q);
          const std::int32_t l = std::min(l_in, l_out);
          if (fixed_mul(kStrength, q) <= fixed_mul(l, d)) {
            shift.x = fixed_mul_div(shift.x, kStrength, d);
          } else {
            shift.x = fixed_mul_div(shift.x, l, q);
          }
          if (fixed_mul(kStrength, q) <= fixed_mul(l, d)) {
            shift.y = fixed_mul_div(shift.y, kStrength, d);
          } else {
            shift.y = fixed_mul_div(shift.y, l, q);
          }
        }
        for (; i != j; i = next(i)) {
          points[i].x = add(points[i].x, add(kStrength, shift.x));
          points[i].y = add(points[i].y, add(kStrength, shift.y));
        }
      } else {
        i = j;
      }
      in = out;
      l_in = l_out;
    }
    first = last + 1;
  }
}

geom::FloatPoint2D& slot_point(std::vector<OutlineCommand>& commands, PointLocator locator) {
  OutlineCommand& command = commands[locator.command];
  switch (locator.slot) {
    case 3:
      return command.points[1];
    case 5:
      return command.points[1];
    case 6:
      return command.points[2];
    default:
      return command.points[0];
  }
}

}  // namespace

std::int32_t fixed_mul(std::int32_t a, std::int32_t b) {
  std::int64_t ab = static_cast<std::int64_t>(a) * b;
  ab += ab < 0 ? 0x8000 - 1 : 0x8000;
  return wrap(ab >> 16);
}

std::int32_t fixed_mul_div(std::int32_t a, std::int32_t b, std::int32_t c) {
  int negatives = (a < 0) + (b < 0) + (c < 0);
  const std::uint64_t ua = static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(a)));
  const std::uint64_t ub = static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(b)));
  const std::uint64_t uc = static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(c)));
  const std::uint64_t magnitude = uc == 0 ? 0x7FFFFFFF : (ua * ub + uc / 2) / uc;
  const std::int64_t value = static_cast<std::int64_t>(magnitude);
  return wrap(negatives % 2 == 1 ? -value : value);
}

std::int32_t normalize_with_length(FixedPoint& v) {
  const int sx = v.x < 0 ? -1 : 1;
  const int sy = v.y < 0 ? -1 : 1;
  std::uint32_t x_ = static_cast<std::uint32_t>(std::abs(static_cast<std::int64_t>(v.x)));
  std::uint32_t y_ = static_cast<std::uint32_t>(std::abs(static_cast<std::int64_t>(v.y)));
  if (x_ == 0) {
    if (y_ > 0) v.y = sy * 0x10000;
    return static_cast<std::int32_t>(y_);
  }
  if (y_ == 0) {
    v.x = sx * 0x10000;
    return static_cast<std::int32_t>(x_);
  }
  std::uint32_t l = x_ > y_ ? x_ + (y_ >> 1) : y_ + (x_ >> 1);
  int shift = std::countl_zero(l);
  shift -= 15 + (l >= (0xAAAAAAAAu >> shift) ? 1 : 0);
  if (shift > 0) {
    x_ <<= shift;
    y_ <<= shift;
    l = x_ > y_ ? x_ + (y_ >> 1) : y_ + (x_ >> 1);
  } else {
    x_ >>= -shift;
    y_ >>= -shift;
    l >>= -shift;
  }
  std::int32_t b = wrap(0x10000 - static_cast<std::int64_t>(l));
  const std::int32_t x = static_cast<std::int32_t>(x_);
  const std::int32_t y = static_cast<std::int32_t>(y_);
  std::int32_t u = 0, w = 0;
  for (;;) {
    u = add(x, mul(x, b) >> 16);
    w = add(y, mul(y, b) >> 16);
    const std::int32_t square = wrap(
        static_cast<std::int64_t>(static_cast<std::uint32_t>(u) * static_cast<std::uint32_t>(u) +
                                  static_cast<std::uint32_t>(w) * static_cast<std::uint32_t>(w)));
    std::int32_t z = wrap(-static_cast<std::int64_t>(square) / 0x200);
    z = mul(z, (0x10000 + b) >> 8);
    if (z > 0xFFFF) {
      b = add(b, z / 0x10000);
      continue;
    }
    break;
  }
  v.x = sx < 0 ? neg(u) : u;
  v.y = sy < 0 ? neg(w) : w;
  const std::int32_t dotted = add(mul(u, x), mul(w, y));
  std::uint32_t length = static_cast<std::uint32_t>(0x10000 + dotted / 0x10000);
  if (shift > 0) {
    length = (length + (1u << (shift - 1))) >> shift;
  } else {
    length <<= -shift;
  }
  return static_cast<std::int32_t>(length);
}

TextOutcome<void> push_fixed_point(FixedPointOutline& outline, const geom::FloatPoint2D& point,
                                   PointLocator locator) {
  FixedPoint fixed;
  for (int axis = 0; axis < 2; ++axis) {
    const double scaled = (axis == 0 ? point.x : point.y) * 16.0;
    double magnitude = std::floor(std::fabs(scaled));
    if (std::fabs(scaled) - magnitude >= 0.5) magnitude += 1.0;
    const double rounded = std::copysign(magnitude, scaled);
    if (!std::isfinite(rounded) || rounded < -2147483648.0 || rounded > 2147483647.0) {
      return std::unexpected(TextRealizationError{
          "$.fake_style", "hinted outline coordinate exceeds the FreeType 26.6 range",
          TextRealizationErrorKind::invalid_request});
    }
    (axis == 0 ? fixed.x : fixed.y) = static_cast<std::int32_t>(rounded);
  }
  outline.points.push_back(fixed);
  outline.locators.push_back(locator);
  return {};
}

void close_contour(FixedPointOutline& outline, std::size_t contour_start) {
  if (outline.points.size() <= contour_start) return;
  std::size_t last = outline.points.size() - 1;
  if (last > contour_start && outline.points[last] == outline.points[contour_start]) {
    outline.folded.push_back(FoldedPoint{outline.locators[last], contour_start});
    outline.points.pop_back();
    outline.locators.pop_back();
    last -= 1;
  }
  outline.contour_ends.push_back(last);
}

void write_back_point(std::vector<OutlineCommand>& commands, PointLocator locator,
                      FixedPoint point) {
  geom::FloatPoint2D& target = slot_point(commands, locator);
  target.x = point.x * 0.0625;
  target.y = point.y * 0.0625;
}

TextOutcome<void> apply_fake_style(std::vector<OutlineCommand>& commands, bool bold, bool italic) {
  FixedPointOutline outline;
  const std::size_t reserve = std::min<std::size_t>(commands.size() * 3, 4096);
  outline.points.reserve(reserve);
  outline.locators.reserve(reserve);
  std::size_t contour_start = 0;
  for (std::size_t index = 0; index < commands.size(); ++index) {
    const OutlineCommand& command = commands[index];
    const auto push = [&](std::uint8_t point, std::uint8_t slot) {
      return push_fixed_point(outline, command.points[point], PointLocator{index, slot});
    };
    TextOutcome<void> pushed;
    if (command.kind == "move_to") {
      close_contour(outline, contour_start);
      contour_start = outline.points.size();
      pushed = push(0, 0);
    } else if (command.kind == "line_to") {
      pushed = push(0, 1);
    } else if (command.kind == "quad_to") {
      pushed = push(0, 2);
      if (pushed) pushed = push(1, 3);
    } else if (command.kind == "curve_to") {
      pushed = push(0, 4);
      if (pushed) pushed = push(1, 5);
      if (pushed) pushed = push(2, 6);
    } else if (command.kind == "close") {
      close_contour(outline, contour_start);
      contour_start = outline.points.size();
    }
    if (!pushed) return pushed;
  }
  close_contour(outline, contour_start);

  if (italic) {
    for (FixedPoint& p : outline.points) {
      p.x = add(fixed_mul(p.x, 64103), fixed_mul(p.y, 13625));
    }
  }
  if (bold) embolden(outline);

  for (std::size_t i = 0; i < outline.points.size(); ++i) {
    write_back_point(commands, outline.locators[i], outline.points[i]);
  }
  for (const FoldedPoint& folded : outline.folded) {
    write_back_point(commands, folded.locator, outline.points[folded.first_point]);
  }
  return {};
}

}  // namespace text::fake_style
