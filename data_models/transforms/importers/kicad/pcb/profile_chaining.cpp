#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "data_models/model_ops/geom/ring_assembly/ring_assembly.hpp"
#include "data_models/model_ops/geom/semantic/ring_area.hpp"
#include "data_models/model_ops/geom/semantic/ring_path_validation.hpp"
#include "data_models/transforms/importers/kicad/pcb/profile.hpp"

// Chaining of the Edge.Cuts paths through their end points, healing of chains with one evident
// closure, and what is reported about open contours. End points join only when exactly equal.
namespace kicad_import::profile {

namespace {

using PointKey = std::pair<std::int64_t, std::int64_t>;

PointKey key(const geom::KernelPoint& p) { return {p.x, p.y}; }
geom::KernelPoint point(const PointKey& k) { return {k.first, k.second}; }

// Path indices by the points they start or end at, in the order they were added; ordered by
// point so that everything derived from it is the same on every run.
using EndpointIndex = std::map<PointKey, std::vector<std::size_t>>;

constexpr std::string_view kHealedNote =
    "KiCad Edge.Cuts contained open chains that were closed with generated line segments for "
    "board profile topology.";

}  // namespace

ImportResult<ChainedEdgeCuts> chain_edge_cuts_paths(std::vector<geom::GeomPath2D> paths) {
  EndpointIndex index;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (paths[i].points.empty()) {
      return std::unexpected(KicadImportError::invalid_input("empty Edge.Cuts path"));
    }
    index[key(paths[i].points.front())].push_back(i);
    index[key(paths[i].points.back())].push_back(i);
  }

  ChainedEdgeCuts out;
  std::vector<bool> visited(paths.size(), false);
  std::vector<bool> keep(paths.size(), true);
  std::vector<std::size_t> stack;
  std::vector<std::size_t> members;
  for (std::size_t first = 0; first < paths.size(); ++first) {
    if (visited[first]) continue;
    std::set<PointKey> vertices;
    std::size_t segment_total = 0;
    members.clear();
    stack.assign(1, first);
    while (!stack.empty()) {
      const std::size_t p = stack.back();
      stack.pop_back();
      if (visited[p]) continue;
      visited[p] = true;
      members.push_back(p);
      segment_total += paths[p].segs.size();
      for (const geom::KernelPoint& end : {paths[p].points.front(), paths[p].points.back()}) {
        vertices.insert(key(end));
        for (const std::size_t q : index.at(key(end))) {
          if (!visited[q]) stack.push_back(q);
        }
      }
      for (const geom::KernelPoint& v : paths[p].points) vertices.insert(key(v));
    }

    std::vector<PointKey> dangling;
    bool branch = false;
    for (const PointKey& v : vertices) {
      const auto found = index.find(v);
      if (found == index.end()) continue;
      if (found->second.size() == 1) dangling.push_back(v);
      if (found->second.size() >= 3) branch = true;
    }
    if (dangling.empty()) continue;
    if (dangling.size() == 2 && !branch && segment_total >= 2 && vertices.size() >= 3) {
      out.closing_segments.push_back({point(dangling[0]), point(dangling[1])});
      continue;
    }
    for (const std::size_t m : members) keep[m] = false;
    ++out.open_component_count;
  }

  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (keep[i]) out.paths.push_back(std::move(paths[i]));
  }
  for (const ClosingSegment& closing : out.closing_segments) {
    out.paths.push_back(geom::GeomPath2D{.points = {closing.first, closing.second},
                                         .segs = {geom::GeomPathSegmentLine{}}});
  }
  return out;
}

base::Result<ProfileRingItem> measure_profile_ring(geom::GeomRing2D ring,
                                                   std::span<const ClosingSegment> closing) {
  if (auto valid = geom::semantic::validate_ring_or_path(ring.points, ring.segs, true); !valid) {
    return base::fail("Edge.Cuts geometry: " + valid.error());
  }
  auto area = geom::semantic::ring_signed_area(ring);
  if (!area) return base::fail("Edge.Cuts geometry: " + area.error());

  bool healed = false;
  if (!closing.empty()) {
    std::set<std::pair<PointKey, PointKey>> generated;
    for (const ClosingSegment& c : closing) {
      generated.emplace(key(c.first), key(c.second));
      generated.emplace(key(c.second), key(c.first));
    }
    const std::size_t n = ring.points.size();
    for (std::size_t i = 0; i < n && !healed; ++i) {
      if (!std::holds_alternative<geom::GeomPathSegmentLine>(ring.segs[i])) continue;
      healed = generated.contains({key(ring.points[i]), key(ring.points[(i + 1) % n])});
    }
  }
  return ProfileRingItem{.ring = std::move(ring), .magnitude = std::fabs(*area), .healed = healed};
}

base::Status orient_profile_ring(geom::GeomRing2D& ring, bool outer) {
  if (auto valid = geom::semantic::validate_ring_or_path(ring.points, ring.segs, true); !valid) {
    return base::fail("Edge.Cuts geometry: " + valid.error());
  }
  auto area = geom::semantic::ring_signed_area(ring);
  if (!area) return base::fail("Edge.Cuts geometry: " + area.error());
  if (outer ? *area <= 0 : *area > 0) geom::reverse_in_place(ring);
  return base::ok();
}

std::vector<pcb::PcbUnsupportedFeature> report_healed_open_contours(
    const pcb::PcbConstruction& construction) {
  if (!construction.profile) return {};
  const auto* profile = std::get_if<pcb::PcbProfile>(&*construction.profile);
  if (!profile || !profile->metadata) return {};
  const auto found = profile->metadata->find("healed_ring_indices");
  if (found == profile->metadata->end()) return {};
  const base::JsonArray* indices = found->second.if_array();
  if (!indices || indices->empty()) return {};
  return {pcb::PcbUnsupportedFeature{
      .code = "KICAD_EDGE_CUTS_HEALED_OPEN_CONTOURS",
      .fallback_action = "approximate",
      .native_ctx = pcb::PcbUnsupportedNativeContext(
          pcb::JsonMap{{"kind", base::JsonValue::string("kicad_pcb.edge_cuts_profile")},
                       {"source_cad", base::JsonValue::string("kicad")}}),
      .notes = std::string(kHealedNote),
      .severity = "error",
      .source_cad = "kicad",
  }};
}

std::vector<base::JsonValue> edge_cuts_contour_diagnostics(std::uint64_t healed_contours,
                                                           std::uint64_t open_components) {
  using base::JsonValue;
  std::vector<JsonValue> out;
  if (healed_contours != 0) {
    JsonValue healed = JsonValue::object();
    healed.append_member("code", JsonValue::string("KICAD_EDGE_CUTS_HEALED_OPEN_CONTOURS"));
    healed.append_member("severity", JsonValue::string("error"));
    healed.append_member("fallback_action", JsonValue::string("approximate"));
    healed.append_member("note", JsonValue::string(std::string(kHealedNote)));
    out.push_back(std::move(healed));
  }
  if (open_components != 0) {
    JsonValue open = JsonValue::object();
    open.append_member("code", JsonValue::string("KICAD_EDGE_CUTS_OPEN_CONTOURS"));
    open.append_member("severity", JsonValue::string("error"));
    open.append_member("fallback_action", JsonValue::string("approximate"));
    open.append_member("note", JsonValue::string("KiCad Edge.Cuts contained open chains that were "
                                                 "not used for board profile topology."));
    open.append_member("open_component_count", JsonValue::unsigned_integer(open_components));
    out.push_back(std::move(open));
  }
  return out;
}

}  // namespace kicad_import::profile
