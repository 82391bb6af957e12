#include "cad/kicad_tobble/kicad-tobble-core/text_layout/text_block_layout.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "cad/kicad_tobble/cad-text-realization/text_markup/markup.hpp"

namespace kicad {
namespace text_block_layout {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t kGlobalEnd = 4'294'967'295u;

std::unexpected<TextLayoutError> fail(std::string path, std::string message, std::uint8_t kind) {
  return std::unexpected(TextLayoutError{std::move(path), std::move(message), kind});
}

std::uint64_t saturating_sub(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; }

// Adds `amount` to `total` and refuses a total above `limit` (or an overflow).
std::expected<void, TextLayoutError> charge(std::uint64_t& total, std::uint64_t amount,
                                            std::uint64_t limit, const char* path,
                                            const char* message) {
  if (amount > kMax - total || total + amount > limit) return fail(path, message, 0);
  total += amount;
  return {};
}

// Script style inside a group: 0 normal, 1 subscript, 2 superscript.
text::RunStyle style_inside(text::MarkupGroupKind kind, text::RunStyle around) {
  switch (kind) {
    case text::MarkupGroupKind::subscript:
      return 1;
    case text::MarkupGroupKind::superscript:
      return around == 1 ? 1 : 2;
    case text::MarkupGroupKind::overbar:
      return around;
  }
  return around;
}

struct Frame {
  const std::vector<std::size_t>* children = nullptr;
  std::size_t next = 0;
  double entered_x = 0;
  bool overbar = false;
  text::RunStyle style = 0;
};

class LineLayout {
 public:
  LineLayout(const LineLayoutContext& context, std::size_t line_start,
             TextLayoutAggregates& aggregates)
      : context_(context),
        request_(context.request),
        limits_(context.limits),
        line_start_(line_start),
        totals_(aggregates) {}

  TextLayoutResult<LaidOutLine> run(const text::MarkupTree& tree, std::string_view line) {
    std::vector<Frame> stack;
    stack.push_back({&tree.roots, 0, 0, false, 0});
    while (!stack.empty()) {
      Frame& frame = stack.back();
      if (frame.next == frame.children->size()) {
        const Frame done = frame;
        stack.pop_back();
        if (done.overbar && request_.stroke_width > 0) {
          if (auto drawn = add_overbar(done.entered_x); !drawn) {
            return std::unexpected(std::move(drawn).error());
          }
        }
        continue;
      }
      const text::MarkupNode& node = tree.nodes[(*frame.children)[frame.next++]];
      if (node.is_group) {
        const text::RunStyle style = style_inside(node.group_kind, frame.style);
        stack.push_back(
            {&node.children, 0, pen_, node.group_kind == text::MarkupGroupKind::overbar, style});
        continue;
      }
      if (auto laid = lay_out_span(line, node.start, node.end, frame.style); !laid) {
        return std::unexpected(std::move(laid).error());
      }
    }
    line_.width = pen_;
    return std::move(line_);
  }

 private:
  std::expected<void, TextLayoutError> lay_out_span(std::string_view line, std::size_t start,
                                                    std::size_t end, text::RunStyle style) {
    const std::string_view span = line.substr(start, end - start);
    auto pieces = split_spans(span, '\t', limits_.max_text_runs, "$.runs");
    if (!pieces) return std::unexpected(std::move(pieces).error());
    for (std::size_t i = 0; i < pieces->size(); ++i) {
      const ByteSpanU piece{line_start_ + start + (*pieces)[i].start,
                            line_start_ + start + (*pieces)[i].end};
      if (auto laid = lay_out_run(piece, style); !laid) return laid;
      if (i + 1 < pieces->size()) {
        const double tab = 2.4 * request_.size_x;
        double r = std::fmod(pen_, tab);
        if (r < 0) r += std::fabs(tab);
        pen_ += tab - r;
      }
      if (!std::isfinite(pen_)) return fail("$.runs", "derived tabbed line width is not finite", 1);
    }
    return {};
  }

