#include "data_models/model_ops/geom/linework_polygonization/convex_hull.hpp"

#include <algorithm>

#include "data_models/model_ops/geom/topology_sorts.hpp"

namespace geom::linework_polygonization {
namespace {

constexpr std::int64_t kLimit = std::int64_t{1} << 53;

// Exact within ±2^53: differences within 2^54, products within 2^108.
__int128 turn(const KernelPoint& o, const KernelPoint& a, const KernelPoint& p) {
  return static_cast<__int128>(a.x - o.x) * (p.y - o.y) -
         static_cast<__int128>(a.y - o.y) * (p.x - o.x);
}

template <class It>
std::vector<KernelPoint> chain(It first, It last) {
  std::vector<KernelPoint> out;
  for (It it = first; it != last; ++it) {
    while (out.size() >= 2 && turn(out[out.size() - 2], out.back(), *it) <= 0) out.pop_back();
    out.push_back(*it);
  }
  return out;
}

}  // namespace

base::Result<std::vector<KernelPoint>> convex_hull(std::span<const KernelPoint> points) {
  for (const auto& p : points) {
    if (p.x < -kLimit || p.x > kLimit || p.y < -kLimit || p.y > kLimit) {
      return base::fail("linework coordinate exceeds the shared exact-integer range");
    }
  }
  std::vector<KernelPoint> sorted(points.begin(), points.end());
  planar_composition::sort_points(sorted);
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  if (sorted.size() <= 2) return sorted;
  std::vector<KernelPoint> lower = chain(sorted.begin(), sorted.end());
  std::vector<KernelPoint> upper = chain(sorted.rbegin(), sorted.rend());
  lower.pop_back();
  upper.pop_back();
  lower.insert(lower.end(), upper.begin(), upper.end());
  return lower;
}

}  // namespace geom::linework_polygonization
