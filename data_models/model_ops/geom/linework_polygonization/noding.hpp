#pragma once

// Exact noding of loose linework: every place where two segments meet becomes one shared exact
// point, and the segments are split there into pieces that meet only at their ends.

#include "base/result.hpp"
#include "data_models/model_ops/geom/linework_polygonization/linework_types.hpp"

#include <span>
#include <vector>

namespace geom::noding {

// An ordered set of split parameters along one edge; always holds 0 and 1.
class SplitParameterSet {
 public:
  SplitParameterSet();
  // Inserts a parameter; returns true when it was not present yet.
  bool insert(const ExactRational& parameter);
  const std::set<ExactRational>& values() const { return values_; }

 private:
  std::set<ExactRational> values_;
};

// Drops zero-length segments and orients the rest to start at their smaller endpoint.
std::vector<LineworkSegment> orient_nondegenerate_segments(std::span<const LineworkSegment> input);

// Sorts oriented segments in segment order and merges equal ones.
std::vector<LineworkSegment> collect_segment_set(std::vector<LineworkSegment> oriented);

// The working edge of each canonical segment, with its closed bounds.
std::vector<LineworkEdge> build_edge_records(std::span<const LineworkSegment> segments);

// Sorts edges by (min_x, max_x, min_y, max_y).
void sort_edges_by_bounds(std::vector<LineworkEdge>& edges);

SplitParameterSet initial_split_set();
std::vector<SplitParameterSet> per_edge_split_sets(std::size_t count);

// The points of an edge at its split parameters, ascending.
std::vector<RationalPoint> split_points_of_edge(const LineworkEdge& edge,
                                                const SplitParameterSet& parameters);

// Nodes the segments within the pair-check and split-edge budgets of the limits.
base::Result<NodedEdgeSet> node_linework_segments(std::span<const LineworkSegment> segments,
                                                  const LineworkLimits& limits);

}  // namespace geom::noding
