#include <algorithm>
#include <cmath>
#include <limits>

#include "cad/kicad_tobble/cad-text-realization/text_topology/topology.hpp"

namespace text::text_topology {

namespace {

constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);

TopologyError derived_error() {
  return {"$.work.derived_coordinate", "contour topology produced a nonfinite derived coordinate",
          TopologyErrorKind::InvalidGeometry};
}

// A broken internal expectation; valid data never gets here.
TopologyError consistency_error(const char* expectation) {
  return {"$", expectation, TopologyErrorKind::InvalidGeometry};
}

bool charge(std::uint64_t& counter, std::uint64_t amount, std::uint64_t limit) {
  if (amount > std::numeric_limits<std::uint64_t>::max() - counter) return false;
  if (counter + amount > limit) return false;
  counter += amount;
  return true;
}

TopologyError output_limit() {
  return limit_error("$.output.points", "output point limit exceeded");
}
TopologyError link_limit() {
  return limit_error("$.work.link_steps", "edge-link traversal limit exceeded");
}

TopologyOutcome<double> signed_area(const Contour& ring) {
  double sum = 0.0;
  const std::size_t n = ring.size();
  for (std::size_t i = 0; i < n; ++i) {
    const ContourPoint a = ring[i];
    const ContourPoint b = ring[(i + 1) % n];
    sum += a.x * b.y - b.x * a.y;
  }
  const double area = 0.5 * sum;
  if (!std::isfinite(area)) return std::unexpected(derived_error());
  return area;
}

struct EdgeSlot {
  bool populated = false;
  ContourPoint start;
  ContourPoint end;
  std::size_t next = 0;
};

}  // namespace

std::size_t ring_start_vertex(const Contour& ring) {
  const std::size_t n = ring.size();
  if (n == 0) return 0;
  double ymin = ring[0].y;
  for (const ContourPoint& p : ring) ymin = std::min(ymin, p.y);
  struct Run {
    std::size_t first;
    std::size_t last;
    std::size_t length;
  };
  std::vector<Run> runs;
  for (std::size_t j = 0; j < n; ++j) {
    if (ring[j].y != ymin || ring[(j + n - 1) % n].y == ymin) continue;
    std::size_t last = j;
    std::size_t length = 1;
    while (ring[(last + 1) % n].y == ymin) {
      last = (last + 1) % n;
      ++length;
    }
    runs.push_back(Run{j, last, length});
  }
  bool chose_long = false;
  std::size_t best = 0;
  double best_x = 0.0;
  for (const Run& run : runs) {
    if (run.length < 2) continue;
    double least = ring[run.first].x;
    for (std::size_t k = 0, v = run.first; k < run.length; ++k, v = (v + 1) % n) {
      least = std::min(least, ring[v].x);
    }
    if (!chose_long || least < best_x) {
      chose_long = true;
      best = run.last;
      best_x = least;
    }
  }
  if (chose_long) return (best + 1) % n;
  if (!runs.empty()) {
    bool chosen = false;
    for (const Run& run : runs) {
      if (!chosen || ring[run.first].x >= best_x) {
        chosen = true;
        best = run.first;
        best_x = ring[run.first].x;
      }
    }
    return (best + 1) % n;
  }
  std::size_t least = 0;
  for (std::size_t v = 1; v < n; ++v) {
    if (ring[v].x < ring[least].x) least = v;
  }
  return least;
}

BridgeRing describe_bridge_ring(const std::vector<Contour>& contours, std::size_t contour,
                                std::size_t start) {
  const Contour& ring = contours[contour];
  const std::size_t n = ring.size();
  BridgeRing record;
  record.contour = contour;
  record.start = start;
  record.min_x = ring[0].x;
  record.min_y = ring[0].y;
  for (const ContourPoint& p : ring) {
    record.min_x = std::min(record.min_x, p.x);
    record.min_y = std::min(record.min_y, p.y);
  }
  const std::size_t v = ring_start_vertex(ring);
  std::size_t bridge = v;
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t candidate = (v + k) % n;
    if (ring[candidate].x == record.min_x) {
      bridge = candidate;
      break;
    }
  }
  record.bridge_offset = (bridge + n - start % n) % n;
  return record;
}

