#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/board_texts.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/scalars.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/text_justify.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/plotter_ir/footprint_child_form.hpp"

namespace kicad {
namespace {

using sexpr::SexprNode;

std::size_t item_count(const SexprNode* node) {
  return node == nullptr ? 0 : node->list()->items.size();
}

bool has_word(const SexprNode& node, std::string_view word) {
  for (const auto& item : node.list()->items) {
    auto text = atom_text_of(item);
    if (text && *text == word) return true;
  }
  return false;
}

// The font style flag: a bare word in the font form, else (word yes).
bool font_flag(const SexprNode* font, std::string_view word) {
  if (font == nullptr) return false;
  const auto& items = font->list()->items;
  for (std::size_t i = 1; i < items.size(); ++i) {
    auto text = atom_text_of(items[i]);
    if (text && *text == word) return true;
  }
  if (const SexprNode* form = find_child_node(*font, word)) {
    const auto& values = form->list()->items;
    if (values.size() < 2) return false;
    auto text = atom_text_of(values[1]);
    return text && *text == "yes";
  }
  return false;
}

// Truncated toward zero and clamped into a byte; NaN is 0.
int channel(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<int>(std::clamp(std::trunc(value), 0.0, 255.0));
}

double max_ignoring_nan(double a, double b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return std::max(a, b);
}
double min_ignoring_nan(double a, double b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return std::min(a, b);
}

KicadSourceError limit(const PlotterLimit& which) { return plot_limit_error(which); }

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  std::uint64_t sum = 0;
  return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<std::uint64_t>::max() : sum;
}

}  // namespace

PlotResult<TextEffects> read_text_effects(const SexprNode& form) {
  TextEffects effects;
  const SexprNode* node = find_child_node(form, "effects");
  if (node == nullptr) return effects;
  if (const SexprNode* justify = find_child_node(*node, "justify")) {
    const auto& items = justify->list()->items;
    for (std::size_t i = 1; i < items.size(); ++i) {
      if (auto text = atom_text_of(items[i])) effects.justify.emplace_back(*text);
    }
  }
  const SexprNode* font = find_child_node(*node, "font");
  if (font == nullptr) return effects;
  const auto at = kPlotErrorLocation;
  if (const SexprNode* size = find_child_node(*font, "size")) {
    const std::size_t n = item_count(size);
    if (n >= 2) {
      auto height = read_numeric_coordinate(*size, 1, at);
      if (!height) return std::unexpected(height.error());
      effects.height = *height;
    }
    if (n >= 3) {
      auto width = read_numeric_coordinate(*size, 2, at);
      if (!width) return std::unexpected(width.error());
      effects.width = *width;
    }
  }
  if (const SexprNode* thickness = find_child_node(*font, "thickness");
      thickness != nullptr && item_count(thickness) >= 2) {
    auto value = read_numeric_coordinate(*thickness, 1, at);
    if (!value) return std::unexpected(value.error());
    effects.thickness = *value;
  }
  if (const SexprNode* spacing = find_child_node(*font, "line_spacing");
      spacing != nullptr && item_count(spacing) >= 2) {
    auto value = read_numeric_coordinate(*spacing, 1, at);
    if (!value) return std::unexpected(value.error());
    effects.line_spacing = *value;
  }
  if (const SexprNode* face = find_child_node(*font, "face");
      face != nullptr && item_count(face) >= 2) {
    auto text = atom_text_of(face->list()->items[1]);
    if (text && !text->empty()) effects.face = std::string(*text);
  }
  effects.bold = font_flag(font, "bold");
  effects.italic = font_flag(font, "italic");
  if (const SexprNode* color = find_child_node(*font, "color");
      color != nullptr && item_count(color) >= 5) {
    auto alpha = read_numeric_coordinate(*color, 4, at);
    if (!alpha) return std::unexpected(alpha.error());
    // Only an alpha of zero or below hides the colour; a NaN alpha is read on and gives 0.
    if (!(*alpha <= 0)) {
      double rgb[3];
      for (int k = 0; k < 3; ++k) {
        auto value = read_numeric_coordinate(*color, static_cast<std::size_t>(k + 1), at);
        if (!value) return std::unexpected(value.error());
        rgb[k] = *value;
      }
      const double scaled = std::nearbyint(*alpha <= 1 ? 255.0 * *alpha : *alpha);
      char text[10];
      std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", channel(rgb[0]), channel(rgb[1]),
                    channel(rgb[2]), channel(scaled));
      effects.color = text;
    }
  }
  return effects;
}

