#include "data_models/transforms/importers/kicad/pcb/aperture_transform.hpp"

#include <cmath>
#include <limits>
#include <utility>

#include "data_models/model_ops/geom/ring_assembly/ring_assembly.hpp"

namespace kicad_import::affine_rings {

namespace {

constexpr double kSignedLimit = 9223372036854775808.0;  // 2^63

using geom::GeomAffineError;

bool finite_coefficients(const geom::GeomAffine2D& t) {
  return std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) &&
         std::isfinite(t.tx) && std::isfinite(t.ty);
}

std::expected<std::int64_t, GeomAffineError> rounded(double value) {
  const double r = std::nearbyint(value);
  if (r < -kSignedLimit || r >= kSignedLimit) {
    return std::unexpected(GeomAffineError{GeomAffineError::Kind::ResultOutOfSignedRange, ""});
  }
  return static_cast<std::int64_t>(r);
}

}  // namespace

std::expected<geom::KernelPoint, GeomAffineError> map_point(const geom::KernelPoint& point,
                                                            const geom::GeomAffine2D& t) {
  constexpr std::int64_t kExactInteger = std::int64_t{1} << 53;
  if (point.x < -kExactInteger || point.x > kExactInteger || point.y < -kExactInteger ||
      point.y > kExactInteger) {
    return std::unexpected(GeomAffineError{GeomAffineError::Kind::CoordinateOutOfExactRange, ""});
  }
  if (!finite_coefficients(t)) {
    return std::unexpected(GeomAffineError{GeomAffineError::Kind::NotFinite, "affine transform"});
  }
  const auto x = static_cast<double>(point.x);
  const auto y = static_cast<double>(point.y);
  const double nx = t.a * x + t.c * y + t.tx;
  const double ny = t.b * x + t.d * y + t.ty;
  if (!std::isfinite(nx) || !std::isfinite(ny)) {
    return std::unexpected(GeomAffineError{GeomAffineError::Kind::NotFinite, "transformed point"});
  }
  auto rx = rounded(nx);
  if (!rx) return std::unexpected(rx.error());
  auto ry = rounded(ny);
  if (!ry) return std::unexpected(ry.error());
  return geom::KernelPoint{*rx, *ry};
}

std::expected<void, GeomAffineError> map_ring_points(geom::GeomRing2D& ring,
                                                     const geom::GeomAffine2D& t) {
  for (geom::KernelPoint& point : ring.points) {
    auto moved = map_point(point, t);
    if (!moved) return std::unexpected(moved.error());
    point = *moved;
  }
  const double det = t.a * t.d - t.b * t.c;
  if (std::isfinite(det) && det < 0 && std::fabs(det) > 1e-12) geom::reverse_in_place(ring);
  return {};
}

}  // namespace kicad_import::affine_rings

namespace kicad_import::custom_mask_aperture {

ImportStatus transform_ring(geom::GeomRing2D& ring, const geom::GeomAffine2D& transform) {
  auto mapped = affine_rings::map_ring_points(ring, transform);
  if (!mapped) {
    return std::unexpected(KicadImportError::invalid_input("custom mask aperture transform: " +
                                                           geom::fmt_affine_error(mapped.error())));
  }
  return {};
}

ImportResult<geom::GeomPlanarRegion> transform_region(geom::GeomPlanarRegion region,
                                                      const geom::GeomAffine2D& transform) {
  TARN_TRY_STATUS(transform_ring(region.outer, transform));
  if (region.holes) {
    for (geom::GeomRing2D& hole : *region.holes) TARN_TRY_STATUS(transform_ring(hole, transform));
  }
  return region;
}

}  // namespace kicad_import::custom_mask_aperture

namespace kicad_import::pads {

ImportResult<geom::GeomArea2D> map_aperture_area(geom::GeomArea2D area,
                                                 const geom::GeomAffine2D& transform) {
  auto* region = std::get_if<geom::GeomPlanarRegion>(&area);
  if (!region) return area;
  auto moved = custom_mask_aperture::transform_region(std::move(*region), transform);
  if (!moved) return std::unexpected(std::move(moved).error());
  return geom::GeomArea2D(std::move(*moved));
}

}  // namespace kicad_import::pads
