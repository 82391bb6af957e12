#include "cad/kicad_tobble/kicad-tobble-core/src/plotter_ir/plot_units.hpp"

#include <cfenv>
#include <cmath>
#include <string>

namespace kicad {

KicadSourceError plot_error(std::string_view message, std::uint8_t kind, std::uint8_t stage) {
  return make_source_error(std::string(message), kPlotErrorLocation, stage, kind);
}

KicadSourceError plot_limit_error(std::string_view message, std::string_view limit_name) {
  return make_source_error(std::string(message), kPlotErrorLocation, source_stage::kStructure,
                           source_kind::kLimit, std::string(limit_name));
}

KicadSourceError plot_error_unlocated(std::string_view message, std::uint8_t kind,
                                      std::uint8_t stage) {
  return make_source_error(std::string(message), std::nullopt, stage, kind);
}

std::optional<std::int64_t> plot_nm_from_double(double nm) {
  if (!std::isfinite(nm) || std::fabs(nm) > kPlotSafeInteger) return std::nullopt;
  // nearbyint follows the default rounding mode, which is to nearest with ties to even.
  return static_cast<std::int64_t>(std::nearbyint(nm));
}

std::optional<std::int64_t> mm_to_plot_nm(double mm) { return plot_nm_from_double(mm * 1e6); }

PlotResult<std::int64_t> mm_to_plot_nm_or(double mm, std::string_view message) {
  if (auto nm = mm_to_plot_nm(mm)) return *nm;
  return std::unexpected(plot_error(message, source_kind::kInvalidValue));
}

PlotResult<std::int64_t> plot_nm_or(double nm, std::string_view message) {
  if (auto value = plot_nm_from_double(nm)) return *value;
  return std::unexpected(plot_error(message, source_kind::kInvalidValue));
}

bool plot_integer_in_range(std::int64_t value) {
  constexpr std::int64_t kMax = 9007199254740991;
  return value >= -kMax && value <= kMax;
}

PlotResult<std::int64_t> checked_plot_sum(std::int64_t a, std::int64_t b,
                                          std::string_view message) {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum) || !plot_integer_in_range(sum)) {
    return std::unexpected(plot_error(message, source_kind::kInvalidValue));
  }
  return sum;
}

}  // namespace kicad
