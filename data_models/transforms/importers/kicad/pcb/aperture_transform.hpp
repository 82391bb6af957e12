#pragma once

#include <expected>

#include "data_models/model_ops/geom/affine.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_error.hpp"

// Moving integer rings through an affine transform exactly: every coordinate must be exact as a
// double, every moved coordinate is rounded to the nearest integer (ties to even) and must fit 64
// bits, and a mirroring transform reverses the ring so that outer rings stay counter-clockwise and
// holes clockwise.
namespace kicad_import::affine_rings {

// Maps the points in place (points before a failing one stay moved) and reverses the ring when the
// determinant is negative beyond 1e-12.
std::expected<void, geom::GeomAffineError> map_ring_points(geom::GeomRing2D& ring,
                                                           const geom::GeomAffine2D& transform);

// One point, without the orientation step.
std::expected<geom::KernelPoint, geom::GeomAffineError> map_point(
    const geom::KernelPoint& point, const geom::GeomAffine2D& transform);

}  // namespace kicad_import::affine_rings

// The mask aperture of a mask-only custom pad moved onto its footprint.
namespace kicad_import::custom_mask_aperture {

// "custom mask aperture transform: " and the affine error's text.
ImportStatus transform_ring(geom::GeomRing2D& ring, const geom::GeomAffine2D& transform);
ImportResult<geom::GeomPlanarRegion> transform_region(geom::GeomPlanarRegion region,
                                                      const geom::GeomAffine2D& transform);

}  // namespace kicad_import::custom_mask_aperture

namespace kicad_import::pads {

// A region area moved by the aperture transform; any other area is returned as it is.
ImportResult<geom::GeomArea2D> map_aperture_area(geom::GeomArea2D area,
                                                 const geom::GeomAffine2D& transform);

}  // namespace kicad_import::pads
