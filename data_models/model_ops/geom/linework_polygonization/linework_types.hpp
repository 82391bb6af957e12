#pragma once

// Records of linework polygonization: loose input segments, the work budgets, exact meeting
// places and the noded pieces handed from noding to face extraction.

#include "data_models/model_ops/geom/exact_numbers.hpp"

#include <cstdint>
#include <set>

namespace geom {

// A straight segment from (x0, y0) to (x1, y1) in integer nanometres.
struct LineworkSegment {
  CoordinateInt64 x0 = 0;
  CoordinateInt64 y0 = 0;
  CoordinateInt64 x1 = 0;
  CoordinateInt64 y1 = 0;

  friend bool operator==(const LineworkSegment&, const LineworkSegment&) = default;
};

// The budgets of one linework polygonization, in this order.
struct LineworkLimits {
  std::uint64_t max_input_segments = 65536;
  std::uint64_t max_pair_checks = 8'000'000;
  std::uint64_t max_split_edges = 262144;
  std::uint64_t max_enclosed_cells = 131072;
};

// Hard ceilings of the budgets; the linework entry refuses larger (or zero) values.
inline constexpr LineworkLimits kLineworkLimitCeilings{};

// Parameters of one meeting place of two segments: t along the first, u along the second.
struct SplitPair {
  ExactRational t;
  ExactRational u;

  friend bool operator==(const SplitPair& a, const SplitPair& b) {
    return a.t == b.t && a.u == b.u;
  }
};

// The working form of a canonical segment: it starts at its lexicographically smaller end, so
// min_x = x0 and max_x = x1. Bounds are closed.
struct LineworkEdge {
  CoordinateInt64 x0 = 0;
  CoordinateInt64 y0 = 0;
  CoordinateInt64 x1 = 0;
  CoordinateInt64 y1 = 0;
  CoordinateInt64 min_x = 0;
  CoordinateInt64 max_x = 0;
  CoordinateInt64 min_y = 0;
  CoordinateInt64 max_y = 0;
};

// One piece of noded linework; start precedes end in point order.
struct NodedEdge {
  RationalPoint start;
  RationalPoint end;

  friend bool operator==(const NodedEdge& a, const NodedEdge& b) {
    return a.start == b.start && a.end == b.end;
  }
  friend bool operator<(const NodedEdge& a, const NodedEdge& b) {
    if (a.start < b.start) return true;
    if (b.start < a.start) return false;
    return a.end < b.end;
  }
};

// The noder's result: pieces ordered by (start.x, start.y, end.x, end.y); equal pieces merge.
using NodedEdgeSet = std::set<NodedEdge>;

}  // namespace geom
