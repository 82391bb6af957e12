#include "data_models/model_ops/geom/exact_cross_product.hpp"

#include "data_models/model_ops/geom/int128_mpz.hpp"

namespace geom {

mpz_class exact_cross_product(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d,
                              std::int64_t e, std::int64_t f) {
  if (const auto cross = small_cross_product(a, b, c, d, e, f)) return mpz_from_int128(*cross);
  const __int128 ax = static_cast<__int128>(a) - e;
  const __int128 ay = static_cast<__int128>(b) - f;
  const __int128 bx = static_cast<__int128>(c) - e;
  const __int128 by = static_cast<__int128>(d) - f;
  return mpz_from_int128(ax) * mpz_from_int128(by) - mpz_from_int128(ay) * mpz_from_int128(bx);
}

mpz_class exact_cross_product(const KernelPoint& a, const KernelPoint& b,
                              const KernelPoint& origin) {
  return exact_cross_product(a.x, a.y, b.x, b.y, origin.x, origin.y);
}

int exact_cross_sign(const KernelPoint& a, const KernelPoint& b, const KernelPoint& origin) {
  if (const auto cross = small_cross_product(a, b, origin)) return (*cross > 0) - (*cross < 0);
  return sgn(exact_cross_product(a, b, origin));
}

bool exact_orientation_test(const KernelPoint& a, const KernelPoint& b, const KernelPoint& origin,
                            bool positive) {
  const int sign = exact_cross_sign(a, b, origin);
  return positive ? sign > 0 : sign < 0;
}

}  // namespace geom
