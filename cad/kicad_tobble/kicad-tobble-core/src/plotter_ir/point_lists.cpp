#include "cad/kicad_tobble/kicad-tobble-core/src/plotter_ir/point_lists.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

#include <cmath>
#include <optional>

namespace kicad {
namespace {

// Both coordinates are judged before either is kept.
std::optional<geom::KernelPoint> convert_nm(double x, double y) {
  auto nx = plot_nm_from_double(x);
  if (!nx) return std::nullopt;
  auto ny = plot_nm_from_double(y);
  if (!ny) return std::nullopt;
  return geom::KernelPoint{*nx, *ny};
}

template <class Map>
PlotResult<std::vector<Contour>> convert_contours(std::vector<ContourF> contours, Map map) {
  std::vector<Contour> out;
  out.reserve(contours.size());
  for (auto& contour : contours) {
    if (contour.size() < 3) continue;
    Contour points;
    points.reserve(contour.size());
    for (const auto& p : contour) {
      auto converted = map(p);
      if (!converted) {
        return std::unexpected(plot_error(kCoordinateRangeMessage, source_kind::kInvalidValue));
      }
      points.push_back(*converted);
    }
    ContourF().swap(contour);
    out.push_back(std::move(points));
  }
  return out;
}

}  // namespace

PlotResult<std::vector<Contour>> polygons_mm_to_nm(std::vector<ContourF> contours) {
  return convert_contours(std::move(contours), [](const geom::FloatPoint2D& p) {
    return convert_nm(p.x * 1e6, p.y * 1e6);
  });
}

PlotResult<std::vector<Contour>> polygons_mm_to_placed_nm(std::vector<ContourF> contours,
                                                          const PlotPlacement& placement) {
  const double ox = static_cast<double>(placement.x) / 1e6;
  const double oy = static_cast<double>(placement.y) / 1e6;
  const double theta = placement.angle * 0.017453292519943295;
  const double c = std::cos(theta);
  const double s = std::sin(theta);
  return convert_contours(std::move(contours), [&](const geom::FloatPoint2D& p) {
    const double dx = p.x - ox;
    const double dy = p.y - oy;
    return convert_nm((c * dx - s * dy) * 1e6, (s * dx + c * dy) * 1e6);
  });
}

PlotResult<Contour> points_nm_to_integer(std::vector<geom::FloatPoint2D> points) {
  Contour out;
  out.reserve(points.size());
  for (const auto& p : points) {
    auto converted = convert_nm(p.x, p.y);
    if (!converted) {
      return std::unexpected(
          plot_error(kGraphicCoordinateRangeMessage, source_kind::kInvalidValue));
    }
    out.push_back(*converted);
  }
  return out;
}

}  // namespace kicad
