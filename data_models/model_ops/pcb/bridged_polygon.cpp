#include "data_models/model_ops/pcb/bridged_polygon.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include <boost/function_output_iterator.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <boost/geometry/strategies/relate/cartesian.hpp>
#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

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
// Open-addressing tables: a zone fill has hundreds of thousands of points, and a node per entry
// would cost more in allocation than the lookups themselves.
using PointSet = boost::unordered_flat_set<KernelPoint, PointHash>;

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using TreePoint = bg::model::point<std::int64_t, 2, bg::cs::cartesian>;
using TreeBox = bg::model::box<TreePoint>;
using FirstPointTree = bgi::rtree<std::pair<TreePoint, std::size_t>, bgi::quadratic<16>>;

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
  if (m >= std::numeric_limits<std::uint32_t>::max()) {
    return base::fail("zone polygon has too many points");
  }
  // Each distinct point is numbered once; edges and successors are then kept by number.
  boost::unordered_flat_map<KernelPoint, std::uint32_t, PointHash> number_of;
  number_of.reserve(m);
  std::vector<KernelPoint> point_of;
  point_of.reserve(m);
  std::vector<std::uint32_t> numbers(m);
  for (std::size_t k = 0; k < m; ++k) {
    const auto [it, added] =
        number_of.try_emplace(points[k], static_cast<std::uint32_t>(point_of.size()));
    if (added) point_of.push_back(points[k]);
    numbers[k] = it->second;
  }
  const auto edge_key = [](std::uint32_t from, std::uint32_t to) {
    return (std::uint64_t{from} << 32) | to;
  };

  // A bridge is an edge walked once each way; both walks cancel and leave attachment points.
  boost::unordered_flat_map<std::uint64_t, std::uint64_t> edges;
  edges.reserve(m);
  PointSet attachments;
  for (std::size_t k = 0; k < m; ++k) {
    const std::uint32_t from = numbers[k];
    const std::uint32_t to = numbers[(k + 1) % m];
    const auto reverse = edges.find(edge_key(to, from));
    if (reverse != edges.end() && reverse->second > 0) {
      --reverse->second;
      attachments.insert(point_of[from]);
      attachments.insert(point_of[to]);
    } else {
      ++edges[edge_key(from, to)];
    }
  }

  constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
  std::vector<std::uint32_t> successor(point_of.size(), kNone);
  std::vector<bool> target(point_of.size(), false);
  std::size_t successors = 0;
  for (const auto& [key, count] : edges) {
    if (count == 0) continue;
    if (count > 1) return base::fail("ambiguous zone bridge graph");
    const auto from = static_cast<std::uint32_t>(key >> 32);
    const auto to = static_cast<std::uint32_t>(key);
    if (successor[from] != kNone) return base::fail("ambiguous zone bridge graph");
    if (target[to]) return base::fail("ambiguous zone bridge graph");
    successor[from] = to;
    target[to] = true;
    ++successors;
  }
  // Every point with a successor is some edge's target, and there are as many targets as
  // successors, so the edges close into cycles.
  bool closed = successors != 0;
  for (std::size_t i = 0; closed && i < point_of.size(); ++i) {
    closed = successor[i] == kNone || target[i];
  }
  if (!closed) return base::fail("zone bridges do not leave closed boundary cycles");

  // Each cycle starts at the least point not yet on a cycle.
  std::vector<std::uint32_t> starts;
  starts.reserve(successors);
  for (std::uint32_t i = 0; i < point_of.size(); ++i) {
    if (successor[i] != kNone) starts.push_back(i);
  }
  std::sort(starts.begin(), starts.end(), [&](std::uint32_t a, std::uint32_t b) {
    return PointLess{}(point_of[a], point_of[b]);
  });
  std::vector<BoundaryCycle> cycles;
  for (const std::uint32_t start : starts) {
    if (successor[start] == kNone) continue;
    BoundaryCycle cycle;
    std::uint32_t current = start;
    for (;;) {
      cycle.push_back(point_of[current]);
      const std::uint32_t next = successor[current];
      if (next == kNone) return base::fail("open zone bridge cycle");
      successor[current] = kNone;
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

  // Each ring is located in every ring whose box holds its first point; the boxes are found
  // through an index of first points, so rings far apart are never compared.
  const std::size_t n = rings.size();
  std::vector<std::pair<TreePoint, std::size_t>> firsts;
  firsts.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    firsts.emplace_back(TreePoint(rings[i].front().x, rings[i].front().y), i);
  }
  const FirstPointTree first_points(firsts.begin(), firsts.end());
  // inside[o]: the rings inside ring o, in ascending order.
  std::vector<std::vector<std::size_t>> inside(n);
  std::vector<std::int32_t> depths(n, 0);
  std::vector<std::size_t> candidates;
  for (std::size_t o = 0; o < n; ++o) {
    const Box box = box_of(rings[o]);
    candidates.clear();
    first_points.query(
        bgi::intersects(TreeBox(TreePoint(box.min_x, box.min_y), TreePoint(box.max_x, box.max_y))),
        boost::make_function_output_iterator([&](const std::pair<TreePoint, std::size_t>& hit) {
          candidates.push_back(hit.second);
        }));
    std::sort(candidates.begin(), candidates.end());
    // The ring's edges, prepared once for all the points located in it.
    std::optional<std::vector<geom::ring_topology::PolygonEdge>> edges;
    for (const std::size_t i : candidates) {
      if (i == o) continue;
      const KernelPoint& first = rings[i].front();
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
        inside[o].push_back(i);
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
    // The rings inside it one level deeper are its immediate holes, as is_immediate_hole says
    // for a containment table; the lists here hold only the pairs that contain.
    for (const std::size_t i : inside[o]) {
      if (depths[i] != depths[o] + 1) continue;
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
