#include "cad/kicad_tobble/cad-text-realization/text_topology/topology.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace text::text_topology {

namespace {

constexpr const char* kDerivedPath = "$.work.derived_coordinate";
constexpr const char* kDerivedMessage = "contour topology produced a nonfinite derived coordinate";

TopologyError derived_error() {
  return {kDerivedPath, kDerivedMessage, TopologyErrorKind::InvalidGeometry};
}

// Adds `amount` to `counter` unless that wraps or passes `limit`.
bool charge(std::uint64_t& counter, std::uint64_t amount, std::uint64_t limit) {
  if (amount > std::numeric_limits<std::uint64_t>::max() - counter) return false;
  if (counter + amount > limit) return false;
  counter += amount;
  return true;
}

}  // namespace

TopologyError limit_error(std::string_view path, std::string_view message) {
  return {std::string(path), std::string(message), TopologyErrorKind::LimitExceeded};
}

TopologyOutcome<std::vector<Contour>> validate_contours(const std::vector<Contour>& contours,
                                                        std::uint64_t max_input_points,
                                                        std::uint64_t& input_points) {
  std::vector<Contour> validated;
  validated.reserve(contours.size());
  for (std::size_t index = 0; index < contours.size(); ++index) {
    const Contour& contour = contours[index];
    if (!charge(input_points, contour.size(), max_input_points)) {
      return std::unexpected(limit_error("$.contours[*].points", "input point limit exceeded"));
    }
    for (const ContourPoint& p : contour) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
        return std::unexpected(TopologyError{"$.contours[" + std::to_string(index) + "].points",
                                             "contour coordinates must be finite",
                                             TopologyErrorKind::InvalidGeometry});
      }
    }
    if (contour.empty()) continue;
    Contour kept = contour;
    if (kept.size() >= 2 && kept.front() == kept.back()) kept.pop_back();
    validated.push_back(std::move(kept));
  }
  return validated;
}

TopologyOutcome<std::vector<NestEntry>> classify_containment(
    const std::vector<Contour>& contours, std::uint64_t max_polygons,
    std::uint64_t max_containment_edge_checks, TopologyWork& work) {
  const std::size_t count = contours.size();
  // Only rings of three or more points can contain anything. Listing them first keeps the
  // pairing loop within the edge-check budget: every pair it visits costs counted edge checks,
  // so a flood of one- and two-point contours cannot make it quadratic for free.
  std::vector<std::size_t> rings;
  for (std::size_t c = 0; c < count; ++c) {
    if (contours[c].size() >= 3) rings.push_back(c);
  }
  std::vector<std::vector<std::size_t>> containers(count);
  for (std::size_t q = 0; q < count; ++q) {
    const ContourPoint p = contours[q].front();
    for (std::size_t c : rings) {
      if (c == q) continue;
      const Contour& ring = contours[c];
      const std::size_t n = ring.size();
      bool inside = false;
      for (std::size_t l = 1; l <= n; ++l) {
        if (!charge(work.containment_edge_checks, 1, max_containment_edge_checks)) {
          return std::unexpected(limit_error("$.work.containment_edge_checks",
                                             "containment edge-check limit exceeded"));
        }
        const ContourPoint a = ring[l - 1];
        const ContourPoint b = ring[l % n];
        if ((a.y > p.y) == (b.y > p.y)) continue;
        const double dx = b.x - a.x;
        if (!std::isfinite(dx)) return std::unexpected(derived_error());
        const double dy = b.y - a.y;
        if (!std::isfinite(dy)) return std::unexpected(derived_error());
        const double rise = p.y - a.y;
        if (!std::isfinite(rise)) return std::unexpected(derived_error());
        const double product = rise * dx;
        if (!std::isfinite(product)) return std::unexpected(derived_error());
        const double xc = a.x + product / dy;
        if (!std::isfinite(xc)) return std::unexpected(derived_error());
        if (p.x < xc) inside = !inside;
      }
      if (inside) containers[q].push_back(c);
    }
  }

  std::vector<NestEntry> entries;
  std::vector<std::size_t> entry_of(count, static_cast<std::size_t>(-1));
  auto open_entry = [&](std::size_t outer) -> bool {
    if (entries.size() >= max_polygons) return false;
    entry_of[outer] = entries.size();
    entries.push_back(NestEntry{{}, outer});
    return true;
  };
  const auto polygon_limit = [] {
    return limit_error("$.polygons", "output polygon limit exceeded");
  };
  for (std::size_t q = 0; q < count; ++q) {
    if (contours[q].size() < 3 || containers[q].size() % 2 == 0) {
      if (!open_entry(q)) return std::unexpected(polygon_limit());
    }
  }
  for (std::size_t h = 0; h < count; ++h) {
    const std::size_t depth = containers[h].size();
    if (contours[h].size() < 3 || depth % 2 == 0) continue;
    std::size_t parent = static_cast<std::size_t>(-1);
    for (std::size_t c : containers[h]) {
      if (containers[c].size() == depth - 1) {
        parent = c;
        break;
      }
    }
    if (parent != static_cast<std::size_t>(-1) &&
        entry_of[parent] != static_cast<std::size_t>(-1)) {
      entries[entry_of[parent]].holes.push_back(h);
    } else if (!open_entry(h)) {
      return std::unexpected(polygon_limit());
    }
  }
  return entries;
}

TopologyOutcome<std::vector<PolygonWithHoles>> nest_contours(const std::vector<Contour>& contours,
                                                             const TopologyLimits& limits) {
  if (contours.size() > limits.max_contours) {
    return std::unexpected(limit_error("$.contours", "input contour limit exceeded"));
  }
  TopologyWork work;
  auto validated = validate_contours(contours, limits.max_input_points, work.input_points);
  if (!validated) return std::unexpected(validated.error());
  auto entries = classify_containment(*validated, limits.max_polygons,
                                      limits.max_containment_edge_checks, work);
  if (!entries) return std::unexpected(entries.error());
  std::vector<PolygonWithHoles> polygons;
  for (const NestEntry& entry : *entries) {
    if ((*validated)[entry.outer].size() < 3) continue;
    PolygonWithHoles polygon;
    polygon.outer = (*validated)[entry.outer];
    for (std::size_t hole : entry.holes) {
      if ((*validated)[hole].size() >= 3) polygon.holes.push_back((*validated)[hole]);
    }
    polygons.push_back(std::move(polygon));
  }
  return polygons;
}

}  // namespace text::text_topology
