#include "data_models/model_ops/geom/exact_numbers.hpp"

#include "data_models/model_ops/geom/int128_mpz.hpp"

namespace geom {
namespace {

template <class Point>
mpz_class fan_signed_area(std::span<const Point> points) {
  mpz_class sum = 0;
  const std::size_t n = points.size();
  if (n == 0) return sum;
  const Point& origin = points[0];
  for (std::size_t i = 0; i < n; ++i) {
    const Point& p = points[i];
    const Point& q = points[(i + 1) % n];
    sum += exact_cross_product(p.x, p.y, q.x, q.y, origin.x, origin.y);
  }
  return sum;
}

}  // namespace

ExactRational make_rational(const mpz_class& numerator, const mpz_class& denominator) {
  ExactRational value(numerator, denominator);
  value.canonicalize();
  return value;
}

ExactRational make_rational(__int128 numerator, __int128 denominator) {
  return make_rational(mpz_from_int128(numerator), mpz_from_int128(denominator));
}

ExactRational exact_rational_cross(const ExactRational& a, const ExactRational& b,
                                   const ExactRational& c, const ExactRational& d) {
  ExactRational result = a * d - b * c;
  return result;
}

}  // namespace geom

namespace geom {

mpz_class exact_polygon_signed_area(std::span<const Coordinate2D> points) {
  return fan_signed_area(points);
}

mpz_class exact_polygon_signed_area(std::span<const KernelPoint> points) {
  return fan_signed_area(points);
}

}  // namespace geom
