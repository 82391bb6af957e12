#include "data_models/model_ops/geom/rational_predicates.hpp"

namespace geom {
namespace {

// The upper half holds the angles from 0 inclusive to 180 exclusive.
bool in_upper_half(const ExactRational& x, const ExactRational& y) {
  const int sy = sgn(y);
  return sy > 0 || (sy == 0 && sgn(x) >= 0);
}

}  // namespace

std::weak_ordering exact_direction_order(const RationalPoint& centre, const RationalPoint& a,
                                         const RationalPoint& b) {
  const ExactRational ux = a.x - centre.x;
  const ExactRational uy = a.y - centre.y;
  const ExactRational vx = b.x - centre.x;
  const ExactRational vy = b.y - centre.y;
  const bool u_upper = in_upper_half(ux, uy);
  const bool v_upper = in_upper_half(vx, vy);
  if (u_upper && !v_upper) return std::weak_ordering::less;
  if (v_upper && !u_upper) return std::weak_ordering::greater;
  const int c = sgn(exact_rational_cross(ux, uy, vx, vy));
  if (c > 0) return std::weak_ordering::less;
  if (c < 0) return std::weak_ordering::greater;
  return std::weak_ordering::equivalent;
}

ExactRational rational_cycle_doubled_area(std::span<const RationalPoint> cycle) {
  ExactRational sum = 0;
  const std::size_t n = cycle.size();
  if (n == 0) return sum;
  const RationalPoint& origin = cycle[0];
  for (std::size_t i = 0; i < n; ++i) {
    const RationalPoint& p = cycle[i];
    const RationalPoint& q = cycle[(i + 1) % n];
    sum += exact_rational_cross(p.x - origin.x, p.y - origin.y, q.x - origin.x, q.y - origin.y);
  }
  return sum;
}

}  // namespace geom