  std::expected<void, TextLayoutError> lay_out_run(ByteSpanU piece, text::RunStyle style) {
    const text::ShapingRequest& block = request_.shaping;
    if (auto c =
            charge(totals_.runs, 1, limits_.max_text_runs, "$.runs", "text run limit exceeded");
        !c) {
      return c;
    }
    if (auto c = charge(totals_.run_metadata_bytes, context_.metadata_bytes,
                        limits_.max_run_metadata_bytes, "$.runs.metadata",
                        "aggregate text run metadata limit exceeded");
        !c) {
      return c;
    }
    if (auto c = charge(totals_.feature_inspections, block.features.size(),
                        limits_.max_feature_inspections, "$.features.inspections",
                        "aggregate feature inspection limit exceeded");
        !c) {
      return c;
    }
    if (piece.start > kGlobalEnd || piece.end > kGlobalEnd) {
      return fail("$.features", "text feature offset exceeds uint32", 0);
    }
    text::ShapingRequest run = block;
    run.text = block.text.substr(piece.start, piece.end - piece.start);
    run.features.clear();
    run.features.reserve(std::min<std::uint64_t>(
        {saturating_sub(limits_.max_feature_applications, totals_.feature_applications),
         block.features.size(), 16}));
    for (const auto& feature : block.features) {
      if (!(feature.end > piece.start && feature.start < piece.end)) continue;
      if (totals_.feature_applications >= limits_.max_feature_applications) {
        return fail("$.features.applications", "aggregate feature application limit exceeded", 0);
      }
      ++totals_.feature_applications;
      text::ShapingFeature rebased = feature;
      rebased.start =
          feature.start < piece.start ? 0 : static_cast<std::uint32_t>(feature.start - piece.start);
      rebased.end = feature.end == kGlobalEnd
                        ? static_cast<std::uint32_t>(kGlobalEnd)
                        : static_cast<std::uint32_t>(
                              std::min<std::uint64_t>(feature.end, piece.end) - piece.start);
      run.features.push_back(std::move(rebased));
    }

    text::TextContourLimits remaining = limits_.outline;
    remaining.shaping.max_glyphs = saturating_sub(remaining.shaping.max_glyphs, totals_.glyphs);
    remaining.max_outline_commands =
        saturating_sub(remaining.max_outline_commands, totals_.outline_commands);
    remaining.max_bezier_work = saturating_sub(remaining.max_bezier_work, totals_.bezier_work);
    remaining.max_contours = saturating_sub(remaining.max_contours, totals_.contours);
    remaining.max_points = saturating_sub(remaining.max_points, totals_.points);
    text::TextContourRequest description;
    description.size_x = request_.size_x;
    description.size_y = request_.size_y;
    description.tolerance = request_.tolerance;
    description.shaping = std::move(run);
    description.fake_bold = request_.bold;
    description.fake_italic = request_.italic;
    auto outline = text::cad_text_realization::build_text_contours(context_.faces, description,
                                                                   remaining, style);
    if (!outline) return std::unexpected(text_layout_error_from(outline.error()));

    const auto& out = *outline;
    if (auto c = charge(totals_.glyphs, out.glyph_count, limits_.outline.shaping.max_glyphs,
                        "$.glyphs", "aggregate shaped glyph limit exceeded");
        !c) {
      return c;
    }
    if (auto c = charge(totals_.outline_commands, out.outline_commands,
                        limits_.outline.max_outline_commands, "$.outline_commands",
                        "aggregate outline command limit exceeded");
        !c) {
      return c;
    }
    if (auto c = charge(totals_.bezier_work, out.bezier_work, limits_.outline.max_bezier_work,
                        "$.bezier_work", "aggregate Bezier work limit exceeded");
        !c) {
      return c;
    }
    if (auto c = charge(totals_.contours, out.contours.size(), limits_.outline.max_contours,
                        "$.contours", "aggregate contour limit exceeded");
        !c) {
      return c;
    }
    std::uint64_t points = 0;
    for (const auto& contour : out.contours) {
      if (contour.size() > kMax - points) {
        return fail("$.points", "aggregate point count overflowed", 0);
      }
      points += contour.size();
    }
    if (auto c = charge(totals_.points, points, limits_.outline.max_points, "$.points",
                        "aggregate point limit exceeded");
        !c) {
      return c;
    }
    totals_.peak = std::max(totals_.peak, out.max_curve_points);
    const double advance = out.advance_x;
    line_.items.emplace_back(RunItem{std::move(*outline), pen_});
    pen_ += advance;
    return {};
  }

