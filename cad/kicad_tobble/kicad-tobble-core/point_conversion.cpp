#include "cad/kicad_tobble/kicad-tobble-core/point_conversion.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

#include <cmath>

namespace kicad {
namespace {

constexpr double kNanometresPerMillimetre = 1'000'000.0;
constexpr double kDegreesToRadians = 0.017453292519943295;

KicadSourceError range_error() {
  return make_source_error("Coordinate exceeds JavaScript safe-integer range",
                           SourceLocation{0, 1, 1}, source_stage::kStructure,
                           source_kind::kInvalidValue);
}

std::expected<geom::KernelPoint, KicadSourceError> convert(double x, double y) {
  const auto nx = mm_to_safe_nm(x);
  const auto ny = mm_to_safe_nm(y);
  if (!nx || !ny) return std::unexpected(range_error());
  return geom::KernelPoint{*nx, *ny};
}

}  // namespace

std::optional<std::int64_t> mm_to_safe_nm(double millimetres) {
  const double product = millimetres * kNanometresPerMillimetre;
  if (!std::isfinite(product) || std::fabs(product) > static_cast<double>(kSafeIntegerLimit)) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(std::nearbyint(product));
}

std::optional<std::int64_t> scaled_to_import_nm(double nanometres) {
  if (!std::isfinite(nanometres) ||
      std::fabs(nanometres) > static_cast<double>(kImportNanometreLimit)) {
    return std::nullopt;
  }
  // std::round takes halves away from zero; the bound keeps the result exact in 64 bits.
  return static_cast<std::int64_t>(std::round(nanometres));
}

std::expected<std::vector<geom::KernelPoint>, KicadSourceError> mm_points_to_safe_nm(
    std::span<const geom::FloatPoint2D> points) {
  std::vector<geom::KernelPoint> out;
  out.reserve(points.size());
  for (const auto& point : points) {
    auto converted = convert(point.x, point.y);
    if (!converted) return std::unexpected(std::move(converted).error());
    out.push_back(*converted);
  }
  return out;
}

std::expected<std::vector<geom::KernelPoint>, KicadSourceError> footprint_mm_points_to_local_nm(
    std::span<const geom::FloatPoint2D> points, const FootprintFrame& frame) {
  const double origin_x = static_cast<double>(frame.x_nm) / kNanometresPerMillimetre;
  const double origin_y = static_cast<double>(frame.y_nm) / kNanometresPerMillimetre;
  const double theta = frame.angle_degrees * kDegreesToRadians;
  const double c = std::cos(theta);
  const double s = std::sin(theta);
  std::vector<geom::KernelPoint> out;
  out.reserve(points.size());
  for (const auto& point : points) {
    const double dx = point.x - origin_x;
    const double dy = point.y - origin_y;
    // Each product is rounded on its own: volatile keeps the compiler from fusing them.
    volatile double cdx = c * dx;
    volatile double sdy = s * dy;
    volatile double sdx = s * dx;
    volatile double cdy = c * dy;
    auto converted = convert(cdx - sdy, sdx + cdy);
    if (!converted) return std::unexpected(std::move(converted).error());
    out.push_back(*converted);
  }
  return out;
}

}  // namespace kicad
