#include "cad/kicad_tobble/kicad-tobble-core/src/plotter_ir/stroke_dash.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kicad {
namespace {

constexpr std::uint64_t kSafetySteps = 10'000;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kChordStep = std::numbers::pi / 360.0;
constexpr double kCollinear = 1e-9;

constexpr std::string_view kBudgetMessage = "Footprint plotter operation exceeds configured limits";

KicadSourceError limit_error(std::string_view message) {
  return plot_error(message, source_kind::kLimit);
}

PlotResult<void> push_piece(std::vector<StrokePiece>& pieces, double sx, double sy, double ex,
                            double ey, std::uint64_t budget) {
  const double values[4] = {sx, sy, ex, ey};
  std::int64_t rounded[4];
  for (int k = 0; k < 4; ++k) {
    auto nm = plot_nm_from_double(values[k]);
    if (!nm)
      return std::unexpected(
          plot_error(kGraphicCoordinateRangeMessage, source_kind::kInvalidValue));
    rounded[k] = *nm;
  }
  if (pieces.size() >= budget)
    return std::unexpected(plot_limit_error(kBudgetMessage, "max_operations"));
  pieces.push_back({rounded[0], rounded[1], rounded[2], rounded[3]});
  return {};
}

double normalize_angle(double a) {
  double r = std::fmod(a, kTwoPi);
  if (r < 0) r += kTwoPi;
  return r;
}

// A drawn element of 11 w is a dash, cut into short chords on arcs; 0.2 w is a dot.
bool drawn_element_is_dash(PlotStrokeType type, std::size_t element) {
  if (type == PlotStrokeType::Dash) return true;
  if (type == PlotStrokeType::Dot) return false;
  return element == 0;
}

}  // namespace

PlotResult<std::vector<double>> stroke_dash_pattern(PlotStrokeType type, std::int64_t width_nm) {
  if (width_nm <= 0) {
    return std::unexpected(limit_error("Patterned stroke width cannot make forward progress"));
  }
  const double w = static_cast<double>(width_nm);
  const double dash = 11.0 * w;
  const double gap = 4.0 * w;
  const double dot = 0.2 * w;
  switch (type) {
    case PlotStrokeType::Dash:
      return std::vector<double>{dash, gap};
    case PlotStrokeType::Dot:
      return std::vector<double>{dot, gap};
    case PlotStrokeType::DashDot:
      return std::vector<double>{dash, gap, dot, gap};
    case PlotStrokeType::DashDotDot:
      return std::vector<double>{dash, gap, dot, gap, dot, gap};
    case PlotStrokeType::Default:
    case PlotStrokeType::Solid:
      break;
  }
  return std::unexpected(
      plot_error("Solid strokes do not require decomposition", source_kind::kInvalidValue));
}

PlotResult<std::vector<StrokePiece>> decompose_patterned_segment(std::int64_t x0, std::int64_t y0,
                                                                 std::int64_t x1, std::int64_t y1,
                                                                 std::int64_t width_nm,
                                                                 PlotStrokeType type,
                                                                 std::uint64_t budget) {
  auto pattern = stroke_dash_pattern(type, width_nm);
  if (!pattern) return std::unexpected(std::move(pattern).error());
  // Differences as integers first, as the source coordinates are integers.
  const double dx = static_cast<double>(x1) - static_cast<double>(x0);
  const double dy = static_cast<double>(y1) - static_cast<double>(y0);
  const double length = std::hypot(dx, dy);
  std::vector<StrokePiece> pieces;
  if (!(length > 0)) return pieces;
  const double ux = dx / length;
  const double uy = dy / length;
  const double fx = static_cast<double>(x0);
  const double fy = static_cast<double>(y0);
  const std::size_t n = pattern->size();
  double p = 0;
  std::uint64_t i = 0;
  while (p < length && i < kSafetySteps) {
    const double e = p + (*pattern)[i % n];
    if (!(e > p) || !std::isfinite(e)) {
      return std::unexpected(
          limit_error("Patterned segment decomposition cannot make forward progress"));
    }
    if (i % 2 == 0) {
      const double stop = std::min(e, length);
      if (p < stop) {
        auto pushed =
            push_piece(pieces, ux * p + fx, uy * p + fy, ux * stop + fx, uy * stop + fy, budget);
        if (!pushed) return std::unexpected(std::move(pushed).error());
      }
    }
    ++i;
    p = e;
  }
  if (p < length) {
    return std::unexpected(
        limit_error("Patterned segment decomposition exceeds the safety step limit"));
  }
  return pieces;
}

