#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/text_cache.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "cad/kicad_tobble/kicad-tobble-core/sexpr/number_text.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/plotter_ir/footprint_child_form.hpp"

namespace kicad {
namespace {

using sexpr::SexprNode;

KicadSourceError points_limit() { return plot_limit_error(kPointsLimit); }

bool headed(const SexprNode& node, std::string_view head) {
  const auto* list = node.list();
  if (list == nullptr || list->items.empty()) return false;
  auto text = atom_text_of(list->items.front());
  return text && *text == head;
}

PlotResult<double> cache_number(const SexprNode& node) {
  if (const auto* symbol = node.symbol()) {
    if (auto value = sexpr::parse_float_text(symbol->text)) return *value;
  } else if (const auto* integer = node.integer()) {
    return static_cast<double>(*integer);
  } else if (const auto* floating = node.floating()) {
    return *floating;
  }
  return std::unexpected(plot_error(kExpectedNumericCoordinate, source_kind::kInvalidValue));
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  std::uint64_t sum = 0;
  return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<std::uint64_t>::max() : sum;
}

PlotResult<void> install(TextPlotOp& op, BoardTextCache cache, bool cache_face_absent,
                         std::uint64_t max_points, bool knockout_follows,
                         const PlotPlacement* placement, bool footprint_local) {
  if (!knockout_follows) {
    std::uint64_t total = 0;
    for (const auto& polygon : cache.polygons) {
      for (const auto& contour : polygon) {
        if (__builtin_add_overflow(total, contour.size(), &total))
          return std::unexpected(points_limit());
      }
      if (!polygon.empty() && __builtin_add_overflow(total, polygon.front().size(), &total)) {
        return std::unexpected(points_limit());
      }
    }
    if (total > max_points) return std::unexpected(points_limit());
  }
  std::vector<PlotPolygon> polygons;
  std::vector<std::vector<geom::KernelPoint>> outlines;
  for (auto& polygon : cache.polygons) {
    auto converted = placement != nullptr ? polygons_mm_to_placed_nm(std::move(polygon), *placement)
                                          : polygons_mm_to_nm(std::move(polygon));
    if (!converted) return std::unexpected(converted.error());
    if (converted->empty()) continue;
    if (!knockout_follows) outlines.push_back(converted->front());
    polygons.push_back(std::move(*converted));
  }
  if (polygons.empty()) return {};
  op.outlines = std::move(outlines);
  op.cache = InstalledTextCache{cache.text.value_or(std::string()), std::move(polygons)};
  op.cache_angle = cache.angle;
  op.cache_face_absent = cache_face_absent;
  op.knockout_applied = false;
  op.footprint_local = footprint_local;
  return {};
}

struct KnockoutCount {
  std::uint64_t contours = 0;
  std::uint64_t points = 0;
  bool overflow = false;
};

template <class Polygons>
KnockoutCount count_knockout(const Polygons& polygons) {
  KnockoutCount count;
  for (const auto& polygon : polygons) {
    for (const auto& contour : polygon) {
      if (contour.size() < 3) continue;
      if (__builtin_add_overflow(count.contours, 1, &count.contours) ||
          __builtin_add_overflow(count.points, contour.size(), &count.points)) {
        count.overflow = true;
      }
    }
  }
  return count;
}

PlotResult<void> check_counts(const KnockoutCount& count, std::uint64_t max_points,
                              std::uint64_t max_cache_contours) {
  if (count.overflow) return std::unexpected(points_limit());
  if (saturating_add(count.contours, 1) > max_cache_contours) {
    return std::unexpected(
        plot_limit_error("Board text knockout exceeds max_cache_contours", "max_cache_contours"));
  }
  if (saturating_add(count.points, 8) > max_points) return std::unexpected(points_limit());
  return {};
}

}  // namespace

PlotResult<std::optional<BoardTextCache>> read_text_cache_form(const SexprNode& form,
                                                               std::uint64_t max_points,
                                                               std::uint64_t max_cache_polygons,
                                                               std::uint64_t max_cache_contours) {
  const SexprNode* node = find_child_node(form, "render_cache");
  if (node == nullptr) return std::optional<BoardTextCache>();
  const auto& items = node->list()->items;
  if (items.size() < 3) return std::optional<BoardTextCache>();
  BoardTextCache cache;
  if (auto text = atom_text_of(items[1])) {
    cache.text = std::string(*text);
  } else if (const auto* integer = items[1].integer()) {
    cache.text = std::to_string(*integer);
  }
  auto angle = cache_number(items[2]);
  if (!angle) return std::unexpected(angle.error());
  cache.angle = *angle;
  std::uint64_t contours = 0;
  std::uint64_t points = 0;
  for (const auto& polygon_node : items) {
    if (!headed(polygon_node, "polygon")) continue;
    if (cache.polygons.size() >= max_cache_polygons) {
      return std::unexpected(
          plot_limit_error("Board text cache exceeds max_cache_polygons", "max_cache_polygons"));
    }
    std::vector<ContourF> polygon;
    for (const auto& pts : polygon_node.list()->items) {
      if (!headed(pts, "pts")) continue;
      if (contours >= max_cache_contours) {
        return std::unexpected(
            plot_limit_error("Board text cache exceeds max_cache_contours", "max_cache_contours"));
      }
      ++contours;
      ContourF contour;
      for (const auto& xy : pts.list()->items) {
        if (!headed(xy, "xy")) continue;
        const auto& values = xy.list()->items;
        if (values.size() < 3) continue;
        if (points >= max_points) return std::unexpected(points_limit());
        auto x = cache_number(values[1]);
        if (!x) return std::unexpected(x.error());
        auto y = cache_number(values[2]);
        if (!y) return std::unexpected(y.error());
        contour.push_back({*x, *y});
        ++points;
      }
      polygon.push_back(std::move(contour));
    }
    cache.polygons.push_back(std::move(polygon));
  }
  return std::optional<BoardTextCache>(std::move(cache));
}

PlotResult<void> install_text_cache(TextPlotOp& op, BoardTextCache cache, bool cache_face_absent,
                                    std::uint64_t max_points, bool knockout_follows) {
  return install(op, std::move(cache), cache_face_absent, max_points, knockout_follows, nullptr,
                 false);
}

PlotResult<void> install_footprint_text_cache(TextPlotOp& op, BoardTextCache cache,
                                              bool cache_face_absent, std::uint64_t max_points,
                                              bool knockout_follows, bool footprint_local,
                                              const PlotPlacement& placement) {
  return install(op, std::move(cache), cache_face_absent, max_points, knockout_follows, &placement,
                 footprint_local);
}

PlotResult<void> check_text_knockout_budget(const std::vector<PlotPolygon>& polygons,
                                            std::uint64_t max_points,
                                            std::uint64_t max_cache_contours) {
  return check_counts(count_knockout(polygons), max_points, max_cache_contours);
}

PlotResult<void> check_text_knockout_budget_mm(const std::vector<std::vector<ContourF>>& polygons,
                                               std::uint64_t max_points,
                                               std::uint64_t max_cache_contours) {
  return check_counts(count_knockout(polygons), max_points, max_cache_contours);
}

PlotResult<void> apply_text_knockout(TextPlotOp& op, std::int64_t margin_nm,
                                     std::uint64_t max_points, std::uint64_t max_cache_contours) {
  if (!op.cache) return {};
  const auto& polygons = op.cache->cache_polygons;
  KnockoutCount count;
  std::int64_t min_x = std::numeric_limits<std::int64_t>::max();
  std::int64_t min_y = min_x;
  std::int64_t max_x = std::numeric_limits<std::int64_t>::min();
  std::int64_t max_y = max_x;
  for (const auto& polygon : polygons) {
    for (const auto& contour : polygon) {
      if (contour.size() < 3) continue;
      count.contours = saturating_add(count.contours, 1);
      count.points = saturating_add(count.points, contour.size());
      for (const auto& p : contour) {
        min_x = std::min(min_x, p.x);
        min_y = std::min(min_y, p.y);
        max_x = std::max(max_x, p.x);
        max_y = std::max(max_y, p.y);
      }
    }
  }
  if (count.contours == 0) return {};
  std::int64_t box[4];
  const std::int64_t base[4] = {min_x, min_y, max_x, max_y};
  for (int k = 0; k < 4; ++k) {
    const bool grow_down = k < 2;
    const bool overflow = grow_down ? __builtin_sub_overflow(base[k], margin_nm, &box[k])
                                    : __builtin_add_overflow(base[k], margin_nm, &box[k]);
    if (overflow) {
      return std::unexpected(
          plot_error("Board text knockout coordinate overflow", source_kind::kInvalidValue));
    }
    if (!plot_integer_in_range(box[k])) {
      return std::unexpected(plot_error(kCoordinateRangeMessage, source_kind::kInvalidValue));
    }
  }
  if (auto checked = check_counts(count, max_points, max_cache_contours); !checked) return checked;
  const std::vector<geom::KernelPoint> corners = {
      {box[0], box[1]}, {box[2], box[1]}, {box[2], box[3]}, {box[0], box[3]}};
  PlotPolygon knockout;
  knockout.push_back(corners);
  for (const auto& polygon : polygons) {
    for (const auto& contour : polygon) knockout.push_back(contour);
  }
  op.cache->cache_polygons = {std::move(knockout)};
  op.outlines = {corners};
  op.knockout_applied = true;
  op.knockout = true;
  return {};
}

bool text_cache_usable(const BoardTextCache& cache, std::string_view text, double angle) {
  if (!cache.text || *cache.text != text) return false;
  if (std::isnan(cache.angle) || std::isnan(angle)) return false;
  const double tolerance =
      std::max(1e-9 * std::max(std::fabs(cache.angle), std::fabs(angle)), 1e-9);
  if (!(std::fabs(cache.angle - angle) <= tolerance)) return false;
  if (text.empty() && cache.polygons.empty()) return true;
  if (cache.polygons.empty()) return false;
  for (const auto& polygon : cache.polygons) {
    if (polygon.empty()) return false;
    for (const auto& contour : polygon) {
      if (contour.size() < 3) return false;
    }
  }
  return true;
}

}  // namespace kicad
