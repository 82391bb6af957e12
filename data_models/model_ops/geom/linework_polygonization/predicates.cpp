#include "data_models/model_ops/geom/linework_polygonization/predicates.hpp"

#include "data_models/model_ops/geom/int128_mpz.hpp"

namespace geom::noding {
namespace {

bool in_unit_interval(const ExactRational& v) { return sgn(v) >= 0 && cmp(v, 1) <= 0; }

}  // namespace

std::vector<SplitPair> segment_pair_parameters(const LineworkSegment& first,
                                               const LineworkSegment& second) {
  const __int128 dx = static_cast<__int128>(first.x1) - first.x0;
  const __int128 dy = static_cast<__int128>(first.y1) - first.y0;
  const __int128 ex = static_cast<__int128>(second.x1) - second.x0;
  const __int128 ey = static_cast<__int128>(second.y1) - second.y0;
  const __int128 wx = static_cast<__int128>(second.x0) - first.x0;
  const __int128 wy = static_cast<__int128>(second.y0) - first.y0;
  const __int128 denominator = dx * ey - dy * ex;
  if (denominator != 0) {
    // Sign tests in 128 bits first, so that pairs that miss make no rationals.
    const __int128 t_num = wx * ey - wy * ex;
    const __int128 u_num = wx * dy - wy * dx;
    const auto within = [denominator](__int128 num) {
      return denominator > 0 ? (num >= 0 && num <= denominator) : (num <= 0 && num >= denominator);
    };
    if (!within(t_num) || !within(u_num)) return {};
    return {SplitPair{make_rational(t_num, denominator), make_rational(u_num, denominator)}};
  }
  if (wx * dy != wy * dx) return {};
  return collinear_overlap_parameters(first, second);
}

std::vector<SplitPair> collinear_overlap_parameters(const LineworkSegment& first,
                                                    const LineworkSegment& second) {
  std::vector<SplitPair> pairs;
  const CoordinateInt64 ends[4][2] = {
      {first.x0, first.y0}, {first.x1, first.y1}, {second.x0, second.y0}, {second.x1, second.y1}};
  for (const auto& end : ends) {
    if (auto pair = shared_point_parameters(first, second, end[0], end[1])) {
      pairs.push_back(std::move(*pair));
    }
  }
  return pairs;
}

std::optional<SplitPair> shared_point_parameters(const LineworkSegment& first,
                                                 const LineworkSegment& second, CoordinateInt64 px,
                                                 CoordinateInt64 py) {
  ExactRational t = point_parameter_on_segment(first, px, py);
  if (!in_unit_interval(t)) return std::nullopt;
  ExactRational u = point_parameter_on_segment(second, px, py);
  if (!in_unit_interval(u)) return std::nullopt;
  return SplitPair{std::move(t), std::move(u)};
}

ExactRational point_parameter_on_segment(const LineworkSegment& segment, CoordinateInt64 px,
                                         CoordinateInt64 py) {
  if (segment.x0 != segment.x1) {
    return make_rational(static_cast<__int128>(px) - segment.x0,
                         static_cast<__int128>(segment.x1) - segment.x0);
  }
  return make_rational(static_cast<__int128>(py) - segment.y0,
                       static_cast<__int128>(segment.y1) - segment.y0);
}

RationalPoint point_at_parameter(const LineworkSegment& segment, const ExactRational& t) {
  // The ends are the segment's own points, exactly.
  if (sgn(t) == 0) {
    return RationalPoint{ExactRational(static_cast<long>(segment.x0)),
                         ExactRational(static_cast<long>(segment.y0))};
  }
  if (cmp(t, 1) == 0) {
    return RationalPoint{ExactRational(static_cast<long>(segment.x1)),
                         ExactRational(static_cast<long>(segment.y1))};
  }
  const ExactRational dx(mpz_from_int128(static_cast<__int128>(segment.x1) - segment.x0));
  const ExactRational dy(mpz_from_int128(static_cast<__int128>(segment.y1) - segment.y0));
  RationalPoint point{ExactRational(mpz_from_int128(segment.x0)) + t * dx,
                      ExactRational(mpz_from_int128(segment.y0)) + t * dy};
  return point;
}

}  // namespace geom::noding
