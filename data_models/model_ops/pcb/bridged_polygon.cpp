#include "data_models/model_ops/pcb/bridged_polygon.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "data_models/model_ops/geom/ring_assembly/ring_assembly.hpp"
#include "data_models/model_ops/geom/ring_topology/ring_topology.hpp"
#include "data_models/model_ops/geom/semantic/ring_area.hpp"
#include "data_models/model_ops/geom/semantic/ring_path_validation.hpp"

namespace pcb::bridged_polygon {

namespace {

using geom::KernelPoint;

constexpr std::int64_t kExactLimit = std::int64_t{1} << 53;
constexpr std::string_view kKernelPrefix = "zone polygon geometry: ";

struct PointLess {
  bool operator()(const KernelPoint& a, const KernelPoint& b) const {
    return a.x != b.x ? a.x < b.x : a.y < b.y;
  }
};

using EdgeKey = std::array<std::int64_t, 4>;

// Hashes for lookups only; every order comes from PointLess.
std::size_t mix(std::size_t seed, std::int64_t value) {
  std::uint64_t v =
      static_cast<std::uint64_t>(value) + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
  v = (v ^ (v >> 30)) * 0xbf58476d1ce4e5b9ull;
  v = (v ^ (v >> 27)) * 0x94d049bb133111ebull;
  return static_cast<std::size_t>(v ^ (v >> 31)) ^ seed;
}
struct PointHash {
  std::size_t operator()(const KernelPoint& p) const { return mix(mix(0, p.x), p.y); }
};
struct EdgeHash {
  std::size_t operator()(const EdgeKey& e) const {
    return mix(mix(mix(mix(0, e[0]), e[1]), e[2]), e[3]);
  }
};
using PointSet = std::unordered_set<KernelPoint, PointHash>;

std::unexpected<std::string> kernel_failure(const std::string& message) {
  return base::fail(std::string(kKernelPrefix) + message);
}

bool in_exact_range(const KernelPoint& p) {
  return p.x >= -kExactLimit && p.x <= kExactLimit && p.y >= -kExactLimit && p.y <= kExactLimit;
}

// Consecutive repeats collapse to their first point; one closing repeat of the first point goes.
SourcePolygon cleaned(const SourcePolygon& points) {
  SourcePolygon out;
  out.reserve(points.size());
  for (const KernelPoint& p : points) {
    if (out.empty() || out.back() != p) out.push_back(p);
  }
  if (out.size() >= 2 && out.front() == out.back()) out.pop_back();
  return out;
}

// Whether attachment point c lies on the straight segment from prev to next (and is neither end).
base::Result<bool> lies_between(const KernelPoint& prev, const KernelPoint& c,
                                const KernelPoint& next) {
  if (c == prev || c == next) return false;
  if (c.x < std::min(prev.x, next.x) || c.x > std::max(prev.x, next.x)) return false;
  if (c.y < std::min(prev.y, next.y) || c.y > std::max(prev.y, next.y)) return false;
  __int128 p1 = 0;
  __int128 p2 = 0;
  __int128 difference = 0;
  const bool overflow = __builtin_mul_overflow(static_cast<__int128>(c.x) - prev.x,
                                               static_cast<__int128>(next.y) - c.y, &p1) ||
                        __builtin_mul_overflow(static_cast<__int128>(c.y) - prev.y,
                                               static_cast<__int128>(next.x) - c.x, &p2) ||
                        __builtin_sub_overflow(p1, p2, &difference);
  if (overflow) return base::fail("bridge attachment exact arithmetic exceeds i128");
  return difference == 0;
}

// Removes, again and again, the first attachment point that lies straight between its
// neighbours. A removal changes only the neighbours of the points beside it, so instead of starting
// over the scan goes back one point (to the first point when the first or the last went): the same
// points go, in the same order, in time linear in the cycle.
base::Status simplify_cycle(BoundaryCycle& cycle, const PointSet& attachments) {
  const std::size_t n = cycle.size();
  std::vector<std::size_t> prev(n);
  std::vector<std::size_t> next(n);
  for (std::size_t k = 0; k < n; ++k) {
    prev[k] = (k + n - 1) % n;
    next[k] = (k + 1) % n;
  }
  std::size_t alive = n;
  std::size_t first = 0;
  std::size_t last = n - 1;
  std::size_t i = first;
  for (;;) {
    if (attachments.contains(cycle[i])) {
      auto straight = lies_between(cycle[prev[i]], cycle[i], cycle[next[i]]);
      if (!straight) return std::unexpected(std::move(straight).error());
      if (*straight) {
        next[prev[i]] = next[i];
        prev[next[i]] = prev[i];
        if (--alive < 3) return base::fail("recovered bridge cycle is degenerate");
        const bool ends = i == first || i == last;
        if (i == first) first = next[i];
        if (i == last) last = prev[i];
        i = ends ? first : prev[i];
        continue;
      }
    }
    if (i == last) break;
    i = next[i];
  }
  if (alive == n) return {};
  BoundaryCycle kept;
  kept.reserve(alive);
  for (std::size_t k = first;; k = next[k]) {
    kept.push_back(cycle[k]);
    if (k == last) break;
  }
  cycle = std::move(kept);
  return {};
}

struct Box {
  std::int64_t min_x, min_y, max_x, max_y;
  bool holds(const KernelPoint& p) const {
    return p.x >= min_x && p.x <= max_x && p.y >= min_y && p.y <= max_y;
  }
};

Box box_of(const std::vector<KernelPoint>& ring) {
  Box box{ring.front().x, ring.front().y, ring.front().x, ring.front().y};
  for (const KernelPoint& p : ring) {
    box.min_x = std::min(box.min_x, p.x);
    box.min_y = std::min(box.min_y, p.y);
    box.max_x = std::max(box.max_x, p.x);
    box.max_y = std::max(box.max_y, p.y);
  }
  return box;
}

}  // namespace

base::Result<std::vector<BoundaryCycle>> recover_boundary_cycles(
    std::span<const KernelPoint> points, bool simplify_attachments) {
  const std::size_t m = points.size();
  std::unordered_map<EdgeKey, std::uint64_t, EdgeHash> edges;
  edges.reserve(m);
  PointSet attachments;
  for (std::size_t k = 0; k < m; ++k) {
    const KernelPoint& from = points[k];
    const KernelPoint& to = points[(k + 1) % m];
    auto reverse = edges.try_emplace(EdgeKey{to.x, to.y, from.x, from.y}, 0).first;
    if (reverse->second > 0) {
      --reverse->second;
      attachments.insert(from);
      attachments.insert(to);
    } else {
      ++edges[EdgeKey{from.x, from.y, to.x, to.y}];
    }
  }

  std::unordered_map<KernelPoint, KernelPoint, PointHash> successor;
  successor.reserve(edges.size());
  PointSet targets;
  targets.reserve(edges.size());
  for (const auto& [key, count] : edges) {
    if (count == 0) continue;
    if (count > 1) return base::fail("ambiguous zone bridge graph");
    const KernelPoint from{key[0], key[1]};
    const KernelPoint to{key[2], key[3]};
    if (!successor.emplace(from, to).second) return base::fail("ambiguous zone bridge graph");
    if (!targets.insert(to).second) return base::fail("ambiguous zone bridge graph");
  }
  bool closed = !successor.empty() && successor.size() == targets.size();
  for (auto it = successor.begin(); closed && it != successor.end(); ++it) {
    closed = targets.contains(it->first);
  }
  if (!closed) return base::fail("zone bridges do not leave closed boundary cycles");

  // Each cycle starts at the least point not yet on a cycle.
  std::vector<KernelPoint> starts;
  starts.reserve(successor.size());
  for (const auto& [from, to] : successor) starts.push_back(from);
  std::sort(starts.begin(), starts.end(), PointLess{});
  std::vector<BoundaryCycle> cycles;
  for (const KernelPoint& start : starts) {
    if (!successor.contains(start)) continue;
    BoundaryCycle cycle;
    KernelPoint current = start;
    for (;;) {
      cycle.push_back(current);
      const auto found = successor.find(current);
      if (found == successor.end()) return base::fail("open zone bridge cycle");
      const KernelPoint next = found->second;
      successor.erase(found);
      if (next == start) break;
      current = next;
    }
    if (simplify_attachments) {
      if (cycle.size() < 3) return base::fail("recovered bridge cycle is degenerate");
      if (!attachments.empty()) TARN_TRY_STATUS(simplify_cycle(cycle, attachments));
    }
    cycles.push_back(std::move(cycle));
  }
  return cycles;
}

base::Result<geom::GeomRing2D> ring_from_points(BoundaryCycle cycle) {
  geom::GeomRing2D ring;
  ring.segs.assign(cycle.size(), geom::GeomPathSegmentLine{});
  ring.points = std::move(cycle);
  if (auto valid = geom::semantic::validate_ring_or_path(ring.points, ring.segs, true); !valid) {
    return kernel_failure(valid.error());
  }
  auto area = geom::semantic::ring_signed_area(ring);
  if (!area) return kernel_failure(area.error());
  if (*area < 0) geom::reverse_in_place(ring);
  return ring;
}

bool ring_order(std::span<const std::int32_t> depths,
                std::span<const std::vector<KernelPoint>> rings, std::size_t a, std::size_t b) {
  if (depths[a] != depths[b]) return depths[a] < depths[b];
  const KernelPoint& pa = rings[a].front();
  const KernelPoint& pb = rings[b].front();
  if (pa.x != pb.x) return pa.x < pb.x;
  return pa.y < pb.y;
}

void sort_rings(std::vector<std::size_t>& indices, std::span<const std::int32_t> depths,
                std::span<const std::vector<KernelPoint>> rings) {
  if (indices.size() < 2) return;
  std::stable_sort(indices.begin(), indices.end(),
                   [&](std::size_t a, std::size_t b) { return ring_order(depths, rings, a, b); });
}

bool is_immediate_hole(std::size_t candidate, std::size_t outer,
                       std::span<const std::int32_t> depths,
                       std::span<const std::vector<bool>> containment) {
  if (depths[candidate] != depths[outer] + 1) return false;
  return containment[outer][candidate];
}

base::Result<std::vector<geom::GeomPlanarRegion>> build_bridged_polygons(
    std::vector<SourcePolygon> source_polygons, bool simplify_attachments) {
  std::vector<std::vector<KernelPoint>> rings;
  for (const SourcePolygon& polygon : source_polygons) {
    for (const KernelPoint& p : polygon) {
      if (!in_exact_range(p)) {
        return kernel_failure("polygon coordinate exceeds the exact-integer range");
      }
    }
    if (polygon.size() < 2) return base::fail("source polygon requires at least three vertices");
    const SourcePolygon points = cleaned(polygon);
    if (points.size() < 3) return base::fail("source polygon requires at least three vertices");
    auto cycles = recover_boundary_cycles(points, simplify_attachments);
    if (!cycles) return std::unexpected(std::move(cycles).error());
    for (BoundaryCycle& cycle : *cycles) rings.push_back(std::move(cycle));
  }
  if (rings.empty()) return base::fail("source polygon has no contours");

  for (const std::vector<KernelPoint>& ring : rings) {
    if (auto simple = geom::ring_topology::validate_simple_polygon(ring); !simple) {
      return kernel_failure(simple.error());
    }
  }
  if (auto separate = geom::ring_topology::validate_separate_boundaries(rings); !separate) {
    return kernel_failure(separate.error());
  }

  // Every ordered pair is located; a ring's box only spares the exact test for a point outside it.
  const std::size_t n = rings.size();
  std::vector<Box> boxes;
  boxes.reserve(n);
  for (const std::vector<KernelPoint>& ring : rings) boxes.push_back(box_of(ring));
  std::vector<std::vector<bool>> contains(n, std::vector<bool>(n, false));
  std::vector<std::int32_t> depths(n, 0);
  for (std::size_t o = 0; o < n; ++o) {
    // The ring's edges, prepared once for all the points located in it.
    std::optional<std::vector<geom::ring_topology::PolygonEdge>> edges;
    for (std::size_t i = 0; i < n; ++i) {
      if (i == o) continue;
      const KernelPoint& first = rings[i].front();
      if (!boxes[o].holds(first)) continue;
      if (!edges) {
        auto prepared = geom::ring_topology::prepare_polygon_edges(
            geom::ring_topology::without_closing_repeat(rings[o]));
        if (!prepared) return kernel_failure(prepared.error());
        edges = std::move(*prepared);
      }
      auto location =
          geom::ring_topology::classify_point_in_prepared_polygon(*edges, first.x, first.y);
      if (!location) return kernel_failure(location.error());
      if (*location == geom::ring_topology::PolygonPointLocation::Boundary) {
        return base::fail("zone polygon boundaries touch");
      }
      if (*location == geom::ring_topology::PolygonPointLocation::Inside) {
        contains[o][i] = true;
        ++depths[i];
      }
    }
  }

  std::vector<geom::GeomRing2D> canonical;
  canonical.reserve(n);
  for (const std::vector<KernelPoint>& ring : rings) {
    auto made = ring_from_points(ring);
    if (!made) return std::unexpected(std::move(made).error());
    canonical.push_back(std::move(*made));
  }

  std::vector<std::size_t> outers;
  for (std::size_t i = 0; i < n; ++i) {
    if (depths[i] % 2 == 0) outers.push_back(i);
  }
  sort_rings(outers, depths, rings);

  std::vector<geom::GeomPlanarRegion> regions;
  regions.reserve(outers.size());
  for (const std::size_t o : outers) {
    geom::GeomPlanarRegion region;
    region.outer = canonical[o];
    for (std::size_t i = 0; i < n; ++i) {
      if (!is_immediate_hole(i, o, depths, contains)) continue;
      geom::GeomRing2D hole = canonical[i];
      geom::reverse_in_place(hole);
      if (!region.holes) region.holes.emplace();
      region.holes->push_back(std::move(hole));
    }
    if (auto valid = geom::semantic::validate_region(region); !valid) {
      return kernel_failure(valid.error());
    }
    regions.push_back(std::move(region));
  }
  return regions;
}

base::Result<std::vector<geom::GeomPlanarRegion>> build_bridged_polygons(
    std::span<const KernelPoint> source_polygon) {
  std::vector<SourcePolygon> polygons;
  polygons.emplace_back(source_polygon.begin(), source_polygon.end());
  return build_bridged_polygons(std::move(polygons), true);
}

}  // namespace pcb::bridged_polygon
