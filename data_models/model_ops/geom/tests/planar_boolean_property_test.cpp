// Planar booleans checked against an independent exact computation on seeded random polygon
// pairs: the exact area of {winding(subjects) ≠ 0 and winding(clips) = 0} by a slab
// decomposition in rational arithmetic, and point containment with exact orientation tests.
// The solver rounds intersection vertices to the integer grid, so the area may differ by what
// moving each result vertex by about one unit can change, and sample points close to any edge
// are left out.

#include <gtest/gtest.h>

#include <gmpxx.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "data_models/model_ops/geom/planar_boolean_batch.hpp"
#include "data_models/model_ops/geom/tests/planar_canonical.hpp"

namespace geom::planar_boolean {
namespace {

using Ring = std::vector<KernelPoint>;
using Rings = std::vector<Ring>;

struct Edge {
  KernelPoint a;
  KernelPoint b;
  bool clip = false;
};

std::vector<Edge> edges_of(const Rings& rings, bool clip) {
  std::vector<Edge> out;
  for (const Ring& ring : rings) {
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const KernelPoint& a = ring[i];
      const KernelPoint& b = ring[(i + 1) % ring.size()];
      if (a != b) out.push_back({a, b, clip});
    }
  }
  return out;
}

__int128 orient(const KernelPoint& a, const KernelPoint& b, const KernelPoint& c) {
  return static_cast<__int128>(b.x - a.x) * (c.y - a.y) -
         static_cast<__int128>(b.y - a.y) * (c.x - a.x);
}

// Winding number of a closed ring set about an integer point not on any edge.
int winding(const Rings& rings, const KernelPoint& p) {
  int w = 0;
  for (const Ring& ring : rings) {
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const KernelPoint& a = ring[i];
      const KernelPoint& b = ring[(i + 1) % ring.size()];
      if (a.y <= p.y) {
        if (b.y > p.y && orient(a, b, p) > 0) ++w;
      } else if (b.y <= p.y && orient(a, b, p) < 0) {
        --w;
      }
    }
  }
  return w;
}

// ---- Exact reference area by vertical slabs -----------------------------------------------

mpq_class y_at(const Edge& e, const mpq_class& x) {
  const mpq_class t = (x - e.a.x) / mpq_class(e.b.x - e.a.x);
  return mpq_class(e.a.y) + t * mpq_class(e.b.y - e.a.y);
}

// x of the proper crossing of two edges, when they cross in one point.
bool crossing_x(const Edge& p, const Edge& q, mpq_class& x) {
  const mpz_class rx = mpz_class(p.b.x) - p.a.x, ry = mpz_class(p.b.y) - p.a.y;
  const mpz_class sx = mpz_class(q.b.x) - q.a.x, sy = mpz_class(q.b.y) - q.a.y;
  const mpz_class denom = rx * sy - ry * sx;
  if (denom == 0) return false;
  const mpz_class qpx = mpz_class(q.a.x) - p.a.x, qpy = mpz_class(q.a.y) - p.a.y;
  mpq_class t(qpx * sy - qpy * sx, denom);
  mpq_class u(qpx * ry - qpy * rx, denom);
  t.canonicalize();
  u.canonicalize();
  if (t < 0 || t > 1 || u < 0 || u > 1) return false;
  x = mpq_class(p.a.x) + mpq_class(t * rx);
  return true;
}

