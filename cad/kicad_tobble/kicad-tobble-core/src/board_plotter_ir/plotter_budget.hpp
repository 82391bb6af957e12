#pragma once

#include <cstdint>
#include <string_view>

#include "cad/kicad_tobble/kicad-tobble-core/src/plotter_ir/plot_units.hpp"

// Limits of one board plotter run and the budget its passes charge in turn.
namespace kicad {

inline constexpr std::string_view kOperationLimitMessage =
    "Board plotter operation exceeds configured limits";
inline constexpr std::string_view kPointLimitMessage = "Board plotter geometry exceeds max_points";
inline constexpr std::string_view kRetainedTextMessage =
    "Board plotter retained text exceeds max_text_bytes";
inline constexpr std::string_view kMetadataLimitMessage =
    "Board footprint metadata exceeds max_metadata_bytes";
inline constexpr std::string_view kInputPointsMessage =
    "Board plotter decoded points exceed max_input_points";
inline constexpr std::string_view kInputPolygonsMessage =
    "Board plotter decoded polygons exceed max_input_polygons";

// A limit of the plotter: the message of its error, and its name, which the error carries as
// its snippet, so that the caller knows which limit to raise where limits share a message.
struct PlotterLimit {
  std::string_view message;
  std::string_view name;
};

inline constexpr PlotterLimit kSourceBytesLimit{kOperationLimitMessage, "max_source_bytes"};
inline constexpr PlotterLimit kItemsLimit{kOperationLimitMessage, "max_items"};
inline constexpr PlotterLimit kNodesLimit{kOperationLimitMessage, "max_nodes"};
inline constexpr PlotterLimit kOperationsLimit{kOperationLimitMessage, "max_operations"};
inline constexpr PlotterLimit kPointsLimit{kPointLimitMessage, "max_points"};
inline constexpr PlotterLimit kTextBytesLimit{kRetainedTextMessage, "max_text_bytes"};
inline constexpr PlotterLimit kMetadataBytesLimit{kMetadataLimitMessage, "max_metadata_bytes"};
inline constexpr PlotterLimit kInputPointsLimit{kInputPointsMessage, "max_input_points"};
inline constexpr PlotterLimit kInputPolygonsLimit{kInputPolygonsMessage, "max_input_polygons"};

KicadSourceError plot_limit_error(const PlotterLimit& limit);

struct BoardPlotterLimits {
  std::uint64_t max_source_bytes = 67'108'864;
  std::uint64_t max_depth = 128;
  std::uint64_t max_items = 100'000;
  std::uint64_t max_operations = 100'000;
  std::uint64_t max_points = 1'000'000;
  std::uint64_t max_text_bytes = 16'777'216;
  std::uint64_t max_net_class_bytes = 16'777'216;
  std::uint64_t max_metadata_bytes = 16'777'216;
  std::uint64_t max_nodes = 1'000'000;
  std::uint64_t max_input_points = 1'000'000;
  std::uint64_t max_input_polygons = 100'000;
  std::uint64_t max_cache_polygons = 100'000;
  std::uint64_t max_cache_contours = 1'000'000;

  friend bool operator==(const BoardPlotterLimits&, const BoardPlotterLimits&) = default;
};

// Counters only grow; a charge that would pass its limit (or overflow) fails and leaves the
// counter as it was. A default budget holds the default plotter limits.
struct BoardPlotterBudget {
  std::uint64_t max_operations = BoardPlotterLimits{}.max_operations;
  std::uint64_t max_points = BoardPlotterLimits{}.max_points;
  std::uint64_t operations_used = 0;
  std::uint64_t points_used = 0;
  std::uint64_t max_text_bytes = BoardPlotterLimits{}.max_text_bytes;
  std::uint64_t text_bytes_used = 0;
  std::uint64_t max_metadata_bytes = BoardPlotterLimits{}.max_metadata_bytes;
  std::uint64_t metadata_bytes_used = 0;

  static BoardPlotterBudget from_limits(const BoardPlotterLimits& limits);

  PlotResult<void> charge_operations(std::uint64_t count);
  PlotResult<void> charge_points(std::uint64_t count);
  PlotResult<void> charge_text_bytes(std::uint64_t count);
  PlotResult<void> charge_metadata_bytes(std::uint64_t count);

  // What the retained-text allowance still holds.
  std::uint64_t text_bytes_left() const;
  std::uint64_t operations_left() const;
};

}  // namespace kicad
