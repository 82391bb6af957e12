#include "data_models/transforms/importers/kicad/pcb/shared_helpers.hpp"

namespace kicad_import {

namespace {

// Products in two's-complement wrapping arithmetic: multiplied as unsigned, which is defined to
// wrap, then compared bit for bit.
unsigned __int128 wrapping_product(__int128 a, __int128 b) {
  return static_cast<unsigned __int128>(a) * static_cast<unsigned __int128>(b);
}

}  // namespace

bool all_points_collinear(std::span<const geom::KernelPoint> points, geom::KernelPoint anchor,
                          __int128 dx, __int128 dy) {
  for (const geom::KernelPoint& p : points) {
    const __int128 ex = static_cast<__int128>(p.x) - anchor.x;
    const __int128 ey = static_cast<__int128>(p.y) - anchor.y;
    if (wrapping_product(ey, dx) != wrapping_product(ex, dy)) return false;
  }
  return true;
}

void segments_to_two_point_paths(std::span<const LineSegment> segments,
                                 std::vector<geom::GeomPath2D>& out) {
  out.reserve(out.size() + segments.size());
  for (const LineSegment& segment : segments) {
    geom::GeomPath2D path;
    path.points = {segment.a, segment.b};
    path.segs = {geom::GeomPathSegmentLine{}};
    out.push_back(std::move(path));
  }
}

}  // namespace kicad_import
