#include "data_models/model_ops/geom/render_geometry.hpp"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <string>

#include "data_models/model_ops/geom/kernel_orderings.hpp"

namespace geom::render_geometry {
namespace {

constexpr std::int64_t kExactLimit = std::int64_t{1} << 53;
constexpr int kBandCount = 64;

struct RenderEdge {
  std::int64_t min_x, min_y, max_x, max_y;
  std::int64_t x0, y0, x1, y1;
  std::int64_t contour;
  std::int64_t index;
};

std::string allowance_message(std::uint64_t requested, std::uint64_t available) {
  return "geometry working allowance: requested " + std::to_string(requested) + ", available " +
         std::to_string(available);
}

base::Status check_allowance(std::uint64_t requested, const GeometryWorkingAllowance& allowance) {
  if (requested > allowance.available_bytes) {
    return base::fail(allowance_message(requested, allowance.available_bytes));
  }
  return base::ok();
}

bool within_exact(std::int64_t v) { return v > -kExactLimit && v < kExactLimit; }

int sign(__int128 v) { return (v > 0) - (v < 0); }

__int128 cross(std::int64_t ux, std::int64_t uy, std::int64_t vx, std::int64_t vy) {
  return static_cast<__int128>(ux) * vy - static_cast<__int128>(uy) * vx;
}

// Closed segments meet (touching ends and collinear overlaps included).
bool segments_meet(const RenderEdge& e, const RenderEdge& c) {
  const std::int64_t ex = e.x1 - e.x0, ey = e.y1 - e.y0;
  const std::int64_t cx = c.x1 - c.x0, cy = c.y1 - c.y0;
  const int s1 = sign(cross(ex, ey, c.x0 - e.x0, c.y0 - e.y0));
  const int s2 = sign(cross(ex, ey, c.x1 - e.x0, c.y1 - e.y0));
  if (s1 * s2 > 0) return false;
  const int s3 = sign(cross(cx, cy, e.x1 - c.x0, e.y1 - c.y0));
  const int s4 = sign(cross(cx, cy, e.x0 - c.x0, e.y0 - c.y0));
  return s3 * s4 <= 0;
}

ClipperLib::PolyFillType clipper_fill(ContourFillRule rule) {
  switch (rule) {
    case ContourFillRule::EvenOdd:
      return ClipperLib::pftEvenOdd;
    case ContourFillRule::NonZero:
      return ClipperLib::pftNonZero;
    case ContourFillRule::Positive:
      return ClipperLib::pftPositive;
    case ContourFillRule::Negative:
      return ClipperLib::pftNegative;
  }
  return ClipperLib::pftNonZero;
}

// The clipping library places intersection points in double precision, so the contours are
// moved next to the origin first, where doubles resolve every nanometre, and moved back after.
struct Shift {
  std::int64_t dx = 0;
  std::int64_t dy = 0;
};

std::vector<KernelPoint> to_points(const ClipperLib::Path& path, Shift shift) {
  std::vector<KernelPoint> points;
  points.reserve(path.size());
  for (const ClipperLib::IntPoint& p : path) points.push_back({p.X + shift.dx, p.Y + shift.dy});
  return points;
}

// Every outer contour with the holes directly inside it; islands inside holes follow as
// polygons of their own, in depth-first order.
void collect_polygons(const ClipperLib::PolyNode& node, Shift shift, PlanarPolygonSet& out) {
  for (const ClipperLib::PolyNode* child : node.Childs) {
    if (child->IsHole()) continue;
    PlanarPolygon polygon;
    polygon.outer = to_points(child->Contour, shift);
    for (const ClipperLib::PolyNode* hole : child->Childs) {
      if (!hole->Contour.empty()) polygon.holes.push_back(to_points(hole->Contour, shift));
    }
    out.polygons.push_back(std::move(polygon));
    for (const ClipperLib::PolyNode* hole : child->Childs) collect_polygons(*hole, shift, out);
  }
}

}  // namespace

base::Result<PlanarPolygonSet> unite_filled_contours(
    std::span<const std::vector<KernelPoint>> contours, ContourFillRule fill_rule,
    GeometryWorkingAllowance& allowance) {
  if (contours.empty()) return PlanarPolygonSet{};

  std::uint64_t points = 0;
  for (const auto& contour : contours) {
    if (__builtin_add_overflow(points, contour.size(), &points)) {
      return base::fail("kernel point count");
    }
  }
  std::uint64_t table_bytes = 0;
  if (__builtin_mul_overflow(std::uint64_t{16}, contours.size(), &table_bytes)) {
    table_bytes = UINT64_MAX;
  }
  TARN_TRY_STATUS(check_allowance(table_bytes, allowance));

  const std::vector<std::vector<KernelPoint>> table(contours.begin(), contours.end());
  std::uint64_t boundary_points = 0;
  for (const auto& contour : table) {
    if (__builtin_add_overflow(boundary_points, contour.size(), &boundary_points)) {
      return base::fail("boundary point count");
    }
  }
  if (boundary_points > kMaxInputPoints) return base::fail("kernel input point allowance");
  TARN_TRY_STATUS(check_allowance(592 * boundary_points + 1536, allowance));

  std::vector<RenderEdge> edges;
  edges.reserve(boundary_points);
  std::int64_t xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  for (std::size_t c = 0; c < table.size(); ++c) {
    const auto& contour = table[c];
    if (contour.size() < 3) return base::fail("filled contour has fewer than three points");
    for (std::size_t i = 0; i < contour.size(); ++i) {
      const KernelPoint& a = contour[i];
      const KernelPoint& b = contour[(i + 1) % contour.size()];
      if (a == b) return base::fail("collapsed contour edge");
      if (!within_exact(a.x) || !within_exact(a.y) || !within_exact(b.x) || !within_exact(b.y)) {
        return base::fail("kernel exact coordinate range");
      }
      const RenderEdge e{std::min(a.x, b.x),
                         std::min(a.y, b.y),
                         std::max(a.x, b.x),
                         std::max(a.y, b.y),
                         a.x,
                         a.y,
                         b.x,
                         b.y,
                         static_cast<std::int64_t>(c),
                         static_cast<std::int64_t>(i)};
      if (edges.empty()) {
        xmin = e.min_x;
        xmax = e.max_x;
        ymin = e.min_y;
        ymax = e.max_y;
      } else {
        xmin = std::min(xmin, e.min_x);
        xmax = std::max(xmax, e.max_x);
        ymin = std::min(ymin, e.min_y);
        ymax = std::max(ymax, e.max_y);
      }
      edges.push_back(e);
    }
  }
  std::sort(edges.begin(), edges.end(), RenderEdgeOrder{});

  const __int128 span = static_cast<__int128>(ymax) - ymin + 1;
  const auto band_of = [ymin, span](std::int64_t y) {
    const __int128 band =
        (static_cast<__int128>(kBandCount) * (static_cast<__int128>(y) - ymin)) / span;
    return static_cast<int>(std::clamp<__int128>(band, 0, kBandCount - 1));
  };

  std::uint64_t intersections = 0;
  {
    std::vector<std::vector<std::uint32_t>> bands(kBandCount);
    for (std::size_t position = 0; position < edges.size(); ++position) {
      const RenderEdge& e = edges[position];
      const int first_band = band_of(e.min_y);
      const int last_band = band_of(e.max_y);
      for (int b = first_band; b <= last_band; ++b) {
        auto& band = bands[b];
        std::size_t kept = 0;
        for (std::size_t k = 0; k < band.size(); ++k) {
          if (allowance.pair_work == 0) return base::fail("kernel pair work");
          --allowance.pair_work;
          const RenderEdge& c = edges[band[k]];
          if (c.max_x < e.min_x) continue;  // no later edge can reach it
          band[kept++] = band[k];
          if (c.min_y <= e.max_y && c.max_y >= e.min_y &&
              b == std::max(first_band, band_of(c.min_y)) && segments_meet(e, c)) {
            if (__builtin_add_overflow(intersections, 1, &intersections)) {
              return base::fail("intersection count");
            }
          }
        }
        band.resize(kept);
        band.push_back(static_cast<std::uint32_t>(position));
      }
    }
  }

  std::uint64_t reserved = 0;
  if (__builtin_add_overflow(intersections, boundary_points, &reserved) ||
      __builtin_mul_overflow(reserved, 2, &reserved)) {
    return base::fail("kernel output bound");
  }
  if (reserved > kMaxOutputPoints) return base::fail("kernel potential output allowance");
  std::uint64_t union_bytes = 0, point_bytes = 0;
  if (__builtin_mul_overflow(intersections, 2048, &union_bytes) ||
      __builtin_mul_overflow(boundary_points, 2176, &point_bytes) ||
      __builtin_add_overflow(union_bytes, point_bytes, &union_bytes)) {
    return base::fail("kernel working bound");
  }
  TARN_TRY_STATUS(check_allowance(union_bytes, allowance));
  edges.clear();
  edges.shrink_to_fit();

  // Coordinates lie below 2^53, so the midpoints and the moved points fit easily.
  const Shift shift{(xmin + xmax) / 2, (ymin + ymax) / 2};
  ClipperLib::PolyTree tree;
  try {
    ClipperLib::Clipper clipper;
    for (const auto& contour : table) {
      ClipperLib::Path path;
      path.reserve(contour.size());
      for (const KernelPoint& p : contour) path.emplace_back(p.x - shift.dx, p.y - shift.dy);
      clipper.AddPath(path, ClipperLib::ptSubject, true);
    }
    const ClipperLib::PolyFillType fill = clipper_fill(fill_rule);
    if (!clipper.Execute(ClipperLib::ctUnion, tree, fill, fill)) {
      return base::fail("integer contour kernel did not complete");
    }
  } catch (...) {
    // The library reports trouble by exception; it never leaves the kernel.
    return base::fail("integer contour kernel did not complete");
  }

  PlanarPolygonSet result;
  collect_polygons(tree, shift, result);
  std::uint64_t output_points = 0;
  for (const PlanarPolygon& polygon : result.polygons) {
    output_points += polygon.outer.size();
    for (const auto& hole : polygon.holes) output_points += hole.size();
  }
  if (output_points > reserved) return base::fail("kernel output exceeded reserved bound");
  return result;
}

}  // namespace geom::render_geometry