double text_stroke_thickness(const TextEffects& effects) {
  if (effects.thickness) return *effects.thickness;
  const double base = effects.width != 0 ? std::fabs(effects.width) : std::fabs(effects.height);
  if (base == 0) return 0.15;
  double thickness = effects.bold ? base / 5 : base * 0.125;
  const double m = min_ignoring_nan(std::fabs(effects.width), std::fabs(effects.height));
  if (m != 0) thickness = min_ignoring_nan(thickness, m * 0.25);
  return thickness;
}

pcb_file::Read<std::pair<std::string, std::string>> read_board_property_pair(
    std::string_view source, const sexpr::ProjectedForm& form) {
  PCB_TRY(atoms, pcb_file::first_two_form_atoms(source, form));
  if (atoms.empty())
    return std::unexpected(pcb_file::form_error("Expected property name", form.start));
  if (atoms.size() < 2)
    return std::unexpected(pcb_file::form_error("Expected property value", form.start));
  return std::pair{pcb_file::atom_text(atoms[0]), pcb_file::atom_text(atoms[1])};
}

PlotResult<TextVariableMap> build_board_text_variables(
    const TypedPcbDocument& document, const std::vector<BoardGraphicRecord>& records, bool always,
    const TextVariableMap& base) {
  if (!always) {
    const bool any = std::any_of(records.begin(), records.end(), [](const BoardGraphicRecord& r) {
      return (r.kind == pcb_file::GraphicKind::Text || r.kind == pcb_file::GraphicKind::TextBox) &&
             r.text && r.text->find("${") != std::string::npos;
    });
    if (!any) return base;
  }
  TextVariableMap map = base;
  if (!family::has(document.selection, family::kBoardProperties)) return map;
  for (const auto& form : document.board_properties) {
    auto pair = read_board_property_pair(document.source, form);
    if (!pair) return std::unexpected(std::move(pair).error());
    insert_text_variable(map, pair->first, pair->second);
  }
  return map;
}

PlotResult<TextPlotOp> make_board_text_op(const TextEffects& effects, double x, double y,
                                          std::string text, double angle) {
  TextPlotOp op;
  auto x_nm = mm_to_plot_nm_or(x);
  if (!x_nm) return std::unexpected(x_nm.error());
  auto y_nm = mm_to_plot_nm_or(y);
  if (!y_nm) return std::unexpected(y_nm.error());
  auto width = mm_to_plot_nm_or(effects.width);
  if (!width) return std::unexpected(width.error());
  auto height = mm_to_plot_nm_or(effects.height);
  if (!height) return std::unexpected(height.error());
  if (effects.thickness) {
    auto thickness = mm_to_plot_nm_or(*effects.thickness);
    if (!thickness) return std::unexpected(thickness.error());
    op.thickness_nm = *thickness;
  }
  op.text = std::move(text);
  op.color = "#000000";
  op.face = effects.face.value_or(std::string());
  op.x_nm = *x_nm;
  op.y_nm = *y_nm;
  op.angle = angle;
  op.width_nm = *width;
  op.height_nm = *height;
  op.italic = effects.italic;
  op.bold = effects.bold;
  op.mirror =
      std::find(effects.justify.begin(), effects.justify.end(), "mirror") != effects.justify.end();
  op.face_absent = !effects.face.has_value();
  op.stroke_font_text = op.face_absent;
  const TextJustify justify = parse_justify_words(effects.justify);
  op.h_justify = justify.horizontal == 3 ? 1 : justify.horizontal;
  op.v_justify = justify.vertical == 3 ? 1 : justify.vertical;
  return op;
}

PlotResult<void> attach_board_text_geometry(TextPlotOp& op, const TextEffects& effects,
                                            std::optional<BoardTextCache> cache,
                                            std::uint64_t max_points,
                                            const BoardPlotterLimits& limits, bool knockout) {
  if (cache && text_cache_usable(*cache, op.text, op.angle)) {
    if (knockout) {
      auto checked =
          check_text_knockout_budget_mm(cache->polygons, max_points, limits.max_cache_contours);
      if (!checked) return checked;
    }
    auto installed =
        install_text_cache(op, std::move(*cache), !effects.face.has_value(), max_points, knockout);
    if (!installed) return installed;
  }
  if (!knockout) return {};
  const double margin = max_ignoring_nan(text_stroke_thickness(effects) * 0.5, effects.height / 9);
  auto margin_nm = mm_to_plot_nm_or(margin);
  if (!margin_nm) return std::unexpected(margin_nm.error());
  return apply_text_knockout(op, *margin_nm, max_points, limits.max_cache_contours);
}

