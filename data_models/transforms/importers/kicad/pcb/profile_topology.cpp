#include <array>
#include <string>

#include "base/sha256.hpp"
#include "data_models/data_models/pcb/contracts/canonical_json.hpp"
#include "data_models/model_ops/geom/curve_flatten.hpp"
#include "data_models/model_ops/geom/planar_boolean.hpp"
#include "data_models/model_ops/geom/ring_topology/ring_topology.hpp"
#include "data_models/model_ops/geom/semantic/ring_area.hpp"
#include "data_models/transforms/importers/kicad/pcb/profile.hpp"

// Whether the assembled rings form one board (one outer boundary with separate cutouts inside
// it), and the fingerprint of the finished region.
namespace kicad_import::profile {

namespace {

constexpr std::int64_t kTopologyFlattening = 10;

using Polygon = std::vector<geom::KernelPoint>;

ImportResult<Polygon> flattened(const geom::GeomRing2D& ring) {
  if (auto valid = geom::semantic::validate_ring_with_area(ring); !valid) {
    return std::unexpected(edge_cuts_geometry_error(valid.error()));
  }
  auto polygon = geom::curve_flatten::flatten_ring(ring, kTopologyFlattening);
  if (!polygon) return std::unexpected(edge_cuts_geometry_error(polygon.error()));
  return std::move(*polygon);
}

ImportResult<geom::PlanarPolygonSet> solve(std::vector<Polygon> subjects,
                                           std::vector<Polygon> clips) {
  auto answer = geom::planar_boolean::solve(
      geom::PlanarBooleanRequest{.subjects = std::move(subjects),
                                 .clips = std::move(clips),
                                 .strokes = {},
                                 .maximum_input_error = kTopologyFlattening});
  if (!answer) return std::unexpected(edge_cuts_geometry_error(answer.error()));
  return std::move(*answer);
}

}  // namespace

KicadImportError edge_cuts_geometry_error(const std::string& message) {
  return KicadImportError::invalid_input("Edge.Cuts geometry: " + message);
}

ImportStatus check_profile_topology(const geom::GeomRing2D& outer,
                                    std::span<const geom::GeomRing2D> cutouts) {
  std::vector<Polygon> polygons;
  polygons.reserve(cutouts.size() + 1);
  auto outer_polygon = flattened(outer);
  if (!outer_polygon) return std::unexpected(std::move(outer_polygon).error());
  polygons.push_back(std::move(*outer_polygon));
  for (const geom::GeomRing2D& cutout : cutouts) {
    auto polygon = flattened(cutout);
    if (!polygon) return std::unexpected(std::move(polygon).error());
    polygons.push_back(std::move(*polygon));
  }
  for (const Polygon& polygon : polygons) {
    if (auto simple = geom::ring_topology::validate_simple_polygon(polygon); !simple) {
      return std::unexpected(edge_cuts_geometry_error(simple.error()));
    }
  }
  if (auto separate = geom::ring_topology::validate_separate_boundaries(polygons); !separate) {
    return std::unexpected(edge_cuts_geometry_error(separate.error()));
  }
  for (std::size_t i = 1; i < polygons.size(); ++i) {
    auto outside = solve({polygons[i]}, {polygons[0]});
    if (!outside) return std::unexpected(std::move(outside).error());
    if (!outside->polygons.empty()) {
      return std::unexpected(KicadImportError::unsupported_mapping(
          "disjoint or intersecting Edge.Cuts loops cannot form one outer profile with cutouts"));
    }
  }
  auto board = solve({polygons[0]}, {polygons.begin() + 1, polygons.end()});
  if (!board) return std::unexpected(std::move(board).error());
  if (board->polygons.size() != 1 || board->polygons[0].holes.size() != cutouts.size()) {
    return std::unexpected(KicadImportError::unsupported_mapping(
        "nested, overlapping, touching or disconnected Edge.Cuts loops are outside this profile "
        "extraction"));
  }
  return {};
}

ImportResult<std::string> profile_fingerprint(const geom::GeomPlanarRegion& region) {
  // The region is written as the one element of an area list, whose brackets are dropped. A
  // region holds integers only, so the writer has nothing it could refuse.
  const geom::GeomArea2D area = region;
  const std::array<const geom::GeomArea2D*, 1> areas = {&area};
  std::string text;
  pcb::json_compact_writer::write_area_list(text, areas);
  return base::sha256_hex(std::string_view(text).substr(1, text.size() - 2));
}

}  // namespace kicad_import::profile
