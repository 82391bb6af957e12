#include "data_models/transforms/importers/kicad/pcb/units.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

#include "cad/kicad_tobble/kicad-tobble-core/point_conversion.hpp"

namespace kicad_import {

namespace {

ImportResult<std::int64_t> scaled(double nanometres) {
  const std::optional<std::int64_t> value = kicad::scaled_to_import_nm(nanometres);
  if (!value)
    return std::unexpected(KicadImportError::invalid_input(std::string(kCoordinateRange)));
  return *value;
}

}  // namespace

ImportResult<std::int64_t> mm_to_nm(double millimetres) {
  return scaled(millimetres * 1'000'000.0);
}

ImportResult<std::int64_t> mm_to_positive_nm(double millimetres, std::string_view label) {
  auto value = mm_to_nm(millimetres);
  if (!value) return value;
  if (*value < 1) {
    return std::unexpected(
        KicadImportError::invalid_input(std::string(label) + " must be positive at nm precision"));
  }
  return value;
}

ImportResult<geom::KernelPoint> mm_point_to_nm(double x, double y) {
  auto nx = scaled(x * 1'000'000.0);
  if (!nx) return std::unexpected(std::move(nx).error());
  auto ny = scaled(y * -1'000'000.0);
  if (!ny) return std::unexpected(std::move(ny).error());
  return geom::KernelPoint{*nx, *ny};
}

ImportResult<std::vector<geom::KernelPoint>> mm_points_to_nm(
    std::span<const geom::FloatPoint2D> points) {
  std::vector<geom::KernelPoint> out;
  out.reserve(points.size());
  for (const geom::FloatPoint2D& point : points) {
    auto converted = mm_point_to_nm(point);
    if (!converted) return std::unexpected(std::move(converted).error());
    out.push_back(*converted);
  }
  return out;
}

ImportResult<std::vector<geom::KernelPoint>> text_cache_points_to_canonical(
    std::span<const geom::KernelPoint> points, bool mirror) {
  constexpr std::int64_t kLimit = kicad::kImportNanometreLimit;
  std::vector<geom::KernelPoint> out;
  out.reserve(points.size());
  for (const geom::KernelPoint& p : points) {
    if (p.x < -kLimit || p.x > kLimit || p.y < -kLimit || p.y > kLimit) {
      return std::unexpected(KicadImportError::invalid_input(
          "text cache coordinate exceeds supported integer-nm range"));
    }
    out.push_back({mirror ? -p.x : p.x, -p.y});
  }
  return out;
}

}  // namespace kicad_import
