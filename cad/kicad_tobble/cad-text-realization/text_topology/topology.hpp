#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "data_models/model_ops/geom/geom_types.hpp"

namespace text {

// A vertex of a closed ring, in whatever unit the caller uses.
using ContourPoint = geom::FloatPoint2D;

// A closed ring; the edge from the last point back to the first is implicit.
using Contour = std::vector<ContourPoint>;

struct PolygonWithHoles {
  Contour outer;
  std::vector<Contour> holes;
  friend bool operator==(const PolygonWithHoles&, const PolygonWithHoles&) = default;
};

// Inclusive maxima of every topology call. The defaults are what exact OpenType text
// realization passes for each glyph under its default limits.
struct TopologyLimits {
  std::uint64_t max_contours = 4'194'304;
  std::uint64_t max_input_points = 16'777'216;
  std::uint64_t max_polygons = 4'194'304;
  std::uint64_t max_edges = 33'554'432;
  std::uint64_t max_output_points = 33'554'432;
  std::uint64_t max_containment_edge_checks = 16'777'216;
  std::uint64_t max_bridge_edge_checks = 16'777'216;
  std::uint64_t max_link_steps = 16'777'216;
};

struct TopologyWork {
  std::uint64_t input_points = 0;
  std::uint64_t edges = 0;
  std::uint64_t output_points = 0;
  std::uint64_t containment_edge_checks = 0;
  std::uint64_t bridge_edge_checks = 0;
  std::uint64_t link_steps = 0;
  friend bool operator==(const TopologyWork&, const TopologyWork&) = default;
};

enum class TopologyErrorKind : std::uint8_t { LimitExceeded = 0, InvalidGeometry = 1 };

struct TopologyError {
  std::string path;
  std::string message;
  TopologyErrorKind kind = TopologyErrorKind::LimitExceeded;
  friend bool operator==(const TopologyError&, const TopologyError&) = default;
};

// One outer ring and its holes, as indices into the validated contour list.
struct NestEntry {
  std::vector<std::size_t> holes;
  std::size_t outer = 0;
  friend bool operator==(const NestEntry&, const NestEntry&) = default;
};

struct FractureResult {
  std::vector<Contour> polygons;
  TopologyWork work;
};

template <class T>
using TopologyOutcome = std::expected<T, TopologyError>;

namespace text_topology {

TopologyError limit_error(std::string_view path, std::string_view message);

// Drops empty contours and one repeated closing point per contour, refusing non-finite
// coordinates; counts every input point against `max_input_points`.
TopologyOutcome<std::vector<Contour>> validate_contours(const std::vector<Contour>& contours,
                                                        std::uint64_t max_input_points,
                                                        std::uint64_t& input_points);

// Even-odd containment of each contour's first point, then nesting into outer rings and holes.
TopologyOutcome<std::vector<NestEntry>> classify_containment(
    const std::vector<Contour>& contours, std::uint64_t max_polygons,
    std::uint64_t max_containment_edge_checks, TopologyWork& work);

// Outer rings with their holes, orientation and start point as given.
TopologyOutcome<std::vector<PolygonWithHoles>> nest_contours(const std::vector<Contour>& contours,
                                                             const TopologyLimits& limits);

// Simple polygons: each outer ring with holes merged with them through bridge edges.
TopologyOutcome<FractureResult> fracture_contours(const std::vector<Contour>& contours,
                                                  const TopologyLimits& limits);

// The vertex a fractured ring starts at: just after its lowest run.
std::size_t ring_start_vertex(const Contour& ring);

struct BridgeRing {
  std::size_t contour = 0;
  std::size_t start = 0;
  std::size_t bridge_offset = 0;
  double min_x = 0.0;
  double min_y = 0.0;
  std::size_t first_slot = 0;
  bool has_bridge_slots = false;
  std::size_t bridge_slot = 0;
};

BridgeRing describe_bridge_ring(const std::vector<Contour>& contours, std::size_t contour,
                                std::size_t start);

}  // namespace text_topology
}  // namespace text
