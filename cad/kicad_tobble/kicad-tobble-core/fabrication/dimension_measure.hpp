#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>
#include "data_models/model_ops/geom/geom_types.hpp"

#include "cad/kicad_tobble/kicad-tobble-core/pcb/document.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/graphic.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/point_conversion.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/source_error.hpp"

namespace kicad {

// What the measurement reads of a typed dimension: the type word, the witness points in
// millimetres in file order, and the optional orientation integer.
struct SourceDimensionFacts {
  std::string type;
  std::vector<geom::FloatPoint2D> points;
  std::optional<std::int64_t> orientation;
};

// Millimetres to nanometres clamped to the source integer range (+-2,147,483,637), rounded
// half away from zero; a coordinate that is not finite fails.
std::expected<geom::KernelPoint, KicadSourceError> source_point_to_clamped_nm(double x, double y);

// The length that the board's own integer geometry implies for an aligned or orthogonal
// dimension, in millimetres; absent for center and leader dimensions.
std::expected<std::optional<double>, KicadSourceError> measure_source_dimension(
    const SourceDimensionFacts& dimension);

// The same measurement of a typed dimension of the board reader.
std::expected<std::optional<double>, KicadSourceError> measure_source_dimension(
    const pcb_file::KicadPcbDimension& dimension);

// The text of the dimension at `dimension_index` (its first "gr_text" child), or none.
std::expected<std::optional<pcb_file::KicadBoardText>, KicadSourceError> resolve_selected_dimension(
    const TypedPcbDocument& document, std::uint64_t dimension_index);

}  // namespace kicad