mpq_class reference_area(const Rings& subjects, const Rings& clips) {
  std::vector<Edge> edges = edges_of(subjects, false);
  const std::vector<Edge> clip_edges = edges_of(clips, true);
  edges.insert(edges.end(), clip_edges.begin(), clip_edges.end());
  std::vector<mpq_class> xs;
  for (const Edge& e : edges) {
    xs.emplace_back(e.a.x);
    xs.emplace_back(e.b.x);
  }
  for (std::size_t i = 0; i < edges.size(); ++i) {
    for (std::size_t j = i + 1; j < edges.size(); ++j) {
      mpq_class x;
      if (crossing_x(edges[i], edges[j], x)) xs.push_back(x);
    }
  }
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());

  mpq_class area = 0;
  struct Crossing {
    mpq_class y_mid, y_sum;
    int direction;
    bool clip;
  };
  for (std::size_t s = 0; s + 1 < xs.size(); ++s) {
    const mpq_class& xa = xs[s];
    const mpq_class& xb = xs[s + 1];
    const mpq_class xm = (xa + xb) / 2;
    std::vector<Crossing> crossing;
    for (const Edge& e : edges) {
      const std::int64_t lo = std::min(e.a.x, e.b.x), hi = std::max(e.a.x, e.b.x);
      if (lo == hi || !(mpq_class(lo) <= xa && xb <= mpq_class(hi))) continue;
      crossing.push_back({y_at(e, xm), y_at(e, xa) + y_at(e, xb), e.b.x > e.a.x ? 1 : -1, e.clip});
    }
    std::sort(crossing.begin(), crossing.end(),
              [](const Crossing& l, const Crossing& r) { return l.y_mid < r.y_mid; });
    int ws = 0, wc = 0;
    for (std::size_t k = 0; k + 1 < crossing.size(); ++k) {
      (crossing[k].clip ? wc : ws) += crossing[k].direction;
      if (ws != 0 && wc == 0) {
        area += (xb - xa) * (crossing[k + 1].y_sum - crossing[k].y_sum) / 2;
      }
    }
  }
  return area;
}

// ---- Result measures ----------------------------------------------------------------------

mpq_class result_area(const PlanarPolygonSet& set) {
  mpz_class doubled = 0;
  auto ring_area = [](const Ring& ring) {
    mpz_class sum = 0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const auto& p = ring[i];
      const auto& q = ring[(i + 1) % ring.size()];
      sum += mpz_class(p.x) * q.y - mpz_class(q.x) * p.y;
    }
    return mpz_class(abs(sum));
  };
  for (const auto& polygon : set.polygons) {
    doubled += ring_area(polygon.outer);
    for (const auto& hole : polygon.holes) doubled -= ring_area(hole);
  }
  mpq_class area(doubled, 2);
  area.canonicalize();
  return area;
}

double perimeter(const Rings& rings) {
  double sum = 0;
  for (const Ring& ring : rings) {
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const auto& p = ring[i];
      const auto& q = ring[(i + 1) % ring.size()];
      sum += std::hypot(static_cast<double>(q.x - p.x), static_cast<double>(q.y - p.y));
    }
  }
  return sum;
}

Rings result_rings(const PlanarPolygonSet& set) {
  Rings rings;
  for (const auto& polygon : set.polygons) {
    rings.push_back(polygon.outer);
    rings.insert(rings.end(), polygon.holes.begin(), polygon.holes.end());
  }
  return rings;
}

// Crossing parity over all result rings (outer boundaries and their holes).
bool inside_result(const Rings& rings, const KernelPoint& p) {
  bool inside = false;
  for (const Ring& ring : rings) {
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const KernelPoint& a = ring[i];
      const KernelPoint& b = ring[(i + 1) % ring.size()];
      if ((a.y > p.y) != (b.y > p.y)) {
        const __int128 o = orient(a, b, p);
        if ((b.y > a.y && o > 0) || (b.y < a.y && o < 0)) inside = !inside;
      }
    }
  }
  return inside;
}

long double distance_to_segment(const KernelPoint& p, const KernelPoint& a, const KernelPoint& b) {
  const long double dx = static_cast<long double>(b.x - a.x),
                    dy = static_cast<long double>(b.y - a.y);
  const long double px = static_cast<long double>(p.x - a.x),
                    py = static_cast<long double>(p.y - a.y);
  const long double len2 = dx * dx + dy * dy;
  long double t = len2 > 0 ? (px * dx + py * dy) / len2 : 0;
  t = std::clamp(t, 0.0L, 1.0L);
  return std::hypot(px - t * dx, py - t * dy);
}

