#include "data_models/model_ops/geom/ring_orientation.hpp"

#include <algorithm>

namespace geom {

base::Result<std::vector<KernelPoint>> orient_ring_points(std::vector<KernelPoint> points,
                                                          bool counter_clockwise) {
  constexpr const char* kZeroArea = "ring must have nonzero signed area";
  constexpr const char* kOverflow = "ring signed area overflowed";
  const std::size_t n = points.size();
  if (n == 0) return base::fail(kZeroArea);
  __int128 area = 0;
  for (std::size_t i = 1; i <= n; ++i) {
    const KernelPoint& p = points[i - 1];
    const KernelPoint& q = points[i % n];
    // Each product of two signed 64-bit values fits 127 bits; their difference may not.
    const __int128 first = static_cast<__int128>(p.x) * q.y;
    const __int128 second = static_cast<__int128>(q.x) * p.y;
    __int128 term = 0;
    if (__builtin_sub_overflow(first, second, &term)) return base::fail(kOverflow);
    if (__builtin_add_overflow(area, term, &area)) return base::fail(kOverflow);
  }
  if (area == 0) return base::fail(kZeroArea);
  if ((area > 0) != counter_clockwise && n >= 2) std::reverse(points.begin(), points.end());
  return points;
}

namespace semantic {

void append_exact_offsets(std::span<const KernelPoint> points, const mpz_class& origin_x,
                          const mpz_class& origin_y, std::vector<ExactOffsetPair>& out) {
  out.reserve(out.size() + points.size());
  for (const KernelPoint& p : points) {
    out.emplace_back(mpz_class(static_cast<signed long>(p.x)) - origin_x,
                     mpz_class(static_cast<signed long>(p.y)) - origin_y);
  }
}

}  // namespace semantic
}  // namespace geom
