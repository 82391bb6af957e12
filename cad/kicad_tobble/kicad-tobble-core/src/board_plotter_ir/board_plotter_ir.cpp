#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/board_plotter_ir.hpp"

#include <limits>

namespace kicad {
namespace {

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  std::uint64_t sum = 0;
  return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<std::uint64_t>::max() : sum;
}

}  // namespace

std::uint64_t text_op_points(const TextPlotOp& op) {
  std::uint64_t points = 0;
  for (const auto& outline : op.outlines) points = saturating_add(points, outline.size());
  if (op.cache) {
    for (const auto& polygon : op.cache->cache_polygons) {
      for (const auto& contour : polygon) points = saturating_add(points, contour.size());
    }
  }
  return points;
}

std::uint64_t text_op_retained_bytes(const TextPlotOp& op) {
  std::uint64_t bytes = op.text.size();
  if (op.cache) bytes = saturating_add(bytes, op.cache->cache_text.size());
  return bytes;
}

bool ir_matches_source(const BoardPlotterIr& ir, std::string_view document_source) {
  return ir.source_text.size() == document_source.size() && ir.source_text == document_source;
}

}  // namespace kicad