TopologyOutcome<FractureResult> fracture_contours(const std::vector<Contour>& contours,
                                                  const TopologyLimits& limits) {
  // 1. Preparation.
  FractureResult result;
  TopologyWork& work = result.work;
  if (contours.size() > limits.max_contours) {
    return std::unexpected(limit_error("$.contours", "input contour limit exceeded"));
  }
  auto validated_outcome = validate_contours(contours, limits.max_input_points, work.input_points);
  if (!validated_outcome) return std::unexpected(validated_outcome.error());
  std::vector<Contour>& rings = *validated_outcome;
  auto entries_outcome =
      classify_containment(rings, limits.max_polygons, limits.max_containment_edge_checks, work);
  if (!entries_outcome) return std::unexpected(entries_outcome.error());
  const std::vector<NestEntry>& entries = *entries_outcome;

  // 2. Plain mode: nothing has a hole.
  const bool any_hole = std::any_of(entries.begin(), entries.end(),
                                    [](const NestEntry& e) { return !e.holes.empty(); });
  if (!any_hole) {
    for (const NestEntry& entry : entries) {
      if (!charge(work.output_points, rings[entry.outer].size(), limits.max_output_points)) {
        return std::unexpected(output_limit());
      }
      result.polygons.push_back(rings[entry.outer]);
    }
    return result;
  }

  // 3. Orientation: outer rings counter-clockwise (y up), holes clockwise.
  for (const NestEntry& entry : entries) {
    auto area = signed_area(rings[entry.outer]);
    if (!area) return std::unexpected(area.error());
    if (*area < 0.0) std::reverse(rings[entry.outer].begin(), rings[entry.outer].end());
    for (std::size_t hole : entry.holes) {
      auto hole_area = signed_area(rings[hole]);
      if (!hole_area) return std::unexpected(hole_area.error());
      if (*hole_area > 0.0) std::reverse(rings[hole].begin(), rings[hole].end());
    }
  }

  // 4. Entries.
  for (const NestEntry& entry : entries) {
    const Contour& outer = rings[entry.outer];
    if (outer.size() < 3) continue;
    if (entry.holes.empty()) {
      if (!charge(work.output_points, outer.size(), limits.max_output_points)) {
        return std::unexpected(output_limit());
      }
      const std::size_t s = ring_start_vertex(outer);
      Contour rotated;
      rotated.reserve(outer.size());
      rotated.insert(rotated.end(), outer.begin() + static_cast<std::ptrdiff_t>(s), outer.end());
      rotated.insert(rotated.end(), outer.begin(), outer.begin() + static_cast<std::ptrdiff_t>(s));
      result.polygons.push_back(std::move(rotated));
      continue;
    }

    // 5. Ring records and slot count.
    std::vector<BridgeRing> records;
    records.reserve(entry.holes.size() + 1);
    records.push_back(describe_bridge_ring(rings, entry.outer, ring_start_vertex(outer)));
    for (std::size_t hole : entry.holes) records.push_back(describe_bridge_ring(rings, hole, 0));
    std::stable_sort(records.begin() + 1, records.end(),
                     [](const BridgeRing& a, const BridgeRing& b) {
                       if (a.min_x != b.min_x) return a.min_x < b.min_x;
                       return a.min_y < b.min_y;
                     });
    std::uint64_t slot_count = 0;
    bool overflow = false;
    for (std::size_t r = 0; r < records.size(); ++r) {
      const std::uint64_t add = rings[records[r].contour].size() + (r == 0 ? 0 : 3);
      if (add > std::numeric_limits<std::uint64_t>::max() - slot_count) overflow = true;
      slot_count += add;
    }
    if (overflow) return std::unexpected(limit_error("$.edges", "edge slot count overflow"));
    if (!charge(work.edges, slot_count, limits.max_edges)) {
      return std::unexpected(limit_error("$.edges", "edge slot limit exceeded"));
    }

    // 6. Slot layout.
    std::vector<EdgeSlot> slots(static_cast<std::size_t>(slot_count));
    std::size_t free_slot = 0;
    for (std::size_t r = 0; r < records.size(); ++r) {
      BridgeRing& record = records[r];
      const Contour& ring = rings[record.contour];
      const std::size_t n = ring.size();
      record.first_slot = free_slot;
      for (std::size_t k = 0; k < n; ++k) {
        EdgeSlot& slot = slots[free_slot + k];
        slot.populated = true;
        slot.start = ring[(record.start + k) % n];
        slot.end = ring[(record.start + k + 1) % n];
        slot.next = k + 1 < n ? free_slot + k + 1 : free_slot;
      }
      free_slot += n;
      if (r > 0) {
        record.bridge_slot = free_slot;
        record.has_bridge_slots = true;
        free_slot += 3;
      }
    }

    // 7 and 8. Bridge search and splice, hole by hole.
    for (std::size_t r = 1; r < records.size(); ++r) {
      const BridgeRing& hole = records[r];
      const std::size_t vertex_slot = hole.first_slot + hole.bridge_offset;
      if (!slots[vertex_slot].populated) {
        return std::unexpected(consistency_error("hole edge is populated"));
      }
      if (!hole.has_bridge_slots) {
        return std::unexpected(consistency_error("holes reserve bridge slots"));
      }
      const ContourPoint h = slots[vertex_slot].start;
      std::size_t target = kNoSlot;
      double best = std::numeric_limits<double>::infinity();
      double bridge_x = 0.0;
      for (std::size_t s = 0; s < hole.first_slot; ++s) {
        if (!charge(work.bridge_edge_checks, 1, limits.max_bridge_edge_checks)) {
          return std::unexpected(
              limit_error("$.work.bridge_edge_checks", "bridge edge-check limit exceeded"));
        }
        const EdgeSlot& slot = slots[s];
        if (!slot.populated) continue;
        const double x1 = slot.start.x, y1 = slot.start.y, x2 = slot.end.x, y2 = slot.end.y;
        if (!(h.y >= std::min(y1, y2) && h.y <= std::max(y1, y2))) continue;
        double x = 0.0;
        if (y1 == y2) {
          x = std::max(x1, x2);
        } else {
          const double dx = x2 - x1;
          if (!std::isfinite(dx)) return std::unexpected(derived_error());
          const double dy = y2 - y1;
          if (!std::isfinite(dy)) return std::unexpected(derived_error());
          const double rise = h.y - y1;
          if (!std::isfinite(rise)) return std::unexpected(derived_error());
          const double product = rise * dx;
          if (!std::isfinite(product)) return std::unexpected(derived_error());
          x = x1 + product / dy;
          if (!std::isfinite(x)) return std::unexpected(derived_error());
        }
        const double d = h.x - x;
        if (!std::isfinite(d)) return std::unexpected(derived_error());
        if (d >= 0.0 && d < best) {
          best = d;
          target = s;
          bridge_x = x;
        }
      }
      if (target == kNoSlot) continue;  // only crossing input leaves a hole without a target
      if (!slots[target].populated) {
        return std::unexpected(consistency_error("nearest edge is populated"));
      }
      const ContourPoint b{bridge_x, h.y};
      const std::size_t rs = hole.bridge_slot;
      const ContourPoint end_b = slots[target].end;
      const std::size_t after = slots[target].next;
      slots[target].end = b;
      slots[target].next = rs;
      slots[rs] = EdgeSlot{true, b, h, vertex_slot};
      slots[rs + 1] = EdgeSlot{true, h, b, rs + 2};
      slots[rs + 2] = EdgeSlot{true, b, end_b, after};
      std::size_t walk = vertex_slot;
      for (;;) {
        if (!charge(work.link_steps, 1, limits.max_link_steps)) {
          return std::unexpected(link_limit());
        }
        if (!slots[walk].populated) {
          return std::unexpected(consistency_error("hole ring edge is populated"));
        }
        if (slots[walk].next == vertex_slot) {
          slots[walk].next = rs + 1;
          break;
        }
        walk = slots[walk].next;
      }
    }

    // 9. Traversal from slot 0.
    Contour polygon;
    std::size_t at = 0;
    for (;;) {
      if (!charge(work.link_steps, 1, limits.max_link_steps)) return std::unexpected(link_limit());
      const EdgeSlot& slot = slots[at];
      if (!slot.populated) {
        return std::unexpected(consistency_error("fractured exterior edge is populated"));
      }
      if (polygon.empty() || !(polygon.back() == slot.start)) {
        if (!charge(work.output_points, 1, limits.max_output_points)) {
          return std::unexpected(output_limit());
        }
        polygon.push_back(slot.start);
      }
      if (slot.next == 0) break;
      at = slot.next;
    }
    result.polygons.push_back(std::move(polygon));
  }

  // 10. Output order: higher top vertex first, then further left.
  struct Keyed {
    double top_y;
    double top_x;
    std::size_t index;
  };
  std::vector<Keyed> keys;
  keys.reserve(result.polygons.size());
  for (std::size_t i = 0; i < result.polygons.size(); ++i) {
    const Contour& polygon = result.polygons[i];
    double top_y = -std::numeric_limits<double>::infinity();
    double top_x = std::numeric_limits<double>::infinity();
    for (const ContourPoint& p : polygon) {
      if (p.y > top_y) {
        top_y = p.y;
        top_x = p.x;
      } else if (p.y == top_y) {
        top_x = std::min(top_x, p.x);
      }
    }
    keys.push_back(Keyed{top_y, top_x, i});
  }
  std::stable_sort(keys.begin(), keys.end(), [](const Keyed& a, const Keyed& b) {
    if (a.top_y != b.top_y) return a.top_y > b.top_y;
    return a.top_x < b.top_x;
  });
  std::vector<Contour> ordered;
  ordered.reserve(keys.size());
  for (const Keyed& key : keys) ordered.push_back(std::move(result.polygons[key.index]));
  result.polygons = std::move(ordered);
  return result;
}

}  // namespace text::text_topology
