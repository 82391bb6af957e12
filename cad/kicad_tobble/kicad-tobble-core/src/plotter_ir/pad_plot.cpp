#include "cad/kicad_tobble/kicad-tobble-core/src/plotter_ir/pad_plot.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "cad/kicad_tobble/kicad-tobble-core/src/plotter_ir/footprint_child_form.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/plotter_ir/point_lists.hpp"

namespace kicad {
namespace {

using sexpr::SexprNode;

KicadSourceError value_error(std::string_view message) {
  return plot_error(message, source_kind::kInvalidValue);
}

std::size_t item_count(const SexprNode& node) {
  const auto* list = node.list();
  return list == nullptr ? 0 : list->items.size();
}

PlotResult<std::int64_t> pad_sum(std::int64_t a, std::int64_t b) {
  return checked_plot_sum(a, b, kPadCoordinateRangeMessage);
}

PlotResult<std::int64_t> pad_difference(std::int64_t a, std::int64_t b) {
  std::int64_t neg = 0;
  if (__builtin_sub_overflow(std::int64_t{0}, b, &neg)) {
    return std::unexpected(value_error(kPadCoordinateRangeMessage));
  }
  return pad_sum(a, neg);
}

std::vector<std::string> atom_texts_after_head(const SexprNode* node) {
  std::vector<std::string> out;
  if (node == nullptr) return out;
  const auto& items = node->list()->items;
  for (std::size_t i = 1; i < items.size(); ++i) {
    if (auto text = atom_text_of(items[i])) out.emplace_back(*text);
  }
  return out;
}

plot_op::PadCommon common_of(const PadGeometry& shape) {
  return {shape.layers, shape.x, shape.y, shape.solder_mask_margin};
}

// A ratio of a pad form: default when the form is absent, a required number otherwise.
PlotResult<double> ratio_or(const SexprNode& pad, std::string_view head, double fallback) {
  const SexprNode* form = find_child_node(pad, head);
  if (form == nullptr) return fallback;
  return read_numeric_coordinate(*form, 1, kPlotErrorLocation);
}

}  // namespace

PlotResult<std::optional<double>> read_drill_height(const SexprNode& drill,
                                                    const SourceLocation& at) {
  if (item_count(drill) <= 3) return std::optional<double>();
  auto value = read_numeric_coordinate(drill, 3, at);
  if (!value) return std::unexpected(value.error());
  return std::optional<double>(*value);
}

PlotResult<PadDrill> read_pad_drill(const SexprNode& pad, const SourceLocation& at) {
  PadDrill drill;
  const SexprNode* form = find_child_node(pad, "drill");
  if (form == nullptr) return drill;
  if (const SexprNode* offset = find_child_node(*form, "offset")) {
    auto x = read_numeric_or_zero(offset, 1, at);
    if (!x) return std::unexpected(x.error());
    auto y = read_numeric_or_zero(offset, 2, at);
    if (!y) return std::unexpected(y.error());
    drill.offset_x = *x;
    drill.offset_y = *y;
  }
  const auto& items = form->list()->items;
  if (items.size() < 2) return drill;
  auto first = atom_text_of(items[1]);
  if (first && *first == "oval" && !items[1].integer() && !items[1].floating()) {
    drill.oval = true;
    if (items.size() > 2) {
      auto width = read_numeric_coordinate(*form, 2, at);
      if (!width) return std::unexpected(width.error());
      drill.width = *width;
      drill.diameter = *width;
    }
    auto height = read_drill_height(*form, at);
    if (!height) return std::unexpected(height.error());
    drill.height = *height;
    return drill;
  }
  auto diameter = read_numeric_coordinate(*form, 1, at);
  if (!diameter) return std::unexpected(diameter.error());
  drill.diameter = *diameter;
  return drill;
}

FootprintPlotOp make_pad_hole_op(const PadGeometry& hole, std::int64_t x, std::int64_t y,
                                 std::int64_t diameter, std::string_view hole_kind) {
  plot_op::Circle op;
  if (hole_kind == "npth_hole") {
    op.solder_mask_margin = hole.solder_mask_margin;
    op.size_x = hole.size_x;
    op.size_y = hole.size_y;
  }
  op.layers = hole.layers;
  op.hole_kind = std::string(hole_kind);
  op.x = x;
  op.y = y;
  op.diameter = diameter;
  op.width = 0;
  op.fill = true;
  return op;
}

PlotResult<std::optional<FootprintPlotOp>> plot_pad_drill(const PadGeometry& hole,
                                                          const PadDrill& drill) {
  const std::string_view kind = hole.pad_type == "np_thru_hole" ? "npth_hole" : "pad_drill";
  if (drill.oval && drill.width && drill.height && *drill.width > 0 && *drill.height > 0) {
    auto width = mm_to_plot_nm_or(*drill.width);
    if (!width) return std::unexpected(width.error());
    auto height = mm_to_plot_nm_or(*drill.height);
    if (!height) return std::unexpected(height.error());
    const std::int64_t small = std::min(*width, *height);
    const std::int64_t big = std::max(*width, *height);
    if (small < 1) return std::optional<FootprintPlotOp>();
    double t = hole.angle * (-0.017453292519943295);
    if (*width < *height) t += 1.5707963267948966;
    const double half = static_cast<double>(big - small) * 0.5;
    auto dx = plot_nm_or(std::cos(t) * half, kGraphicCoordinateRangeMessage);
    if (!dx) return std::unexpected(dx.error());
    auto dy = plot_nm_or(std::sin(t) * half, kGraphicCoordinateRangeMessage);
    if (!dy) return std::unexpected(dy.error());
    if (*dx == 0 && *dy == 0) {
      return std::optional<FootprintPlotOp>(make_pad_hole_op(hole, hole.x, hole.y, small, kind));
    }
    auto x0 = pad_difference(hole.x, *dx);
    if (!x0) return std::unexpected(x0.error());
    auto y0 = pad_difference(hole.y, *dy);
    if (!y0) return std::unexpected(y0.error());
    auto x1 = pad_sum(hole.x, *dx);
    if (!x1) return std::unexpected(x1.error());
    auto y1 = pad_sum(hole.y, *dy);
    if (!y1) return std::unexpected(y1.error());
    plot_op::Segment slot;
    slot.layers = hole.layers;
    slot.hole_kind = std::string(kind);
    slot.x0 = *x0;
    slot.y0 = *y0;
    slot.x1 = *x1;
    slot.y1 = *y1;
    slot.width = small;
    return std::optional<FootprintPlotOp>(std::move(slot));
  }
  if (drill.diameter && *drill.diameter > 0) {
    auto diameter = mm_to_plot_nm_or(*drill.diameter);
    if (!diameter) return std::unexpected(diameter.error());
    return std::optional<FootprintPlotOp>(make_pad_hole_op(hole, hole.x, hole.y, *diameter, kind));
  }
  if (hole.pad_type == "np_thru_hole") {
    const std::int64_t diameter = std::min(hole.size_x, hole.size_y);
    if (diameter >= 1) {
      return std::optional<FootprintPlotOp>(make_pad_hole_op(hole, hole.x, hole.y, diameter, kind));
    }
  }
  return std::optional<FootprintPlotOp>();
}

bool npth_hole_covers_pad(std::string_view pad_type, std::string_view shape, bool drill_present,
                          double drill_diameter, double size_x, double size_y) {
  return pad_type == "np_thru_hole" && shape == "circle" && drill_present &&
         drill_diameter >= std::max(size_x, size_y);
}

PlotResult<std::pair<std::int64_t, std::int64_t>> rotate_vector_nm(std::int64_t x, std::int64_t y,
                                                                   double angle) {
  if (angle == 0) return std::pair{x, y};
  const double t = angle * (-0.017453292519943295);
  const double fx = static_cast<double>(x), fy = static_cast<double>(y);
  auto rx = plot_nm_or(std::cos(t) * fx - std::sin(t) * fy, kGraphicCoordinateRangeMessage);
  if (!rx) return std::unexpected(rx.error());
  auto ry = plot_nm_or(std::sin(t) * fx + std::cos(t) * fy, kGraphicCoordinateRangeMessage);
  if (!ry) return std::unexpected(ry.error());
  return std::pair{*rx, *ry};
}

PlotResult<void> push_op_within_limit(std::vector<FootprintPlotOp>& ops, FootprintPlotOp op,
                                      std::uint64_t limit) {
  if (ops.size() >= limit) {
    return std::unexpected(plot_limit_error(kFootprintOperationLimitMessage, "max_operations"));
  }
  ops.push_back(std::move(op));
  return {};
}

PlotResult<FootprintPlotOp> plot_roundrect_pad(const SexprNode& pad, const PadGeometry& shape,
                                               std::uint64_t max_points) {
  auto ratio = ratio_or(pad, "roundrect_rratio", 0.25);
  if (!ratio) return std::unexpected(ratio.error());
  const double sx = static_cast<double>(shape.size_x);
  const double sy = static_cast<double>(shape.size_y);
  auto radius = plot_nm_or(*ratio * std::min(sx, sy), kGraphicCoordinateRangeMessage);
  if (!radius) return std::unexpected(radius.error());
  auto chamfer_ratio = ratio_or(pad, "chamfer_ratio", 0.0);
  if (!chamfer_ratio) return std::unexpected(chamfer_ratio.error());
  const std::vector<std::string> corners = atom_texts_after_head(find_child_node(pad, "chamfer"));
  if (corners.empty() || *radius > 0 || !(*chamfer_ratio > 0)) {
    return FootprintPlotOp(
        plot_op::RoundRectPad{common_of(shape), shape.size_x, shape.size_y, *radius, shape.angle});
  }
  const double hx = 0.5 * sx, hy = 0.5 * sy;
  const double c = std::max(*chamfer_ratio * std::min(sx, sy), 0.0);
  const std::set<std::string, std::less<>> named(corners.begin(), corners.end());
  struct Corner {
    std::string_view name;
    geom::FloatPoint2D corner, first, second;
  };
  const Corner outline[4] = {
      {"top_left", {-hx, -hy}, {-hx, -hy + c}, {-hx + c, -hy}},
      {"top_right", {hx, -hy}, {hx - c, -hy}, {hx, -hy + c}},
      {"bottom_right", {hx, hy}, {hx, hy - c}, {hx - c, hy}},
      {"bottom_left", {-hx, hy}, {-hx + c, hy}, {-hx, hy - c}},
  };
  std::vector<geom::FloatPoint2D> points;
  int present = 0;
  for (const auto& corner : outline) {
    if (named.contains(corner.name)) {
      ++present;
      points.push_back(corner.first);
      points.push_back(corner.second);
    } else {
      points.push_back(corner.corner);
    }
  }
  if (2 * c >= std::min(sx, sy) && present > 1) {
    std::vector<geom::FloatPoint2D> merged;
    for (const auto& p : points) {
      if (!merged.empty() && std::fabs(merged.back().x - p.x) <= 1e-9 &&
          std::fabs(merged.back().y - p.y) <= 1e-9) {
        continue;
      }
      merged.push_back(p);
    }
    if (merged.size() > 1 && std::fabs(merged.front().x - merged.back().x) < 1e-9 &&
        std::fabs(merged.front().y - merged.back().y) < 1e-9) {
      merged.pop_back();
    }
    points = std::move(merged);
  }
  auto ring = points_nm_to_integer(std::move(points));
  if (!ring) return std::unexpected(ring.error());
  if (ring->size() > max_points) {
    return std::unexpected(plot_limit_error(kFootprintPointLimitMessage, "max_points"));
  }
  plot_op::PolygonPad polygon;
  polygon.pad = common_of(shape);
  polygon.rings.push_back(std::move(*ring));
  polygon.size_x = shape.size_x;
  polygon.size_y = shape.size_y;
  polygon.angle = shape.angle;
  return FootprintPlotOp(std::move(polygon));
}

PlotResult<FootprintPlotOp> plot_custom_pad(const SexprNode& pad, const PadGeometry& shape,
                                            std::uint64_t max_points) {
  plot_op::PolygonPad polygon;
  polygon.pad = common_of(shape);
  polygon.ring_widths.emplace();
  polygon.size_x = shape.size_x;
  polygon.size_y = shape.size_y;
  polygon.angle = shape.angle;
  std::uint64_t total_points = 0;
  if (const SexprNode* primitives = find_child_node(pad, "primitives")) {
    const auto& items = primitives->list()->items;
    for (std::size_t i = 1; i < items.size(); ++i) {
      const auto* list = items[i].list();
      if (list == nullptr || list->items.empty()) continue;
      auto head = atom_text_of(list->items.front());
      if (!head || *head != "gr_poly") continue;
      const SexprNode* pts = find_child_node(items[i], "pts");
      if (pts == nullptr) continue;
      std::vector<geom::KernelPoint> ring;
      const auto& pt_items = pts->list()->items;
      for (std::size_t k = 1; k < pt_items.size(); ++k) {
        const auto* xy = pt_items[k].list();
        if (xy == nullptr || xy->items.empty()) continue;
        auto xy_head = atom_text_of(xy->items.front());
        if (!xy_head || *xy_head != "xy") continue;
        if (total_points >= max_points) {
          return std::unexpected(plot_limit_error(kFootprintPointLimitMessage, "max_points"));
        }
        auto x = read_numeric_coordinate(pt_items[k], 1, kPlotErrorLocation);
        if (!x) return std::unexpected(x.error());
        auto y = read_numeric_coordinate(pt_items[k], 2, kPlotErrorLocation);
        if (!y) return std::unexpected(y.error());
        auto nx = mm_to_plot_nm_or(*x);
        if (!nx) return std::unexpected(nx.error());
        auto ny = mm_to_plot_nm_or(*y);
        if (!ny) return std::unexpected(ny.error());
        ring.push_back({*nx, *ny});
        ++total_points;
      }
      if (ring.empty()) continue;
      std::int64_t width_nm = 0;
      if (const SexprNode* width = find_child_node(items[i], "width")) {
        auto value = read_numeric_coordinate(*width, 1, kPlotErrorLocation);
        if (!value) return std::unexpected(value.error());
        auto nm = mm_to_plot_nm_or(*value);
        if (!nm) return std::unexpected(nm.error());
        width_nm = *nm;
      }
      polygon.rings.push_back(std::move(ring));
      polygon.ring_widths->push_back(width_nm);
    }
  }
  if (const SexprNode* options = find_child_node(pad, "options")) {
    if (const SexprNode* anchor = find_child_node(*options, "anchor")) {
      const auto& items = anchor->list()->items;
      if (items.size() > 1) {
        auto text = atom_text_of(items[1]);
        if (text && !text->empty()) polygon.anchor = std::string(*text);
      }
    }
  }
  return FootprintPlotOp(std::move(polygon));
}

PlotResult<PadPlotOps> plot_footprint_pad(std::string_view source, std::uint64_t first,
                                          std::uint64_t last, double default_solder_mask_margin,
                                          double rotation_offset,
                                          const FootprintPlotLimits& limits) {
  if (!span_is_valid(source, first, last)) {
    return std::unexpected(value_error("Footprint child span is outside source"));
  }
  const std::uint64_t length = last - first;
  // The caller's depth and node limits are enforced by a parse under them; when they are no
  // wider than the fixed re-read limits that same parse serves as the re-read.
  const sexpr::SexprLimits caller{length, limits.max_depth, limits.max_nodes, length};
  auto checked = sexpr::read_tree(source.substr(first, length), caller);
  if (!checked) return std::unexpected(std::move(checked).error());
  const sexpr::ProjectedForm record = new_footprint_child_form(first, last, "pad");
  SexprNode root;
  if (limits.max_depth <= kReparseLimits.max_depth &&
      limits.max_nodes <= kReparseLimits.max_nodes) {
    root = std::move(*checked);
  } else {
    auto reparsed = reparse_footprint_child_form(source, record);
    if (!reparsed) return std::unexpected(std::move(reparsed).error());
    root = std::move(*reparsed);
  }
  const auto* list = root.list();
  if (list == nullptr) return std::unexpected(value_error("pad must be a list"));
  const SourceLocation& at = record.start;

  auto atom_at = [&](std::size_t index) -> std::string {
    if (index >= list->items.size()) return {};
    auto text = atom_text_of(list->items[index]);
    return text ? std::string(*text) : std::string();
  };
  PadGeometry geometry;
  geometry.pad_type = atom_at(2);
  const std::string shape = atom_at(3);

  double x_mm = 0, y_mm = 0, angle = 0;
  if (const SexprNode* at_form = find_child_node(root, "at")) {
    const std::size_t n = item_count(*at_form);
    if (n > 1) {
      auto x = read_numeric_coordinate(*at_form, 1, at);
      if (!x) return std::unexpected(x.error());
      x_mm = *x;
    }
    if (n > 2) {
      auto y = read_numeric_coordinate(*at_form, 2, at);
      if (!y) return std::unexpected(y.error());
      y_mm = *y;
    }
    if (n > 3) {
      auto a = read_numeric_coordinate(*at_form, 3, at);
      if (!a) return std::unexpected(a.error());
      angle = *a;
    }
  }
  auto px = mm_to_plot_nm_or(x_mm);
  if (!px) return std::unexpected(px.error());
  auto py = mm_to_plot_nm_or(y_mm);
  if (!py) return std::unexpected(py.error());
  geometry.angle = angle + rotation_offset;
  if (!std::isfinite(geometry.angle)) {
    return std::unexpected(value_error("Expected finite numeric value"));
  }
  const SexprNode* size = find_child_node(root, "size");
  auto sx_mm = read_numeric_or_zero(size, 1, at);
  if (!sx_mm) return std::unexpected(sx_mm.error());
  auto sy_mm = read_numeric_or_zero(size, 2, at);
  if (!sy_mm) return std::unexpected(sy_mm.error());
  auto sx = mm_to_plot_nm_or(*sx_mm);
  if (!sx) return std::unexpected(sx.error());
  auto sy = mm_to_plot_nm_or(*sy_mm);
  if (!sy) return std::unexpected(sy.error());
  geometry.size_x = *sx;
  geometry.size_y = *sy;
  geometry.layers = atom_texts_after_head(find_child_node(root, "layers"));

  double margin = default_solder_mask_margin;
  if (const SexprNode* mask = find_child_node(root, "solder_mask_margin")) {
    auto value = read_numeric_coordinate(*mask, 1, at);
    if (!value) return std::unexpected(value.error());
    margin = *value;
  }
  margin = std::max(margin, -0.5 * std::min(*sx_mm, *sy_mm));
  auto margin_nm = mm_to_plot_nm_or(margin);
  if (!margin_nm) return std::unexpected(margin_nm.error());
  geometry.solder_mask_margin = *margin_nm;

  auto drill = read_pad_drill(root, at);
  if (!drill) return std::unexpected(drill.error());
  const bool hole_only = npth_hole_covers_pad(geometry.pad_type, shape, drill->diameter.has_value(),
                                              drill->diameter.value_or(0), *sx_mm, *sy_mm);

  const double ox = drill->offset_x * 1e6, oy = drill->offset_y * 1e6;
  auto ox_nm = plot_nm_or(ox, kCoordinateRangeMessage);
  auto oy_nm = plot_nm_or(oy, kCoordinateRangeMessage);
  if (!ox_nm) return std::unexpected(ox_nm.error());
  if (!oy_nm) return std::unexpected(oy_nm.error());
  auto offset = rotate_vector_nm(*ox_nm, *oy_nm, geometry.angle);
  if (!offset) return std::unexpected(offset.error());

  PadGeometry hole = geometry;
  hole.x = *px;
  hole.y = *py;
  PadGeometry shape_record = geometry;
  auto cx = pad_sum(*px, offset->first);
  if (!cx) return std::unexpected(cx.error());
  auto cy = pad_sum(*py, offset->second);
  if (!cy) return std::unexpected(cy.error());
  shape_record.x = *cx;
  shape_record.y = *cy;

  PadPlotOps ops;
  if (!hole_only) {
    std::optional<FootprintPlotOp> op;
    const auto& s = shape_record;
    if (shape == "circle") {
      op = plot_op::CirclePad{common_of(s), s.size_x};
    } else if (shape == "oval") {
      op = plot_op::OvalPad{common_of(s), s.size_x, s.size_y, s.angle};
    } else if (shape == "rect") {
      op = plot_op::RectPad{common_of(s), s.size_x, s.size_y, s.angle};
    } else if (shape == "roundrect") {
      auto made = plot_roundrect_pad(root, s, limits.max_points);
      if (!made) return std::unexpected(made.error());
      op = std::move(*made);
    } else if (shape == "custom") {
      auto made = plot_custom_pad(root, s, limits.max_points);
      if (!made) return std::unexpected(made.error());
      op = std::move(*made);
    } else if (shape == "trapezoid") {
      const SexprNode* delta = find_child_node(root, "rect_delta");
      auto dx_mm = read_numeric_or_zero(delta, 1, at);
      if (!dx_mm) return std::unexpected(dx_mm.error());
      auto dy_mm = read_numeric_or_zero(delta, 2, at);
      if (!dy_mm) return std::unexpected(dy_mm.error());
      auto dx = mm_to_plot_nm_or(*dx_mm);
      if (!dx) return std::unexpected(dx.error());
      auto dy = mm_to_plot_nm_or(*dy_mm);
      if (!dy) return std::unexpected(dy.error());
      const std::int64_t hsx = s.size_x / 2, hsy = s.size_y / 2, hdx = *dx / 2, hdy = *dy / 2;
      // Each corner coordinate is a sum of two halves, each half within the safe range.
      auto corner = [&](std::int64_t a, std::int64_t b) { return pad_sum(a, b); };
      const std::pair<std::int64_t, std::int64_t> parts[8] = {
          {-hsx, -hdy}, {hsy, hdx},  {hsx, hdy},  {hsy, -hdx},
          {hsx, -hdy},  {-hsy, hdx}, {-hsx, hdy}, {-hsy, -hdx}};
      plot_op::TrapezoidPad trapezoid{common_of(s), s.size_x, s.size_y, {}, s.angle};
      for (int k = 0; k < 4; ++k) {
        auto cxk = corner(parts[2 * k].first, parts[2 * k].second);
        if (!cxk) return std::unexpected(cxk.error());
        auto cyk = corner(parts[2 * k + 1].first, parts[2 * k + 1].second);
        if (!cyk) return std::unexpected(cyk.error());
        trapezoid.corners[static_cast<std::size_t>(k)] = {*cxk, *cyk};
      }
      op = std::move(trapezoid);
    }
    if (op) {
      auto pushed = push_op_within_limit(ops.shapes, std::move(*op), limits.max_operations);
      if (!pushed) return std::unexpected(pushed.error());
    }
  }
  if (geometry.pad_type == "thru_hole" || geometry.pad_type == "np_thru_hole") {
    auto hole_op = plot_pad_drill(hole, *drill);
    if (!hole_op) return std::unexpected(hole_op.error());
    if (*hole_op) {
      const std::uint64_t remaining =
          limits.max_operations > ops.shapes.size() ? limits.max_operations - ops.shapes.size() : 0;
      auto pushed = push_op_within_limit(ops.holes, std::move(**hole_op), remaining);
      if (!pushed) return std::unexpected(pushed.error());
    }
  }
  return ops;
}

}  // namespace kicad