bool near_any_edge(const KernelPoint& p, const std::vector<const Rings*>& sets,
                   long double margin) {
  for (const Rings* rings : sets) {
    for (const Ring& ring : *rings) {
      for (std::size_t i = 0; i < ring.size(); ++i) {
        if (distance_to_segment(p, ring[i], ring[(i + 1) % ring.size()]) < margin) return true;
      }
    }
  }
  return false;
}

// ---- Seeded shapes ------------------------------------------------------------------------

class Shapes {
 public:
  explicit Shapes(std::uint32_t seed) : rng_(seed) {}

  std::int64_t uniform(std::int64_t lo, std::int64_t hi) {
    return std::uniform_int_distribution<std::int64_t>(lo, hi)(rng_);
  }

  // A simple star-shaped polygon about (cx, cy).
  Ring star(std::int64_t cx, std::int64_t cy, std::int64_t radius, int vertices) {
    std::vector<double> angles;
    for (int i = 0; i < vertices; ++i) {
      angles.push_back(std::uniform_real_distribution<double>(0, 2 * std::numbers::pi)(rng_));
    }
    std::sort(angles.begin(), angles.end());
    Ring ring;
    for (double angle : angles) {
      const double r = static_cast<double>(uniform(radius / 5, radius));
      const KernelPoint p{cx + std::llround(r * std::cos(angle)),
                          cy + std::llround(r * std::sin(angle))};
      if (ring.empty() || ring.back() != p) ring.push_back(p);
    }
    if (ring.size() >= 2 && ring.front() == ring.back()) ring.pop_back();
    if (uniform(0, 1) == 1) std::reverse(ring.begin(), ring.end());
    return ring;
  }

  // Arbitrary points: usually self-intersecting.
  Ring scribble(std::int64_t extent, int vertices) {
    Ring ring;
    for (int i = 0; i < vertices; ++i)
      ring.push_back({uniform(-extent, extent), uniform(-extent, extent)});
    return ring;
  }

  // A rectilinear staircase polygon on a coarse grid, so that pairs share edges and vertices.
  Ring grid_rect() {
    const std::int64_t x0 = uniform(0, 6) * 10, y0 = uniform(0, 6) * 10;
    return geom::testing::rect(x0, y0, x0 + uniform(1, 4) * 10, y0 + uniform(1, 4) * 10);
  }

 private:
  std::mt19937 rng_;
};

struct PairCase {
  std::string kind;
  Rings subjects;
  Rings clips;
};

Ring translated(Ring ring, std::int64_t dx, std::int64_t dy) {
  for (auto& p : ring) p = {p.x + dx, p.y + dy};
  return ring;
}

PairCase make_case(int index) {
  Shapes shapes(static_cast<std::uint32_t>(7919 * index + 17));
  switch (index % 9) {
    case 0:
      return {"two stars", {shapes.star(0, 0, 1000, 12)}, {shapes.star(300, -200, 900, 10)}};
    case 1:
      return {"star union minus star",
              {shapes.star(0, 0, 1000, 9), shapes.star(600, 100, 800, 11)},
              {shapes.star(200, 200, 500, 8)}};
    case 2: {
      // Shared edges, shared vertices and collinear overlaps on a grid.
      return {"grid rectangles",
              {shapes.grid_rect(), shapes.grid_rect()},
              {shapes.grid_rect(), shapes.grid_rect()}};
    }
    case 3: {
      // The same polygon twice, or shifted by one unit: slivers of width one.
      const Ring a = shapes.star(0, 0, 2000, 10);
      const std::int64_t d = shapes.uniform(0, 1);
      return {"identical or one unit apart", {a}, {translated(a, d, d)}};
    }
    case 4:
      return {"self-intersecting subject", {shapes.scribble(1000, 9)}, {shapes.star(0, 0, 400, 7)}};
    case 5: {
      // Opposite orientations cancel under the non-zero rule only where both wind.
      Ring a = shapes.star(0, 0, 1000, 8);
      Ring b = shapes.star(100, 100, 1000, 8);
      if (geom::testing::doubled_area(a) < 0) std::reverse(a.begin(), a.end());
      if (geom::testing::doubled_area(b) > 0) std::reverse(b.begin(), b.end());
      return {"opposite windings", {a, b}, {}};
    }
    case 6: {
      // Near ±2^53 and beyond: compact shapes far from the origin.
      const std::int64_t base =
          (std::int64_t{1} << 53) * (index % 2 == 0 ? 1 : -1) + shapes.uniform(-1000, 1000);
      return {"near 2^53",
              {translated(shapes.star(0, 0, 5000, 10), base, -base)},
              {translated(shapes.star(1000, 0, 4000, 9), base, -base)}};
    }
    case 7: {
      // A clip touching the subject at one vertex and along part of an edge.
      const Ring a = geom::testing::rect(0, 0, 100, 100);
      const Ring touching = {{100, 100}, {150, 120}, {120, 150}};
      const Ring along = {{20, 0}, {60, 0}, {40, -30}};
      return {"touching clips", {a, shapes.star(50, 50, 40, 6)}, {touching, along}};
    }
    default:
      // Large coordinates spread over most of the safe range.
      return {"wide",
              {shapes.star(0, 0, std::int64_t{1} << 50, 7)},
              {shapes.star(std::int64_t{1} << 48, 0, std::int64_t{1} << 49, 7)}};
  }
}

