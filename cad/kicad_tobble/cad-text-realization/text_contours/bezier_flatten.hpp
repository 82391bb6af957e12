#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>
#include "data_models/model_ops/geom/geom_types.hpp"

namespace text {

struct FlattenedCurve {
  std::vector<geom::FloatPoint2D> points;  // first the start point, last the curve's end point
  std::uint64_t work = 0;
};

enum class BezierFlattenErrorKind : std::uint8_t { invalid_geometry = 0, limit_exceeded = 1 };

struct BezierFlattenError {
  std::string message;
  BezierFlattenErrorKind kind = BezierFlattenErrorKind::invalid_geometry;
  friend bool operator==(const BezierFlattenError&, const BezierFlattenError&) = default;
};

using FlattenOutcome = std::expected<FlattenedCurve, BezierFlattenError>;

namespace cad_text_realization {

// Flattens the cubic P0 P1 P2 P3 within `tolerance` (0 or less means 10) in the caller's unit:
// split at inflections, parabolic steps per piece, halving where a step cannot be computed.
FlattenOutcome flatten_bezier_outline(geom::FloatPoint2D p0, geom::FloatPoint2D p1,
                                      geom::FloatPoint2D p2, geom::FloatPoint2D p3,
                                      double tolerance, std::uint64_t max_curve_points,
                                      std::uint64_t max_work);

// Flattens the quadratic P0 P1 P2 with a closed-form segment count and evenly spread error.
FlattenOutcome flatten_quadratic_bezier(geom::FloatPoint2D p0, geom::FloatPoint2D p1,
                                        geom::FloatPoint2D p2, double tolerance,
                                        std::uint64_t max_curve_points, std::uint64_t max_work);

// Inflection parameters of a cubic strictly inside (0, 1), ascending; at most two.
std::vector<double> cubic_inflection_parameters(geom::FloatPoint2D q0, geom::FloatPoint2D q1,
                                                geom::FloatPoint2D q2, geom::FloatPoint2D q3);

}  // namespace cad_text_realization
}  // namespace text
