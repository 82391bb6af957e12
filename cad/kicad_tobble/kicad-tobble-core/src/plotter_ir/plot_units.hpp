#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include "cad/kicad_tobble/kicad-tobble-core/source_error.hpp"

// Integer nanometres of the board plotter and the plotter's own error values.
namespace kicad {

template <class T>
using PlotResult = std::expected<T, KicadSourceError>;

// Largest integer that a double holds exactly together with all smaller ones (2^53 - 1).
inline constexpr double kPlotSafeInteger = 9007199254740991.0;

inline constexpr std::string_view kCoordinateRangeMessage =
    "Coordinate exceeds JavaScript safe-integer range";
inline constexpr std::string_view kGraphicCoordinateRangeMessage =
    "Graphic coordinate exceeds JavaScript safe-integer range";
inline constexpr std::string_view kPadCoordinateRangeMessage =
    "Pad coordinate exceeds JavaScript safe-integer range";

// The location every plotter-made error points at: the start of the board source.
inline constexpr SourceLocation kPlotErrorLocation{0, 1, 1};

// An error of the plotter itself: located at the source start, no snippet.
KicadSourceError plot_error(std::string_view message, std::uint8_t kind,
                            std::uint8_t stage = source_stage::kStructure);
// The same without location (precondition failures of the entry and the arc arithmetic).
KicadSourceError plot_error_unlocated(std::string_view message, std::uint8_t kind,
                                      std::uint8_t stage);
// A limit error of the plotter, located at the source start, with the name of the exceeded
// limit as its snippet: the location says nothing, and several limits share one message.
KicadSourceError plot_limit_error(std::string_view message, std::string_view limit_name);

// A nanometre value held as a double: finite and within 2^53 - 1, rounded to nearest with
// ties to even. No value otherwise.
std::optional<std::int64_t> plot_nm_from_double(double nm);

// Millimetres to nanometres: the product by 1,000,000 is judged before rounding.
std::optional<std::int64_t> mm_to_plot_nm(double mm);

// As above, failing with `message` (value kind) when the value does not convert.
PlotResult<std::int64_t> mm_to_plot_nm_or(double mm,
                                          std::string_view message = kCoordinateRangeMessage);
PlotResult<std::int64_t> plot_nm_or(double nm, std::string_view message);

// An integer the plotter derived, checked against the same range.
bool plot_integer_in_range(std::int64_t value);
PlotResult<std::int64_t> checked_plot_sum(std::int64_t a, std::int64_t b, std::string_view message);

}  // namespace kicad