  std::expected<void, TextLayoutError> add_overbar(double entered_x) {
    const double start = entered_x + 0.1 * request_.size_x;
    const double end = pen_ - 0.1 * request_.size_x;
    if (!std::isfinite(start) || !std::isfinite(end)) {
      return fail("$.markup", "derived overbar span is not finite", 1);
    }
    if (totals_.contours >= limits_.outline.max_contours) {
      return fail("$.contours", "aggregate contour limit exceeded", 0);
    }
    ++totals_.contours;
    const std::uint64_t n = overbar_segment_count(request_.stroke_width);
    if (auto c = charge(totals_.points, (n + 7) / 8 * 8 + 4, limits_.outline.max_points, "$.points",
                        "aggregate point limit exceeded");
        !c) {
      return c;
    }
    line_.items.emplace_back(OverbarItem{start, end});
    return {};
  }

  const LineLayoutContext& context_;
  const TextBlockRequest& request_;
  const TextBlockLimits& limits_;
  std::size_t line_start_;
  TextLayoutAggregates& totals_;
  LaidOutLine line_;
  double pen_ = 0;
};

text::Contour capsule(text::ContourPoint p, text::ContourPoint q, double stroke_width) {
  const double h = stroke_width / 2;
  const text::ContourPoint a = q.x - p.x < 0 ? q : p;
  const text::ContourPoint b = q.x - p.x < 0 ? p : q;
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double length = std::hypot(dx, dy);
  double ux = 1;
  double uy = 0;
  if (length > 1e-12) {
    ux = dx / length;
    uy = dy / length;
  }
  const double vx = -uy;
  const double vy = ux;
  const std::uint64_t m = (overbar_segment_count(stroke_width) + 7) / 8 * 8;
  const std::uint64_t k = m / 2;
  const double step = 2 * std::numbers::pi / static_cast<double>(m);
  text::Contour out;
  out.reserve(m + 4);
  const auto at = [&](double along, double across) {
    out.push_back({a.x + along * ux + across * vx, a.y + along * uy + across * vy});
  };
  for (std::uint64_t j = 0; j < k; ++j) {
    const double angle = (static_cast<double>(j) + 0.5) * step;
    at(length + h * std::sin(angle), -h * std::cos(angle));
  }
  at(length, h);
  at(0, h);
  for (std::uint64_t j = 0; j < k; ++j) {
    const double angle = (static_cast<double>(j) + 0.5) * step;
    at(-h * std::sin(angle), h * std::cos(angle));
  }
  at(0, -h);
  at(length, -h);
  return out;
}

}  // namespace

TextLayoutResult<double> validate_block_request(const TextBlockRequest& request,
                                                std::uint64_t max_text_bytes) {
  if (request.shaping.text.size() > max_text_bytes) {
    return fail("$.text", "text block byte limit exceeded", 0);
  }
  if (!std::isfinite(request.line_spacing) || !(request.line_spacing > 0)) {
    return fail("$.line_spacing", "line spacing must be positive and finite", 1);
  }
  const double tab = 2.4 * request.size_x;
  if (!std::isfinite(tab) || !(tab > 0)) {
    return fail("$.size_x", "derived tab width must be positive and finite", 1);
  }
  if (!std::isfinite(request.stroke_width)) {
    return fail("$.stroke_width", "stroke width must be finite", 1);
  }
  return tab;
}

TextLayoutResult<std::uint64_t> count_run_metadata_bytes(const text::ShapingRequest& request) {
  std::uint64_t total = 0;
  bool overflow = false;
  const auto add = [&](std::uint64_t bytes) {
    if (bytes > kMax - total) overflow = true;
    if (!overflow) total += bytes;
  };
  add(request.font_id.size());
  add(request.font_sha256.size());
  add(request.text_index_unit.size());
  if (request.language) add(request.language->size());
  if (request.script) add(request.script->size());
  for (const auto& feature : request.features) add(feature.tag.size());
  for (const auto& variation : request.variations) add(variation.axis.size());
  if (overflow) return fail("$.runs.metadata", "text run metadata byte count overflowed", 0);
  return total;
}

TextLayoutResult<std::vector<ByteSpanU>> split_spans(std::string_view text, char delimiter,
                                                     std::uint64_t span_limit,
                                                     std::string_view path) {
  std::vector<ByteSpanU> spans;
  spans.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(span_limit, 16)));
  std::size_t start = 0;
  for (;;) {
    if (spans.size() >= span_limit) {
      return fail(std::string(path), "text delimiter span limit exceeded", 0);
    }
    const std::size_t at = text.find(delimiter, start);
    if (at == std::string_view::npos) {
      spans.push_back({start, text.size()});
      return spans;
    }
    spans.push_back({start, at});
    start = at + 1;
  }
}

