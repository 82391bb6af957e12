#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>
#include "data_models/model_ops/geom/geom_types.hpp"

#include "cad/kicad_tobble/kicad-tobble-core/source_error.hpp"

namespace kicad {

// A footprint's placement: position in nanometres and rotation in degrees.
struct FootprintFrame {
  std::int64_t x_nm = 0;
  std::int64_t y_nm = 0;
  double angle_degrees = 0;
};

// Two rules turn a millimetre value into whole nanometres, both here so that every reader and
// stage converts a value the same way:
// - the plotter's: ties to even, refused beyond 2^53 - 1 (mm_to_safe_nm and the point lists);
// - the import's: halves away from zero, refused beyond 2^53, equality allowed (mm_to_import_nm).

inline constexpr std::int64_t kSafeIntegerLimit = 9'007'199'254'740'991;
inline constexpr std::int64_t kImportNanometreLimit = 9'007'199'254'740'992;

// Millimetres to whole nanometres (ties to even), refused outside +-(2^53 - 1).
std::optional<std::int64_t> mm_to_safe_nm(double millimetres);

// A value already scaled to nanometres (one double multiplication by 1,000,000 or -1,000,000),
// refused when not finite or of magnitude above 2^53, else rounded half away from zero.
std::optional<std::int64_t> scaled_to_import_nm(double nanometres);

// Millimetres to whole nanometres by the import's rule.
inline std::optional<std::int64_t> mm_to_import_nm(double millimetres) {
  return scaled_to_import_nm(millimetres * 1'000'000.0);
}

std::expected<std::vector<geom::KernelPoint>, KicadSourceError> mm_points_to_safe_nm(
    std::span<const geom::FloatPoint2D> points);

// Board-frame millimetre points carried into the footprint's frame, then converted.
std::expected<std::vector<geom::KernelPoint>, KicadSourceError> footprint_mm_points_to_local_nm(
    std::span<const geom::FloatPoint2D> points, const FootprintFrame& frame);

}  // namespace kicad