PlotResult<std::vector<PlottedItem>> plot_board_texts(std::string_view source,
                                                      const std::vector<BoardGraphicRecord>& items,
                                                      BoardPlotterBudget& budget,
                                                      const TextVariableMap& text_variables,
                                                      const BoardPlotterLimits& limits) {
  std::vector<PlottedItem> out;
  for (const auto& item : items) {
    if (item.kind != pcb_file::GraphicKind::Text) continue;
    if (budget.points_used > budget.max_points) return std::unexpected(limit(kPointsLimit));
    if (budget.text_bytes_used > budget.max_text_bytes) {
      return std::unexpected(limit(kTextBytesLimit));
    }
    const std::uint64_t points_left = budget.max_points - budget.points_used;
    const std::uint64_t bytes_left = budget.max_text_bytes - budget.text_bytes_used;
    const std::string raw = item.text.value_or(std::string());
    std::string expanded;
    if (!raw.empty()) {
      if (budget.operations_used >= budget.max_operations) {
        return std::unexpected(limit(kOperationsLimit));
      }
      auto text = expand_text_variables(raw, text_variables, nullptr, bytes_left);
      if (!text) return std::unexpected(text.error());
      expanded = std::move(*text);
      if (2 * static_cast<std::uint64_t>(expanded.size()) > bytes_left) {
        return std::unexpected(limit(kTextBytesLimit));
      }
    }
    if (!span_is_valid(source, item.span.start, item.span.end)) {
      return std::unexpected(
          plot_error("Board text span is out of range", source_kind::kInvalidValue));
    }
    const std::uint64_t length = item.span.end - item.span.start;
    auto root =
        sexpr::read_tree(source.substr(item.span.start, length),
                         {length, limits.max_depth, limits.max_nodes, limits.max_source_bytes});
    if (!root) return std::unexpected(std::move(root).error());
    auto effects = read_text_effects(*root);
    if (!effects) return std::unexpected(effects.error());
    double angle = 0;
    if (const SexprNode* at = find_child_node(*root, "at"); at != nullptr && item_count(at) >= 4) {
      auto value = read_numeric_coordinate(*at, 3, kPlotErrorLocation);
      if (!value) return std::unexpected(value.error());
      angle = *value;
    }
    auto cache = read_text_cache_form(*root, points_left, limits.max_cache_polygons,
                                      limits.max_cache_contours);
    if (!cache) return std::unexpected(cache.error());
    bool knockout = false;
    if (const SexprNode* layer = find_child_node(*root, "layer"))
      knockout = has_word(*layer, "knockout");

    BoardTextPlot record;
    record.uuid = item.uuid.value_or(std::string());
    record.layer = item.layer.value_or(std::string("F.SilkS"));
    if (!raw.empty()) {
      const bool usable = *cache && text_cache_usable(**cache, expanded, angle);
      std::uint64_t reserve = 0;
      if (__builtin_mul_overflow(static_cast<std::uint64_t>(expanded.size()), usable ? 3 : 2,
                                 &reserve) ||
          reserve > bytes_left) {
        return std::unexpected(limit(kTextBytesLimit));
      }
      const geom::FloatPoint2D position = item.at.value_or(geom::FloatPoint2D{});
      auto op = make_board_text_op(*effects, position.x, position.y, expanded, angle);
      if (!op) return std::unexpected(op.error());
      auto attached = attach_board_text_geometry(*op, *effects, std::move(*cache), points_left,
                                                 limits, knockout);
      if (!attached) return std::unexpected(attached.error());
      record.text = op->text;
      record.operations.push_back(std::move(*op));
    }
    budget.operations_used = saturating_add(budget.operations_used, record.operations.size());
    if (budget.operations_used > budget.max_operations) {
      return std::unexpected(limit(kOperationsLimit));
    }
    std::uint64_t points = 0;
    std::uint64_t bytes = record.text.size();
    for (const auto& op : record.operations) {
      points = saturating_add(points, text_op_points(op));
      bytes = saturating_add(bytes, text_op_retained_bytes(op));
    }
    budget.points_used = saturating_add(budget.points_used, points);
    if (budget.points_used > budget.max_points) return std::unexpected(limit(kPointsLimit));
    budget.text_bytes_used = saturating_add(budget.text_bytes_used, bytes);
    if (budget.text_bytes_used > budget.max_text_bytes) {
      return std::unexpected(limit(kTextBytesLimit));
    }
    out.push_back(PlottedItem{std::optional<BoardTextPlot>(std::move(record))});
  }
  return out;
}

}  // namespace kicad
