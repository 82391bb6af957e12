#include "data_models/model_ops/geom/rational_predicates.hpp"

#include <optional>

#include "data_models/model_ops/geom/int128_mpz.hpp"

namespace geom {
namespace {

// The upper half holds the angles from 0 inclusive to 180 exclusive.
bool in_upper_half(const ExactRational& x, const ExactRational& y) {
  const int sy = sgn(y);
  return sy > 0 || (sy == 0 && sgn(x) >= 0);
}

bool in_upper_half(__int128 x, __int128 y) { return y > 0 || (y == 0 && x >= 0); }

// Most vertices of noded linework lie on the integer grid. An integer of magnitude below 2^60
// has differences below 2^61 and cross products below 2^123, so such points are decided in
// 128-bit arithmetic without building rationals.
constexpr long kSmallLimit = long{1} << 60;

bool small_integer(const ExactRational& v, __int128& out) {
  if (mpz_cmp_ui(v.get_den_mpz_t(), 1) != 0) return false;
  const mpz_srcptr num = v.get_num_mpz_t();
  if (!mpz_fits_slong_p(num)) return false;
  const long value = mpz_get_si(num);
  if (value >= kSmallLimit || value <= -kSmallLimit) return false;
  out = value;
  return true;
}

bool small_point(const RationalPoint& p, __int128& x, __int128& y) {
  return small_integer(p.x, x) && small_integer(p.y, y);
}

std::weak_ordering order_from_cross_sign(int sign) {
  if (sign > 0) return std::weak_ordering::less;
  if (sign < 0) return std::weak_ordering::greater;
  return std::weak_ordering::equivalent;
}

// The fan sum in 128-bit arithmetic for a cycle of small integer points, or nothing when a point
// is not one or the running sum would overflow.
std::optional<ExactRational> small_cycle_doubled_area(std::span<const RationalPoint> cycle) {
  __int128 ox, oy;
  if (!small_point(cycle[0], ox, oy)) return std::nullopt;
  __int128 sum = 0;
  __int128 px = 0, py = 0;  // the first vertex's offset from itself
  for (std::size_t i = 1; i <= cycle.size(); ++i) {
    __int128 qx, qy;
    if (!small_point(cycle[i % cycle.size()], qx, qy)) return std::nullopt;
    qx -= ox;
    qy -= oy;
    if (__builtin_add_overflow(sum, px * qy - py * qx, &sum)) return std::nullopt;
    px = qx;
    py = qy;
  }
  return ExactRational(mpz_from_int128(sum));
}

}  // namespace

std::weak_ordering exact_direction_order(const RationalPoint& centre, const RationalPoint& a,
                                         const RationalPoint& b) {
  __int128 cx, cy, ax, ay, bx, by;
  if (small_point(centre, cx, cy) && small_point(a, ax, ay) && small_point(b, bx, by)) {
    const __int128 ux = ax - cx, uy = ay - cy, vx = bx - cx, vy = by - cy;
    const bool u_upper = in_upper_half(ux, uy);
    const bool v_upper = in_upper_half(vx, vy);
    if (u_upper && !v_upper) return std::weak_ordering::less;
    if (v_upper && !u_upper) return std::weak_ordering::greater;
    const __int128 c = ux * vy - uy * vx;
    return order_from_cross_sign((c > 0) - (c < 0));
  }
  const ExactRational ux = a.x - centre.x;
  const ExactRational uy = a.y - centre.y;
  const ExactRational vx = b.x - centre.x;
  const ExactRational vy = b.y - centre.y;
  const bool u_upper = in_upper_half(ux, uy);
  const bool v_upper = in_upper_half(vx, vy);
  if (u_upper && !v_upper) return std::weak_ordering::less;
  if (v_upper && !u_upper) return std::weak_ordering::greater;
  return order_from_cross_sign(sgn(exact_rational_cross(ux, uy, vx, vy)));
}

ExactRational rational_cycle_doubled_area(std::span<const RationalPoint> cycle) {
  ExactRational sum = 0;
  const std::size_t n = cycle.size();
  if (n == 0) return sum;
  if (const auto small = small_cycle_doubled_area(cycle)) return *small;
  const RationalPoint& origin = cycle[0];
  for (std::size_t i = 0; i < n; ++i) {
    const RationalPoint& p = cycle[i];
    const RationalPoint& q = cycle[(i + 1) % n];
    sum += exact_rational_cross(p.x - origin.x, p.y - origin.y, q.x - origin.x, q.y - origin.y);
  }
  return sum;
}

}  // namespace geom
