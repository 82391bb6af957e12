#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/board_graphics.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

#include <algorithm>
#include <limits>

#include "cad/kicad_tobble/kicad-tobble-core/src/plotter_ir/footprint_child_form.hpp"

namespace kicad {
namespace {

using sexpr::SexprNode;

std::optional<PlotStrokeType> stroke_from_word(std::string_view word) {
  if (word == "default") return PlotStrokeType::Default;
  if (word == "solid") return PlotStrokeType::Solid;
  if (word == "dash") return PlotStrokeType::Dash;
  if (word == "dot") return PlotStrokeType::Dot;
  if (word == "dash_dot") return PlotStrokeType::DashDot;
  if (word == "dash_dot_dot") return PlotStrokeType::DashDotDot;
  return std::nullopt;
}

bool patterned(PlotStrokeType type) {
  return type != PlotStrokeType::Default && type != PlotStrokeType::Solid;
}

PlotResult<double> width_value(const SexprNode& width) {
  return read_numeric_coordinate(width, 1, kPlotErrorLocation);
}

PlotResult<geom::KernelPoint> point_nm(const std::optional<geom::FloatPoint2D>& point) {
  const geom::FloatPoint2D p = point.value_or(geom::FloatPoint2D{});
  auto x = mm_to_plot_nm_or(p.x);
  if (!x) return std::unexpected(x.error());
  auto y = mm_to_plot_nm_or(p.y);
  if (!y) return std::unexpected(y.error());
  return geom::KernelPoint{*x, *y};
}

plot_op::Segment segment_op(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                            std::int64_t width) {
  plot_op::Segment op;
  op.x0 = x0;
  op.y0 = y0;
  op.x1 = x1;
  op.y1 = y1;
  op.width = width;
  return op;
}

}  // namespace

bool board_graphic_is_plotted(const BoardGraphicRecord& record) {
  if (record.kind == pcb_file::GraphicKind::Text) return true;
  if (record.kind != pcb_file::GraphicKind::Line && record.kind != pcb_file::GraphicKind::Arc)
    return false;
  return record.stroke_type && *record.stroke_type != "default" && *record.stroke_type != "solid";
}

PlotResult<std::pair<std::int64_t, PlotStrokeType>> read_board_graphic_stroke(
    std::string_view source, std::uint64_t start, std::uint64_t end,
    const BoardPlotterLimits& limits) {
  if (!span_is_valid(source, start, end)) {
    return std::unexpected(
        plot_error("Board graphic span is out of range", source_kind::kInvalidValue));
  }
  const std::uint64_t length = end - start;
  auto root =
      sexpr::read_tree(source.substr(start, length),
                       {length, limits.max_depth, limits.max_nodes, limits.max_source_bytes});
  if (!root) return std::unexpected(std::move(root).error());
  double width = 0;
  PlotStrokeType type = PlotStrokeType::Default;
  const SexprNode* width_form = nullptr;
  if (const SexprNode* stroke = find_child_node(*root, "stroke")) {
    width_form = find_child_node(*stroke, "width");
    if (const SexprNode* type_form = find_child_node(*stroke, "type")) {
      const auto& items = type_form->list()->items;
      if (items.size() > 1) {
        if (auto word = atom_text_of(items[1])) {
          auto known = stroke_from_word(*word);
          if (!known) {
            return std::unexpected(
                plot_error("Unsupported board graphic stroke type", source_kind::kInvalidValue));
          }
          type = *known;
        }
      }
    }
  } else {
    width_form = find_child_node(*root, "width");
  }
  if (width_form != nullptr) {
    auto value = width_value(*width_form);
    if (!value) return std::unexpected(value.error());
    width = *value;
  }
  std::int64_t width_nm = 0;
  if (width > 0) {
    auto nm = mm_to_plot_nm_or(width);
    if (!nm) return std::unexpected(nm.error());
    width_nm = *nm;
  }
  return std::pair{width_nm, type};
}

PlotResult<std::vector<PlottedItem>> plot_board_graphics(std::string_view source,
                                                         std::vector<BoardGraphicRecord> records,
                                                         BoardPlotterBudget& budget,
                                                         const BoardPlotterLimits& limits) {
  std::stable_partition(records.begin(), records.end(), [](const BoardGraphicRecord& r) {
    return r.kind == pcb_file::GraphicKind::Line;
  });
  std::vector<PlottedItem> items;
  for (const auto& record : records) {
    if (record.kind != pcb_file::GraphicKind::Line && record.kind != pcb_file::GraphicKind::Arc)
      continue;
    if (budget.operations_used > budget.max_operations) {
      return std::unexpected(plot_limit_error(kOperationsLimit));
    }
    const std::uint64_t allowance = budget.max_operations - budget.operations_used;
    auto stroke = read_board_graphic_stroke(source, record.span.start, record.span.end, limits);
    if (!stroke) return std::unexpected(stroke.error());
    const auto [width, type] = *stroke;
    auto start = point_nm(record.start);
    if (!start) return std::unexpected(start.error());
    auto end = point_nm(record.end);
    if (!end) return std::unexpected(end.error());

    BoardGraphicPlot plot;
    plot.uuid = record.uuid.value_or(std::string());
    plot.layer = record.layer.value_or(std::string("Edge.Cuts"));
    std::vector<StrokePiece> pieces;
    if (record.kind == pcb_file::GraphicKind::Line) {
      plot.kind = 0;
      if (patterned(type)) {
        auto decomposed =
            decompose_patterned_segment(start->x, start->y, end->x, end->y, width, type, allowance);
        if (!decomposed) return std::unexpected(decomposed.error());
        pieces = std::move(*decomposed);
      }
      if (pieces.empty())
        plot.operations.push_back(segment_op(start->x, start->y, end->x, end->y, width));
    } else {
      plot.kind = 1;
      auto mid = point_nm(record.mid);
      if (!mid) return std::unexpected(mid.error());
      if (patterned(type)) {
        auto decomposed = decompose_patterned_arc(*start, *mid, *end, width, type, allowance);
        if (!decomposed) return std::unexpected(decomposed.error());
        pieces = std::move(*decomposed);
      }
      if (pieces.empty()) {
        plot_op::Arc arc;
        arc.start = *start;
        arc.mid = *mid;
        arc.end = *end;
        arc.width = width;
        plot.operations.push_back(std::move(arc));
      }
    }
    for (const auto& piece : pieces) {
      plot.operations.push_back(segment_op(piece.x0, piece.y0, piece.x1, piece.y1, width));
    }
    std::uint64_t used = 0;
    if (__builtin_add_overflow(budget.operations_used, plot.operations.size(), &used)) {
      used = std::numeric_limits<std::uint64_t>::max();
    }
    budget.operations_used = used;
    if (used > budget.max_operations) {
      return std::unexpected(plot_limit_error(kOperationsLimit));
    }
    items.push_back(PlottedItem{std::optional<BoardGraphicPlot>(std::move(plot))});
  }
  return items;
}

}  // namespace kicad
