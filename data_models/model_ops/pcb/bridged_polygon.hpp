#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/result.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

// The bridged (keyhole) polygon builder: source polygons whose holes are joined to their outline by
// zero-width bridges, or given as point lists of their own, become canonical filled regions (outer
// ring counter-clockwise, holes clockwise, one region per outer ring). Everything is exact integer
// arithmetic; the same input always gives the same regions in the same order.
namespace pcb::bridged_polygon {

// An implicitly closed point list in integer nanometres (Y up), traversed either way.
using SourcePolygon = std::vector<geom::KernelPoint>;
// One outline or hole recovered from a source polygon: implicitly closed, no closing repeat.
using BoundaryCycle = std::vector<geom::KernelPoint>;

// Cancels the bridges of every source polygon, nests the recovered cycles of all of them by exact
// point containment and returns one region per outer ring (islands inside holes included). With
// `simplify_attachments` the straight-through vertices where a bridge met an edge are dropped.
base::Result<std::vector<geom::GeomPlanarRegion>> build_bridged_polygons(
    std::vector<SourcePolygon> source_polygons, bool simplify_attachments);

// The single-polygon form: a copy of the points as the only source polygon, attachments
// simplified.
base::Result<std::vector<geom::GeomPlanarRegion>> build_bridged_polygons(
    std::span<const geom::KernelPoint> source_polygon);

// The boundary cycles of one cleaned source polygon (at least three points, no equal neighbours,
// first point different from the last), in increasing order of their start points.
base::Result<std::vector<BoundaryCycle>> recover_boundary_cycles(
    std::span<const geom::KernelPoint> points, bool simplify_attachments);

// A counter-clockwise ring of line segments through the cycle, starting at its first point.
base::Result<geom::GeomRing2D> ring_from_points(BoundaryCycle cycle);

// Whether ring `a` sorts before ring `b`: smaller depth, then smaller first-point x, then y.
bool ring_order(std::span<const std::int32_t> depths,
                std::span<const std::vector<geom::KernelPoint>> rings, std::size_t a,
                std::size_t b);

// Stable sort of ring indices (the rings of even depth) by ring_order.
void sort_rings(std::vector<std::size_t>& indices, std::span<const std::int32_t> depths,
                std::span<const std::vector<geom::KernelPoint>> rings);

// Whether ring `candidate` is one of the immediate holes of ring `outer`: one level deeper and
// contained by it (`containment[a][b]` is set when ring a contains ring b). The depth comparison
// comes first; the matrix is read only when it holds. Positions must be valid for the tables,
// which the builder makes for one ring list.
bool is_immediate_hole(std::size_t candidate, std::size_t outer,
                       std::span<const std::int32_t> depths,
                       std::span<const std::vector<bool>> containment);

}  // namespace pcb::bridged_polygon
