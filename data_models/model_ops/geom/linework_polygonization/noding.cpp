#include "data_models/model_ops/geom/linework_polygonization/noding.hpp"

#include "data_models/model_ops/geom/kernel_orderings.hpp"
#include "data_models/model_ops/geom/linework_polygonization/predicates.hpp"

#include <algorithm>

namespace geom::noding {
namespace {

constexpr const char* kSplitBudget = "linework split edge budget exceeded";
constexpr const char* kPairBudget = "linework pair-check budget exceeded";

LineworkSegment segment_of(const LineworkEdge& edge) {
  return LineworkSegment{edge.x0, edge.y0, edge.x1, edge.y1};
}

}  // namespace

SplitParameterSet::SplitParameterSet() {
  values_.insert(ExactRational(0));
  values_.insert(ExactRational(1));
}

bool SplitParameterSet::insert(const ExactRational& parameter) {
  return values_.insert(parameter).second;
}

std::vector<LineworkSegment> orient_nondegenerate_segments(std::span<const LineworkSegment> input) {
  std::vector<LineworkSegment> oriented;
  oriented.reserve(input.size());
  for (const LineworkSegment& s : input) {
    if (s.x0 == s.x1 && s.y0 == s.y1) continue;
    const bool start_smaller = s.x0 < s.x1 || (s.x0 == s.x1 && s.y0 < s.y1);
    oriented.push_back(start_smaller ? s : LineworkSegment{s.x1, s.y1, s.x0, s.y0});
  }
  return oriented;
}

std::vector<LineworkSegment> collect_segment_set(std::vector<LineworkSegment> oriented) {
  std::stable_sort(oriented.begin(), oriented.end(), SegmentOrder{});
  oriented.erase(std::unique(oriented.begin(), oriented.end()), oriented.end());
  return oriented;
}

std::vector<LineworkEdge> build_edge_records(std::span<const LineworkSegment> segments) {
  std::vector<LineworkEdge> edges;
  edges.reserve(segments.size());
  for (const LineworkSegment& s : segments) {
    edges.push_back(LineworkEdge{s.x0, s.y0, s.x1, s.y1, s.x0, s.x1, std::min(s.y0, s.y1),
                                 std::max(s.y0, s.y1)});
  }
  return edges;
}

void sort_edges_by_bounds(std::vector<LineworkEdge>& edges) {
  if (edges.size() < 2) return;
  std::sort(edges.begin(), edges.end(), LineworkEdgeBoundsOrder{});
}

SplitParameterSet initial_split_set() { return SplitParameterSet{}; }

std::vector<SplitParameterSet> per_edge_split_sets(std::size_t count) {
  return std::vector<SplitParameterSet>(count);
}

std::vector<RationalPoint> split_points_of_edge(const LineworkEdge& edge,
                                                const SplitParameterSet& parameters) {
  const LineworkSegment segment = segment_of(edge);
  std::vector<RationalPoint> points;
  points.reserve(parameters.values().size());
  for (const ExactRational& t : parameters.values()) {
    points.push_back(point_at_parameter(segment, t));
  }
  return points;
}

base::Result<NodedEdgeSet> node_linework_segments(std::span<const LineworkSegment> segments,
                                                  const LineworkLimits& limits) {
  const std::vector<LineworkSegment> canonical =
      collect_segment_set(orient_nondegenerate_segments(segments));
  std::vector<LineworkEdge> edges = build_edge_records(canonical);
  sort_edges_by_bounds(edges);

  const std::size_t n = edges.size();
  std::uint64_t piece_count = n;
  if (piece_count > limits.max_split_edges) return base::fail(kSplitBudget);
  std::vector<SplitParameterSet> splits = per_edge_split_sets(n);

  std::uint64_t pair_count = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const LineworkEdge& a = edges[i];
    const LineworkSegment first = segment_of(a);
    for (std::size_t j = i + 1; j < n && edges[j].min_x <= a.max_x; ++j) {
      const LineworkEdge& b = edges[j];
      if (++pair_count > limits.max_pair_checks) return base::fail(kPairBudget);
      if (a.max_y < b.min_y || b.max_y < a.min_y) continue;
      for (const SplitPair& pair : segment_pair_parameters(first, segment_of(b))) {
        if (splits[i].insert(pair.t)) ++piece_count;
        if (splits[j].insert(pair.u)) ++piece_count;
        if (piece_count > limits.max_split_edges) return base::fail(kSplitBudget);
      }
    }
  }

  NodedEdgeSet result;
  for (std::size_t i = 0; i < n; ++i) {
    std::vector<RationalPoint> points = split_points_of_edge(edges[i], splits[i]);
    for (std::size_t k = 1; k < points.size(); ++k) {
      if (points[k - 1] == points[k]) continue;
      result.insert(NodedEdge{points[k - 1], points[k]});
    }
  }
  return result;
}

}  // namespace geom::noding