std::uint64_t overbar_segment_count(double stroke_width) {
  const double r = std::max(stroke_width / 2, 1e-9);
  const double e = std::max(stroke_width / 180, 1e-9);
  const double c = std::max(1 - e / r, -1.0);
  const double step = std::min(2 * std::acos(c) * 180 / std::numbers::pi, 45.0);
  const double n = std::floor(360 / step + 0.5);
  if (std::isnan(n) || n < 8) return 8;
  return static_cast<std::uint64_t>(n);
}

TextLayoutResult<LaidOutLine> layout_line(const LineLayoutContext& context, std::size_t start,
                                          std::size_t end, std::uint64_t& markup_nodes,
                                          TextLayoutAggregates& aggregates) {
  const std::string_view line =
      std::string_view(context.request.shaping.text).substr(start, end - start);
  auto tree =
      text::cad_text_realization::parse_markup(line, markup_nodes, context.limits.max_markup_nodes);
  if (!tree) {
    return fail(tree.error().path, tree.error().message,
                static_cast<std::uint8_t>(tree.error().kind));
  }
  return LineLayout(context, start, aggregates).run(*tree, line);
}

TextLayoutResult<TextBlockResult> layout_block(text::font_outline::FontBytes font,
                                               const TextBlockRequest& request,
                                               const TextBlockLimits& limits) {
  if (auto valid = validate_block_request(request, limits.outline.shaping.max_text_bytes); !valid) {
    return std::unexpected(std::move(valid).error());
  }
  const std::string& text = request.shaping.text;
  auto spans = split_spans(text, '\n', limits.max_lines, "$.lines");
  if (!spans) return std::unexpected(std::move(spans).error());
  if (spans->back().start == spans->back().end) spans->pop_back();
  if (request.shaping.features.size() > limits.max_feature_inspections) {
    return fail("$.features.inspections", "aggregate feature inspection limit exceeded", 0);
  }
  auto metadata = count_run_metadata_bytes(request.shaping);
  if (!metadata) return std::unexpected(std::move(metadata).error());
  auto faces =
      text::cad_text_realization::layout_styled_runs(font, request.shaping, limits.outline);
  if (!faces) return std::unexpected(text_layout_error_from(faces.error()));

  const LineLayoutContext context{limits, *metadata, *faces, request};
  std::uint64_t markup_nodes = 0;
  TextLayoutAggregates aggregates;
  std::vector<LaidOutLine> lines;
  lines.reserve(std::min<std::size_t>(spans->size(), 256));
  for (const auto& span : *spans) {
    auto line = layout_line(context, span.start, span.end, markup_nodes, aggregates);
    if (!line) return std::unexpected(std::move(line).error());
    lines.push_back(std::move(*line));
  }

  BlockMetrics metrics;
  const double count = static_cast<double>(lines.size());
  metrics.line_pitch = 1.68 * request.size_y * request.line_spacing;
  metrics.block_height =
      (lines.empty() ? 0.0 : count - 1) * metrics.line_pitch + 1.17 * request.size_y;
  metrics.first_baseline = request.v_justify == 0   ? request.size_y
                           : request.v_justify == 1 ? request.size_y - 0.5 * metrics.block_height
                                                    : request.size_y - metrics.block_height;
  if (!std::isfinite(metrics.line_pitch) || !std::isfinite(metrics.block_height) ||
      !std::isfinite(metrics.first_baseline)) {
    return fail("$.line_spacing", "derived text block metrics are not finite", 1);
  }
  for (const auto& line : lines) {
    metrics.line_widths.push_back(line.width);
    metrics.max_line_width = std::max(metrics.max_line_width, line.width);
  }
  return place_block(request, std::move(lines), aggregates, metrics);
}