TEST(PlanarBooleanProperty, AgreesWithExactAreaAndContainment) {
  constexpr int kCases = 360;
  for (int index = 0; index < kCases; ++index) {
    PairCase c = make_case(index);
    std::erase_if(c.subjects, [](const Ring& r) { return r.size() < 3; });
    std::erase_if(c.clips, [](const Ring& r) { return r.size() < 3; });
    PlanarBooleanRequest request;
    request.subjects = c.subjects;
    request.clips = c.clips;
    request.maximum_input_error = 1;
    auto solved = solve_batch(std::span(&request, 1));
    ASSERT_TRUE(solved) << index << " " << c.kind << ": " << solved.error();
    const PlanarPolygonSet& set = solved->front();
    const Rings result = result_rings(set);

    // Area, with the slack that rounding each result vertex by about one unit allows.
    const mpq_class expected = reference_area(c.subjects, c.clips);
    const mpq_class got = result_area(set);
    const double slack = 1.5 * perimeter(result) + 4;
    const double difference = std::fabs(mpq_class(got - expected).get_d());
    EXPECT_LE(difference, slack) << index << " " << c.kind << ": area " << got.get_d()
                                 << " expected " << expected.get_d();

    // Containment at sample points away from every edge.
    std::int64_t min_x = INT64_MAX, max_x = INT64_MIN, min_y = INT64_MAX, max_y = INT64_MIN;
    for (const Ring& ring : c.subjects) {
      for (const auto& p : ring) {
        min_x = std::min(min_x, p.x);
        max_x = std::max(max_x, p.x);
        min_y = std::min(min_y, p.y);
        max_y = std::max(max_y, p.y);
      }
    }
    // Rounded intersection vertices never leave the subjects' bounding box.
    for (const Ring& ring : result) {
      for (const auto& p : ring) {
        EXPECT_TRUE(p.x >= min_x && p.x <= max_x && p.y >= min_y && p.y <= max_y)
            << index << " " << c.kind << " vertex (" << p.x << ", " << p.y << ")";
      }
    }

    Shapes sampler(static_cast<std::uint32_t>(index + 1));
    const std::vector<const Rings*> all = {&c.subjects, &c.clips, &result};
    int checked = 0;
    for (int s = 0; s < 200; ++s) {
      const KernelPoint p{sampler.uniform(min_x, max_x), sampler.uniform(min_y, max_y)};
      if (near_any_edge(p, all, 3.0L)) continue;
      const bool want = winding(c.subjects, p) != 0 && winding(c.clips, p) == 0;
      EXPECT_EQ(inside_result(result, p), want)
          << index << " " << c.kind << " at (" << p.x << ", " << p.y << ")";
      ++checked;
    }
    EXPECT_GT(checked, 0) << index << " " << c.kind;
  }
}

}  // namespace
}  // namespace geom::planar_boolean
