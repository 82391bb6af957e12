#pragma once

#include <string>
#include <vector>

#include "base/result.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

namespace geom::testing {

inline std::string status_text(const base::Status& s) { return s ? "ok" : s.error(); }

template <class T>
std::string result_text(const base::Result<T>& r) {
  return r ? "ok" : r.error();
}

// A ring of straight segments through the given points.
inline GeomRing2D line_ring(std::vector<KernelPoint> points) {
  GeomRing2D ring;
  ring.segs.assign(points.size(), GeomPathSegmentLine{});
  ring.points = std::move(points);
  return ring;
}

inline GeomPath2D line_path(std::vector<KernelPoint> points) {
  GeomPath2D path;
  path.segs.assign(points.empty() ? 0 : points.size() - 1, GeomPathSegmentLine{});
  path.points = std::move(points);
  return path;
}

inline GeomPathSegmentCircularArc center_arc(KernelPoint center, bool clockwise, bool major) {
  return GeomPathSegmentCircularArc{
      center, clockwise ? GeomDirection2D::clockwise : GeomDirection2D::counterClockwise, major};
}

}  // namespace geom::testing