TextLayoutResult<TextBlockResult> place_block(const TextBlockRequest& request,
                                              std::vector<LaidOutLine> lines,
                                              const TextLayoutAggregates& aggregates,
                                              const BlockMetrics& metrics) {
  text::PlacedRunRequest placed;
  placed.size_x = request.size_x;
  placed.size_y = request.size_y;
  placed.position_x = request.position_x;
  placed.position_y = request.position_y;
  placed.angle_degrees = request.angle_degrees;
  placed.tolerance = request.tolerance;
  placed.shaping = request.shaping;
  placed.horizontal_justify = request.h_justify;
  placed.vertical_justify = request.v_justify;
  placed.mirrored = request.mirrored;
  auto placement = text::cad_text_realization::place_text_transform(placed);
  if (!placement) return std::unexpected(text_layout_error_from(placement.error()));

  TextBlockResult out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    LaidOutLine& line = lines[i];
    const double x_offset = request.position_x + (request.h_justify == 0   ? 0.0
                                                  : request.h_justify == 1 ? -0.5 * line.width
                                                                           : -line.width);
    const double baseline =
        request.position_y + metrics.first_baseline + static_cast<double>(i) * metrics.line_pitch;
    const double overbar_y = baseline - 1.23 * request.size_y;
    for (auto& item : line.items) {
      if (auto* run = std::get_if<RunItem>(&item)) {
        const double x = x_offset + run->start_x;
        if (!std::isfinite(baseline) || !std::isfinite(x)) {
          return fail("$.position", "aligned text run position is not finite", 1);
        }
        auto moved = text::cad_text_realization::transform_text_points(run->outline.contours, x,
                                                                       baseline, *placement);
        if (!moved) return std::unexpected(text_layout_error_from(moved.error()));
        out.group_sizes.insert(out.group_sizes.end(), run->outline.glyph_contour_counts.begin(),
                               run->outline.glyph_contour_counts.end());
        for (auto& contour : run->outline.contours) out.contours.push_back(std::move(contour));
        continue;
      }
      const auto& overbar = std::get<OverbarItem>(item);
      std::vector<text::Contour> ends = {
          {{x_offset + overbar.start_x, overbar_y}, {x_offset + overbar.end_x, overbar_y}}};
      if (!std::isfinite(ends[0][0].x) || !std::isfinite(ends[0][1].x) ||
          !std::isfinite(overbar_y)) {
        return fail("$.position", "aligned overbar position is not finite", 1);
      }
      auto moved = text::cad_text_realization::transform_text_points(ends, 0, 0, *placement);
      if (!moved) return std::unexpected(text_layout_error_from(moved.error()));
      if (!(request.stroke_width > 0)) continue;
      out.contours.push_back(capsule(ends[0][0], ends[0][1], request.stroke_width));
      out.group_sizes.push_back(1);
    }
  }
  out.line_widths = metrics.line_widths;
  out.max_line_width = metrics.max_line_width;
  out.block_height = metrics.block_height;
  out.glyphs = aggregates.glyphs;
  out.outline_commands = aggregates.outline_commands;
  out.bezier_work = aggregates.bezier_work;
  out.peak = aggregates.peak;
  return out;
}

}  // namespace text_block_layout

TextLayoutError text_layout_error_from(const text::TextContourError& error) {
  return TextLayoutError{error.path, error.message, static_cast<std::uint8_t>(error.kind)};
}

}  // namespace kicad
