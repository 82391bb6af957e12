#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/plotter_budget.hpp"

namespace kicad {
namespace {

PlotResult<void> charge(std::uint64_t& used, std::uint64_t limit, std::uint64_t count,
                        const PlotterLimit& which) {
  std::uint64_t total = 0;
  if (__builtin_add_overflow(used, count, &total) || total > limit) {
    return std::unexpected(plot_limit_error(which));
  }
  used = total;
  return {};
}

}  // namespace

KicadSourceError plot_limit_error(const PlotterLimit& limit) {
  return plot_limit_error(limit.message, limit.name);
}

BoardPlotterBudget BoardPlotterBudget::from_limits(const BoardPlotterLimits& limits) {
  BoardPlotterBudget budget;
  budget.max_operations = limits.max_operations;
  budget.max_points = limits.max_points;
  budget.max_text_bytes = limits.max_text_bytes;
  budget.max_metadata_bytes = limits.max_metadata_bytes;
  return budget;
}

PlotResult<void> BoardPlotterBudget::charge_operations(std::uint64_t count) {
  return charge(operations_used, max_operations, count, kOperationsLimit);
}

PlotResult<void> BoardPlotterBudget::charge_points(std::uint64_t count) {
  return charge(points_used, max_points, count, kPointsLimit);
}

PlotResult<void> BoardPlotterBudget::charge_text_bytes(std::uint64_t count) {
  return charge(text_bytes_used, max_text_bytes, count, kTextBytesLimit);
}

PlotResult<void> BoardPlotterBudget::charge_metadata_bytes(std::uint64_t count) {
  return charge(metadata_bytes_used, max_metadata_bytes, count, kMetadataBytesLimit);
}

std::uint64_t BoardPlotterBudget::text_bytes_left() const {
  return text_bytes_used >= max_text_bytes ? 0 : max_text_bytes - text_bytes_used;
}

std::uint64_t BoardPlotterBudget::operations_left() const {
  return operations_used >= max_operations ? 0 : max_operations - operations_used;
}

}  // namespace kicad
