#include "data_models/model_ops/geom/linework_polygonization/faces.hpp"

#include "data_models/model_ops/geom/kernel_orderings.hpp"
#include "data_models/model_ops/geom/rational_predicates.hpp"

#include <algorithm>
#include <map>

namespace geom::faces {
namespace {

constexpr const char* kCellBudget = "linework enclosed-cell budget exceeded";
constexpr const char* kReverseAbsent = "linework reverse halfedge is absent";
constexpr const char* kUnrelatedVisited = "linework face walk entered an unrelated visited edge";

// The planar graph of the pieces: vertices in point order and, per vertex, its neighbours in
// counter-clockwise order with one visited flag per outgoing halfedge.
struct LineworkGraph {
  std::vector<RationalPoint> vertices;
  std::vector<std::vector<std::uint32_t>> neighbours;
  std::vector<std::vector<bool>> visited;
};

LineworkGraph build_graph(const NodedEdgeSet& edges) {
  LineworkGraph graph;
  std::vector<std::pair<RationalPoint, std::size_t>> indexed;
  indexed.reserve(edges.size() * 2);
  for (const NodedEdge& edge : edges) {
    indexed.emplace_back(edge.start, indexed.size());
    indexed.emplace_back(edge.end, indexed.size());
  }
  std::stable_sort(indexed.begin(), indexed.end(), IndexedPointOrder{});
  std::map<RationalPoint, std::uint32_t> index;
  for (auto& [point, position] : indexed) {
    if (!graph.vertices.empty() && graph.vertices.back() == point) continue;
    index.emplace(point, static_cast<std::uint32_t>(graph.vertices.size()));
    graph.vertices.push_back(std::move(point));
  }
  graph.neighbours.resize(graph.vertices.size());
  for (const NodedEdge& edge : edges) {
    const std::uint32_t i = index.find(edge.start)->second;
    const std::uint32_t j = index.find(edge.end)->second;
    graph.neighbours[i].push_back(j);
    graph.neighbours[j].push_back(i);
  }
  graph.visited.resize(graph.vertices.size());
  for (std::size_t v = 0; v < graph.vertices.size(); ++v) {
    auto& list = graph.neighbours[v];
    if (list.size() >= 2) {
      std::stable_sort(list.begin(), list.end(), NeighbourOrder{graph.vertices[v], graph.vertices});
    }
    graph.visited[v].assign(list.size(), false);
  }
  return graph;
}

// Splits one closed walk (a, …, a) into its simple cycles and keeps those of positive area.
base::Status collect_cycles(const LineworkGraph& graph, const std::vector<std::uint32_t>& walk,
                            std::uint64_t max_enclosed_cells, std::vector<EnclosedCell>& cells) {
  std::vector<std::uint32_t> stack;
  std::map<std::uint32_t, std::size_t> position;
  for (const std::uint32_t v : walk) {
    const auto found = position.find(v);
    if (found == position.end()) {
      position.emplace(v, stack.size());
      stack.push_back(v);
      continue;
    }
    const std::size_t p = found->second;
    if (stack.size() - p >= 3) {
      EnclosedCell cycle;
      cycle.reserve(stack.size() - p);
      for (std::size_t k = p; k < stack.size(); ++k) cycle.push_back(graph.vertices[stack[k]]);
      if (sgn(rational_cycle_doubled_area(cycle)) > 0) {
        if (cells.size() >= max_enclosed_cells) return base::fail(kCellBudget);
        cells.push_back(std::move(cycle));
      }
    }
    for (std::size_t k = p + 1; k < stack.size(); ++k) position.erase(stack[k]);
    stack.resize(p + 1);
  }
  return base::ok();
}

}  // namespace

base::Result<std::vector<EnclosedCell>> extract_enclosed_cells(const NodedEdgeSet& edges,
                                                               std::uint64_t max_enclosed_cells) {
  LineworkGraph graph = build_graph(edges);
  std::vector<EnclosedCell> cells;
  std::vector<std::uint32_t> walk;
  const auto vertex_count = static_cast<std::uint32_t>(graph.vertices.size());
  for (std::uint32_t a = 0; a < vertex_count; ++a) {
    for (std::size_t slot = 0; slot < graph.neighbours[a].size(); ++slot) {
      if (graph.visited[a][slot]) continue;
      const std::uint32_t b = graph.neighbours[a][slot];
      // Walk the face to the left of (a, b), always turning to the first neighbour clockwise
      // from the reverse halfedge.
      walk.clear();
      std::uint32_t s = a;
      std::size_t s_slot = slot;
      while (true) {
        if (graph.visited[s][s_slot]) return base::fail(kUnrelatedVisited);
        graph.visited[s][s_slot] = true;
        walk.push_back(s);
        const std::uint32_t t = graph.neighbours[s][s_slot];
        const auto& around = graph.neighbours[t];
        const auto back = std::find(around.begin(), around.end(), s);
        if (back == around.end()) return base::fail(kReverseAbsent);
        const std::size_t n = around.size();
        const std::size_t k = static_cast<std::size_t>(back - around.begin());
        const std::size_t next_slot = (k + n - 1) % n;
        if (t == a && around[next_slot] == b) break;
        s = t;
        s_slot = next_slot;
      }
      walk.push_back(a);
      TARN_TRY_STATUS(collect_cycles(graph, walk, max_enclosed_cells, cells));
    }
  }
  return cells;
}

}  // namespace geom::faces
