#include "cad/kicad_tobble/cad-text-realization/lib/newstroke.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "cad/kicad_tobble/cad-text-realization/lib/newstroke_glyphs.hpp"

namespace text::cad_text_realization {

namespace {

constexpr double kGlyphUnit = 0.047619047619047616;  // one glyph unit is 1/21 of the glyph size
constexpr double kScriptScale = 0.8;
constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kVerticalJustifyFactor[3] = {0.9547809523809523, 0.4071619047619047,
                                              -0.04521904761904762};
constexpr double kSpaceWidth = 0.7619047619047619;
constexpr double kInt32Max = 2147483647.0;
constexpr double kClampedInt32 = 2147483637.0;

constexpr const char* kTextTooLong = "Newstroke text exceeds max_text_bytes";
constexpr const char* kInvalidRequest =
    "Newstroke request contains invalid geometry or stroke width";
constexpr const char* kNonfinite = "Newstroke realization produced nonfinite geometry";
constexpr const char* kSourceRange =
    "PCB multiline coordinate exceeds defined Source integer arithmetic";

enum class ScriptStyle : std::uint8_t { normal, subscript, superscript };

NewstrokeError error(const char* message, TextRealizationErrorKind kind) {
  return NewstrokeError{message, kind};
}

NewstrokeError invalid(const char* message) {
  return error(message, TextRealizationErrorKind::invalid_request);
}

ScriptStyle child_style(MarkupGroupKind kind, ScriptStyle parent) {
  switch (kind) {
    case MarkupGroupKind::subscript:
      return ScriptStyle::subscript;
    case MarkupGroupKind::superscript:
      return parent == ScriptStyle::subscript ? ScriptStyle::subscript : ScriptStyle::superscript;
    case MarkupGroupKind::overbar:
      return parent;
  }
  return parent;
}

double style_scale(ScriptStyle style) { return style == ScriptStyle::normal ? 1.0 : kScriptScale; }

// Walks the markup tree depth-first in text order without recursion. `on_leaf` sees each leaf
// with the style in force; `on_close` sees every group as it closes, with the pen x recorded by
// `on_open` when it opened.
struct WalkFrame {
  const std::vector<std::size_t>* children;
  std::size_t next = 0;
  std::size_t group = 0;
  ScriptStyle style = ScriptStyle::normal;
  double open_x = 0.0;
};

template <class Leaf, class Open, class Close>
auto walk_tree(const MarkupTree& tree, Leaf on_leaf, Open on_open, Close on_close)
    -> std::expected<void, NewstrokeError> {
  std::vector<WalkFrame> stack;
  stack.push_back(WalkFrame{&tree.roots, 0, 0, ScriptStyle::normal, 0.0});
  while (!stack.empty()) {
    WalkFrame& frame = stack.back();
    if (frame.next == frame.children->size()) {
      const WalkFrame done = frame;
      stack.pop_back();
      if (!stack.empty()) {
        auto closed = on_close(tree.nodes[done.group], done.style, done.open_x);
        if (!closed) return closed;
      }
      continue;
    }
    const std::size_t index = (*frame.children)[frame.next++];
    const MarkupNode& node = tree.nodes[index];
    const ScriptStyle style = frame.style;
    if (!node.is_group) {
      auto drawn = on_leaf(node, style);
      if (!drawn) return drawn;
      continue;
    }
    stack.push_back(
        WalkFrame{&node.children, 0, index, child_style(node.group_kind, style), on_open()});
  }
  return {};
}

bool is_valid_unicode(std::uint32_t cp) {
  return cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

}  // namespace

std::uint32_t next_code_point(std::string_view text, std::size_t& offset) {
  constexpr std::uint32_t kReplacement = 0xFFFD;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(offset);
  if (lead < 0x80) {
    ++offset;
    return lead;
  }
  std::size_t length = 0;
  std::uint32_t cp = 0;
  std::uint32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    cp = lead & 0x1F;
    minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    cp = lead & 0x0F;
    minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    cp = lead & 0x07;
    minimum = 0x10000;
  } else {
    ++offset;
    return kReplacement;
  }
  if (offset + length > text.size()) {
    ++offset;
    return kReplacement;
  }
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char b = byte(offset + k);
    if ((b & 0xC0) != 0x80) {
      ++offset;
      return kReplacement;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < minimum || !is_valid_unicode(cp)) {
    ++offset;
    return kReplacement;
  }
  offset += length;
  return cp;
}

std::expected<double, NewstrokeError> source_round_length(double millimetres) {
  const double nm = millimetres * 1'000'000.0;
  if (!std::isfinite(nm) || std::fabs(nm) > kInt32Max)
    return std::unexpected(invalid(kSourceRange));
  double magnitude = std::floor(std::fabs(nm));
  if (std::fabs(nm) - magnitude >= 0.5) magnitude += 1.0;
  return std::copysign(magnitude, nm) / 1'000'000.0;
}

double automatic_newstroke_stroke_width(double size_x, double size_y, bool bold) {
  double w = size_x != 0.0 ? std::fabs(size_x) : std::fabs(size_y);
  if (w == 0.0) {
    w = 0.15;
  } else {
    w = bold ? w / 5.0 : w * 0.125;
  }
  const double m = std::min(std::fabs(size_x), std::fabs(size_y));
  if (m != 0.0) w = std::min(w, 0.25 * m);
  return w;
}

double measure_newstroke_width(std::string_view text, const MarkupTree& tree) {
  double total = 0.0;
  auto leaf = [&](const MarkupNode& node,
                  ScriptStyle style) -> std::expected<void, NewstrokeError> {
    const double scale = style_scale(style);
    double sum = 0.0;
    const std::string_view part = text.substr(node.start, node.end - node.start);
    for (std::size_t offset = 0; offset < part.size();) {
      NewstrokeGlyph glyph;
      if (newstroke_glyph(next_code_point(part, offset), glyph)) {
        sum += glyph.width * kGlyphUnit * scale;
      }
    }
    total += sum;
    return {};
  };
  auto open = [] { return 0.0; };
  auto close = [](const MarkupNode&, ScriptStyle, double) -> std::expected<void, NewstrokeError> {
    return {};
  };
  (void)walk_tree(tree, leaf, open, close);
  return total;
}

std::expected<double, NewstrokeError> advance_to_tab_stop(double leaf_start_x, double pen_x,
                                                          double size_x,
                                                          std::uint64_t& character_counter) {
  if (!std::isfinite(size_x))
    return std::unexpected(invalid("PCB multiline coordinate is nonfinite"));
  const double clamped = std::clamp(size_x * 1'000'000.0, -kClampedInt32, kClampedInt32);
  double s_magnitude = std::floor(std::fabs(clamped));
  if (std::fabs(clamped) - s_magnitude >= 0.5) s_magnitude += 1.0;
  const double s = std::copysign(s_magnitude, clamped);
  auto a_mm = source_round_length(leaf_start_x);
  if (!a_mm) return std::unexpected(a_mm.error());
  auto b_mm = source_round_length(pen_x);
  if (!b_mm) return std::unexpected(b_mm.error());
  const double a = std::round(*a_mm * 1'000'000.0);
  const double b = std::round(*b_mm * 1'000'000.0);

  character_counter |= 3u;
  const double candidate = (static_cast<double>(character_counter) * s + a) + s * kSpaceWidth;
  if (!std::isfinite(candidate) || std::fabs(candidate) > kInt32Max) {
    return std::unexpected(invalid(kNonfinite));
  }
  double t = std::trunc(candidate);
  if (s > 0.0) {
    while (t <= b) {
      if (character_counter > std::numeric_limits<std::uint64_t>::max() - 4) {
        return std::unexpected(invalid(kNonfinite));
      }
      character_counter += 4;
      t += 4.0 * s;
      if (t > kInt32Max || t < -kInt32Max - 1.0) return std::unexpected(invalid(kNonfinite));
    }
  } else if (t <= b) {
    return std::unexpected(invalid(kNonfinite));
  }
  return t / 1'000'000.0;
}

std::expected<void, NewstrokeError> finish_newstroke_stroke(NewstrokePolyline& stroke,
                                                            NewstrokeTextResult& result,
                                                            const NewstrokeLimits& limits) {
  if (stroke.size() < 2) {
    stroke.clear();
    return {};
  }
  if (result.polylines.size() >= limits.max_polylines) {
    stroke.clear();
    return std::unexpected(error("Newstroke polylines exceed max_polylines",
                                 TextRealizationErrorKind::resource_limit));
  }
  if (stroke.size() > limits.max_points || result.point_count > limits.max_points - stroke.size()) {
    stroke.clear();
    return std::unexpected(
        error("Newstroke points exceed max_points", TextRealizationErrorKind::resource_limit));
  }
  result.point_count += stroke.size();
  result.polylines.push_back(std::move(stroke));
  stroke = NewstrokePolyline{};
  return {};
}

std::expected<void, NewstrokeError> check_newstroke_request(const NewstrokeTextRequest& request,
                                                            const NewstrokeLimits& limits) {
  if (request.text.size() > limits.max_text_bytes) {
    return std::unexpected(error(kTextTooLong, TextRealizationErrorKind::resource_limit));
  }
  const bool geometry_finite = std::isfinite(request.position_x) &&
                               std::isfinite(request.position_y) && std::isfinite(request.size_x) &&
                               std::isfinite(request.size_y) &&
                               std::isfinite(request.angle_degrees);
  const bool stroke_ok = !request.stroke_width ||
                         (std::isfinite(*request.stroke_width) && !(*request.stroke_width < 0.0));
  if (!geometry_finite || !stroke_ok) return std::unexpected(invalid(kInvalidRequest));
  return {};
}

NewstrokeOutcome realize_newstroke_text(const NewstrokeTextRequest& request,
                                        const NewstrokeLimits& limits, bool source_integer) {
  // 1. Checks.
  if (auto checked = check_newstroke_request(request, limits); !checked) {
    return std::unexpected(checked.error());
  }
  // A vertical justification other than top, center or bottom has no baseline factor; it is
  // refused like any other malformed request rather than read past the table.
  if (request.vertical_justify > 2) return std::unexpected(invalid(kInvalidRequest));

  NewstrokeTextResult result;
  result.stroke_width = request.stroke_width ? *request.stroke_width
                                             : automatic_newstroke_stroke_width(
                                                   request.size_x, request.size_y, request.bold);
  // 2. Empty text.
  if (request.text.empty()) return result;

  // 3. Markup.
  std::uint64_t node_counter = 0;
  auto parsed = parse_markup(request.text, node_counter, limits.max_markup_nodes);
  if (!parsed) {
    return std::unexpected(
        error("markup node limit exceeded", TextRealizationErrorKind::resource_limit));
  }
  const MarkupTree& tree = *parsed;
  result.markup_node_count = node_counter;
  const std::string_view text = request.text;

  // 4. Measured width.
  double width = 0.0;
  if (!source_integer) {
    width = measure_newstroke_width(text, tree) * request.size_x;
  } else {
    double pen = 0.0;
    auto leaf = [&](const MarkupNode& node,
                    ScriptStyle style) -> std::expected<void, NewstrokeError> {
      const double scale = style_scale(style);
      const double leaf_start = pen;
      std::uint64_t counter = 0;
      const std::string_view part = text.substr(node.start, node.end - node.start);
      for (std::size_t offset = 0; offset < part.size();) {
        const std::uint32_t cp = next_code_point(part, offset);
        if (cp == 9) {
          auto stop = advance_to_tab_stop(leaf_start, pen, request.size_x, counter);
          if (!stop) return std::unexpected(stop.error());
          pen = *stop;
          counter += 1;
          continue;
        }
        NewstrokeGlyph glyph;
        const double w = newstroke_glyph(cp, glyph) ? glyph.width : kNewstrokeFallbackAdvance;
        auto step = source_round_length(((w * kGlyphUnit) * request.size_x) * scale);
        if (!step) return std::unexpected(step.error());
        pen += *step;
        counter += 1;
      }
      return {};
    };
    auto open = [] { return 0.0; };
    auto close = [](const MarkupNode&, ScriptStyle, double) -> std::expected<void, NewstrokeError> {
      return {};
    };
    auto measured = walk_tree(tree, leaf, open, close);
    if (!measured) return std::unexpected(measured.error());
    width = pen;
  }
  if (!std::isfinite(width)) return std::unexpected(invalid(kNonfinite));

  // 5. Placement offsets.
  const double start_x = request.horizontal_justify == 0   ? 0.0
                         : request.horizontal_justify == 1 ? -0.5 * width
                                                           : -width;
  const double baseline = request.size_y * kVerticalJustifyFactor[request.vertical_justify];
  const double t = request.angle_degrees * -kDegreesToRadians;
  const double cos_t = std::cos(t);
  const double sin_t = std::sin(t);

  auto place = [&](double x, double y) -> geom::FloatPoint2D {
    if (request.mirrored) x = -x;
    return {x * cos_t - y * sin_t + request.position_x, y * cos_t + x * sin_t + request.position_y};
  };
  auto finite = [](const geom::FloatPoint2D& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
  };

  // 6 and 7. Drawing walk.
  double pen = start_x;
  NewstrokePolyline stroke;
  auto draw_glyph = [&](std::string_view strokes, double sx, double sy,
                        double script_offset) -> std::expected<void, NewstrokeError> {
    if (strokes.empty()) return {};
    const auto value = [&](std::size_t i) {
      return static_cast<int>(static_cast<unsigned char>(strokes[i])) - 82;
    };
    const double left = value(0) / 21.0;
    for (std::size_t i = 2; i + 1 < strokes.size(); i += 2) {
      if (strokes[i] == ' ' && strokes[i + 1] == 'R') {
        auto finished = finish_newstroke_stroke(stroke, result, limits);
        if (!finished) return finished;
        continue;
      }
      double x = (value(i) * kGlyphUnit - left) * sx + pen;
      const double y = ((value(i + 1) - 8) * kGlyphUnit) * sy + baseline + script_offset;
      if (request.italic) x = x + 0.125 * y;
      const geom::FloatPoint2D point = place(x, y);
      if (!finite(point)) return std::unexpected(invalid(kNonfinite));
      stroke.push_back(point);
    }
    return finish_newstroke_stroke(stroke, result, limits);
  };

  auto leaf = [&](const MarkupNode& node,
                  ScriptStyle style) -> std::expected<void, NewstrokeError> {
    const double scale = style_scale(style);
    const double script_offset = style == ScriptStyle::subscript ? 0.15 * (0.8 * request.size_y)
                                 : style == ScriptStyle::superscript
                                     ? -0.35 * (0.8 * request.size_y)
                                     : 0.0;
    const double sx = scale * request.size_x;
    const double sy = request.size_y * scale;
    const double leaf_start = pen;
    std::uint64_t counter = 0;
    const std::string_view part = text.substr(node.start, node.end - node.start);
    for (std::size_t offset = 0; offset < part.size();) {
      const std::uint32_t cp = next_code_point(part, offset);
      if (cp == 9 && source_integer) {
        auto stop = advance_to_tab_stop(leaf_start, pen, request.size_x, counter);
        if (!stop) return std::unexpected(stop.error());
        pen = *stop;
        counter += 1;
        continue;
      }
      NewstrokeGlyph glyph;
      std::string_view strokes;
      double w = 0.0;
      if (newstroke_glyph(cp, glyph)) {
        strokes = glyph.strokes;
        w = glyph.width;
      } else {
        strokes = kNewstrokeFallbackGlyph;
        w = kNewstrokeFallbackAdvance;
        if (result.fallback_glyph_count != std::numeric_limits<std::uint64_t>::max()) {
          ++result.fallback_glyph_count;
        }
      }
      if (cp != 32) {
        auto drawn = draw_glyph(strokes, sx, sy, script_offset);
        if (!drawn) return drawn;
      }
      double advance = (w * kGlyphUnit) * sx;
      if (source_integer) {
        auto rounded = source_round_length(advance);
        if (!rounded) return std::unexpected(rounded.error());
        advance = *rounded;
      }
      pen += advance;
      counter += 1;
    }
    return {};
  };
  auto open = [&] { return pen; };
  auto close = [&](const MarkupNode& group, ScriptStyle,
                   double open_x) -> std::expected<void, NewstrokeError> {
    if (group.group_kind != MarkupGroupKind::overbar) return {};
    const double y = -1.23 * request.size_y + baseline;
    const geom::FloatPoint2D first = place(open_x + 0.1 * request.size_x, y);
    if (!finite(first)) return std::unexpected(invalid(kNonfinite));
    const geom::FloatPoint2D second = place(pen - 0.1 * request.size_x, y);
    if (!finite(second)) return std::unexpected(invalid(kNonfinite));
    NewstrokePolyline bar{first, second};
    return finish_newstroke_stroke(bar, result, limits);
  };
  auto drawn = walk_tree(tree, leaf, open, close);
  if (!drawn) return std::unexpected(drawn.error());

  // 9. Result.
  const double advance = pen - start_x;
  if (!std::isfinite(advance)) return std::unexpected(invalid(kNonfinite));
  result.advance = advance;
  result.measured_width = width;
  for (const NewstrokePolyline& polyline : result.polylines) {
    for (const geom::FloatPoint2D& p : polyline) {
      if (!result.has_bounds) {
        result.has_bounds = true;
        result.min_x = result.max_x = p.x;
        result.min_y = result.max_y = p.y;
        continue;
      }
      result.min_x = std::min(result.min_x, p.x);
      result.max_x = std::max(result.max_x, p.x);
      result.min_y = std::min(result.min_y, p.y);
      result.max_y = std::max(result.max_y, p.y);
    }
  }
  return result;
}

NewstrokeOutcome realize_plain_newstroke_text(const NewstrokeTextRequest& request,
                                              const NewstrokeLimits& limits) {
  return realize_newstroke_text(request, limits, false);
}

}  // namespace text::cad_text_realization