PlotResult<void> push_arc_chord(std::vector<StrokePiece>& pieces, double cx, double cy,
                                double radius, double from, double to, std::uint64_t budget) {
  return push_piece(pieces, cx + radius * std::cos(from), cy + radius * std::sin(from),
                    cx + radius * std::cos(to), cy + radius * std::sin(to), budget);
}

PlotResult<std::vector<StrokePiece>> decompose_patterned_arc(
    geom::KernelPoint start, geom::KernelPoint mid, geom::KernelPoint end, std::int64_t width_nm,
    PlotStrokeType type, std::uint64_t budget) {
  auto pattern = stroke_dash_pattern(type, width_nm);
  if (!pattern) return std::unexpected(std::move(pattern).error());
  const double x1 = static_cast<double>(start.x), y1 = static_cast<double>(start.y);
  const double x2 = static_cast<double>(mid.x), y2 = static_cast<double>(mid.y);
  const double x3 = static_cast<double>(end.x), y3 = static_cast<double>(end.y);
  const double d = 2.0 * ((x2 - x1) * (y3 - y2) - (y2 - y1) * (x3 - x2));
  if (std::fabs(d) < kCollinear) {
    return decompose_patterned_segment(start.x, start.y, end.x, end.y, width_nm, type, budget);
  }
  const double a1 = x1 * x1 + y1 * y1;
  const double a2 = x2 * x2 + y2 * y2;
  const double a3 = x3 * x3 + y3 * y3;
  const double cx = ((y1 - y2) * a3 + ((y3 - y1) * a2 + (y2 - y3) * a1)) / d;
  const double cy = ((x2 - x1) * a3 + ((x1 - x3) * a2 + (x3 - x2) * a1)) / d;
  const double radius = std::hypot(x1 - cx, y1 - cy);
  std::vector<StrokePiece> pieces;
  if (!(radius > 0)) return pieces;

  const double as = normalize_angle(std::atan2(y1 - cy, x1 - cx));
  const double am = normalize_angle(std::atan2(y2 - cy, x2 - cx));
  const double ae = normalize_angle(std::atan2(y3 - cy, x3 - cx));
  const double sweep = normalize_angle(ae - as);
  double p = 0;
  double q = 0;
  if (sweep == 0) {
    p = as;
    q = as + kTwoPi;
  } else {
    const double midsweep = normalize_angle(am - as);
    if (midsweep > 0 && sweep > midsweep) {
      p = as;
      q = as + sweep;
    } else {
      // Clockwise: walked counter-clockwise from the end, so the pattern starts at the end.
      p = ae;
      q = ae + (kTwoPi - sweep);
    }
  }

  const double circumference = radius * kTwoPi;
  const std::size_t n = pattern->size();
  constexpr std::string_view kNoProgress =
      "Patterned arc decomposition cannot make forward progress";
  std::uint64_t i = 0;
  while (p < q && i < kSafetySteps) {
    const double delta = (*pattern)[i % n] * kTwoPi / circumference;
    if (!(delta > 0) || !std::isfinite(delta)) return std::unexpected(limit_error(kNoProgress));
    const double e = std::min(p + delta, q);
    if (!(e > p) || !std::isfinite(e)) return std::unexpected(limit_error(kNoProgress));
    if (i % 2 == 0) {
      if (drawn_element_is_dash(type, i % n)) {
        double a = p;
        while (a < e) {
          const double b = std::min(a + kChordStep, e);
          if (!(b > a) || !std::isfinite(b)) {
            return std::unexpected(
                limit_error("Patterned arc chord decomposition cannot make forward progress"));
          }
          auto pushed = push_arc_chord(pieces, cx, cy, radius, a, b, budget);
          if (!pushed) return std::unexpected(std::move(pushed).error());
          a = b;
        }
      } else {
        auto pushed = push_arc_chord(pieces, cx, cy, radius, p, e, budget);
        if (!pushed) return std::unexpected(std::move(pushed).error());
      }
    }
    ++i;
    p = e;
  }
  if (p < q) {
    return std::unexpected(
        limit_error("Patterned arc decomposition exceeds the safety step limit"));
  }
  return pieces;
}

}  // namespace kicad
