#include "cad/kicad_tobble/kicad-tobble-core/fabrication/dimension_measure.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/cursor.hpp"

namespace kicad {
namespace {

constexpr double kClamp = 2'147'483'637.0;
constexpr std::int64_t kDefinedRange = 2'147'483'647;

KicadSourceError dimension_error(const char* message, std::uint8_t kind) {
  return make_source_error(message, std::nullopt, source_stage::kSemantic, kind);
}

std::int64_t clamped(double millimetres) {
  const double scaled = std::clamp(millimetres * 1'000'000.0, -kClamp, kClamp);
  return static_cast<std::int64_t>(std::round(scaled));
}

}  // namespace

std::expected<geom::KernelPoint, KicadSourceError> source_point_to_clamped_nm(double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) {
    return std::unexpected(dimension_error("effective PCB arc coordinates must be finite",
                                           source_kind::kMissingFamilies));
  }
  return geom::KernelPoint{clamped(x), clamped(y)};
}

std::expected<std::optional<double>, KicadSourceError> measure_source_dimension(
    const SourceDimensionFacts& dimension) {
  const std::string& type = dimension.type;
  if (type != "aligned" && type != "orthogonal" && type != "center" && type != "leader") {
    return std::unexpected(dimension_error("unsupported source dimension measurement family",
                                           source_kind::kInvalidValue));
  }
  std::vector<geom::KernelPoint> points;
  for (const auto& point : dimension.points) {
    auto converted = source_point_to_clamped_nm(point.x, point.y);
    if (!converted) return std::unexpected(std::move(converted).error());
    points.push_back(*converted);
  }
  if (points.size() != 2) {
    return std::unexpected(dimension_error(
        "source dimension measurement requires two witness points", source_kind::kInvalidValue));
  }
  if (type == "center" || type == "leader") return std::nullopt;
  const std::int64_t dx = points[1].x - points[0].x;
  const std::int64_t dy = points[1].y - points[0].y;
  if (std::llabs(dx) > kDefinedRange || std::llabs(dy) > kDefinedRange) {
    return std::unexpected(dimension_error("source dimension delta exceeds defined integer range",
                                           source_kind::kInvalidValue));
  }
  double length = 0;
  if (type == "orthogonal") {
    length = static_cast<double>(
        dimension.orientation && *dimension.orientation > 0 ? std::llabs(dy) : std::llabs(dx));
  } else {
    const auto ax = static_cast<double>(std::llabs(dx));
    const auto ay = static_cast<double>(std::llabs(dy));
    double exact = 0;
    if (ax == ay) {
      exact = ax * 1.4142135623730951;
    } else if (dx == 0) {
      exact = ay;
    } else if (dy == 0) {
      exact = ax;
    } else {
      exact = std::hypot(ax, ay);
    }
    length = std::round(exact);
  }
  if (length > static_cast<double>(kDefinedRange)) {
    return std::unexpected(dimension_error(
        "source dimension measurement exceeds defined integer range", source_kind::kInvalidValue));
  }
  return length / 1'000'000.0;
}

std::expected<std::optional<double>, KicadSourceError> measure_source_dimension(
    const pcb_file::KicadPcbDimension& dimension) {
  SourceDimensionFacts facts{dimension.type, dimension.witness_points, dimension.orientation};
  return measure_source_dimension(facts);
}

std::expected<std::optional<pcb_file::KicadBoardText>, KicadSourceError> resolve_selected_dimension(
    const TypedPcbDocument& document, std::uint64_t dimension_index) {
  if (!family::has(document.selection, family::kDimensions)) {
    return std::unexpected(
        dimension_error("dimensions were not selected", source_kind::kInvalidValue));
  }
  if (dimension_index >= document.dimensions.size()) {
    return std::unexpected(
        dimension_error("dimension index does not resolve", source_kind::kInvalidValue));
  }
  const auto& form = document.dimensions[dimension_index];
  auto children = pcb_file::project_child_forms(document.source, form,
                                                document.limits.max_form_items, document.limits);
  if (!children) return std::unexpected(std::move(children).error());
  for (const auto& child : *children) {
    if (child.head != "gr_text") continue;
    auto text =
        pcb_file::read_board_text_form(document.source, dimension_index, child, document.limits);
    if (!text) return std::unexpected(std::move(text).error());
    return std::move(*text);
  }
  return std::nullopt;
}

}  // namespace kicad
