#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/source_error.hpp"

namespace kicad {

struct MmPoint {
  double x = 0;
  double y = 0;
};

struct NmPoint {
  std::int64_t x = 0;
  std::int64_t y = 0;
  friend bool operator==(const NmPoint&, const NmPoint&) = default;
};

// A footprint's placement: position in nanometres and rotation in degrees.
struct FootprintFrame {
  std::int64_t x_nm = 0;
  std::int64_t y_nm = 0;
  double angle_degrees = 0;
};

inline constexpr std::int64_t kSafeIntegerLimit = 9'007'199'254'740'991;

// Millimetres to whole nanometres (ties to even), refused outside +-(2^53 - 1).
std::optional<std::int64_t> mm_to_safe_nm(double millimetres);

std::expected<std::vector<NmPoint>, KicadSourceError> mm_points_to_safe_nm(
    std::span<const MmPoint> points);

// Board-frame millimetre points carried into the footprint's frame, then converted.
std::expected<std::vector<NmPoint>, KicadSourceError> footprint_mm_points_to_local_nm(
    std::span<const MmPoint> points, const FootprintFrame& frame);

}  // namespace kicad
