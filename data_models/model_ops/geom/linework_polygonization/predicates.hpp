#pragma once

// Exact meeting places of two straight segments. Coordinates must lie within ±2^53 (the
// linework entry refuses others), which keeps every cross product exact in 128 bits.

#include "data_models/model_ops/geom/linework_polygonization/linework_types.hpp"

#include <optional>
#include <vector>

namespace geom::noding {

// Every place where the two segments cross, touch or overlap, as exact parameters (t on the
// first, u on the second, both in [0, 1]): none, one, or up to four for a collinear overlap.
std::vector<SplitPair> segment_pair_parameters(const LineworkSegment& first,
                                               const LineworkSegment& second);

// For two segments on one line: a pair for each of first's start, first's end, second's start
// and second's end (in this order) that lies on both segments.
std::vector<SplitPair> collinear_overlap_parameters(const LineworkSegment& first,
                                                    const LineworkSegment& second);

// The pair of a point on the common line of two collinear segments when it lies on both.
std::optional<SplitPair> shared_point_parameters(const LineworkSegment& first,
                                                 const LineworkSegment& second, CoordinateInt64 px,
                                                 CoordinateInt64 py);

// The parameter of a point that lies on the segment's line (taken along y when vertical).
ExactRational point_parameter_on_segment(const LineworkSegment& segment, CoordinateInt64 px,
                                         CoordinateInt64 py);

// The exact point at parameter t; t = 0 and t = 1 give the endpoints themselves.
RationalPoint point_at_parameter(const LineworkSegment& segment, const ExactRational& t);

}  // namespace geom::noding
