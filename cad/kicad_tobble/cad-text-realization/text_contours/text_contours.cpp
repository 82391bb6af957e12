#include "cad/kicad_tobble/cad-text-realization/text_contours/text_contours.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

#include <cmath>
#include <limits>
#include <string_view>

#include "base/result.hpp"
#include "cad/kicad_tobble/cad-text-realization/fake_style/fake_style.hpp"
#include "cad/kicad_tobble/cad-text-realization/lib/newstroke.hpp"
#include "cad/kicad_tobble/cad-text-realization/text_contours/bezier_flatten.hpp"

namespace text {

namespace {

using EK = TextContourErrorKind;

TextContourError fail(std::string path, std::string message, EK kind) {
  return TextContourError{std::move(path), std::move(message), kind};
}

// Shaping and outline errors keep their path and message; a limit stays a limit.
TextContourError from_shaping(const TextRealizationError& e) {
  return fail(
      e.path, e.message,
      e.kind == TextRealizationErrorKind::resource_limit ? EK::resource_limit : EK::shaping_failed);
}
TextContourError from_outline(const TextRealizationError& e) {
  return fail(
      e.path, e.message,
      e.kind == TextRealizationErrorKind::resource_limit ? EK::resource_limit : EK::outline_failed);
}
// Synthetic style errors pass unchanged.
TextContourError from_style(const TextRealizationError& e) {
  return fail(e.path, e.message,
              e.kind == TextRealizationErrorKind::resource_limit ? EK::resource_limit
                                                                 : EK::invalid_request);
}

bool is_white_space(std::uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::uint64_t left_of(std::uint64_t limit, std::uint64_t used) {
  return used >= limit ? 0 : limit - used;
}

FontOutlineRequest outline_request_of(const ShapingRequest& request) {
  return FontOutlineRequest{request.font_id, request.font_sha256, request.variations,
                            request.face_index};
}

ContourOutcome<void> check_request(const TextContourRequest& request) {
  const bool ok = std::isfinite(request.size_x) && std::isfinite(request.size_y) &&
                  std::isfinite(request.origin_x) && std::isfinite(request.origin_y) &&
                  request.size_x > 0.0 && request.size_y > 0.0 &&
                  std::isfinite(request.tolerance) && request.shaping.x_scale >= 1 &&
                  request.shaping.y_scale >= 1;
  if (!ok) {
    return std::unexpected(fail(
        "$", "text contour sizes and scales must be positive; origins and tolerance must be finite",
        EK::invalid_request));
  }
  return {};
}

// The working state of one run.
class ContourBuilder {
 public:
  ContourBuilder(const TextContourRequest& request, const TextContourLimits& limits,
                 double face_units_per_em, double point_scale)
      : limits_(limits),
        tolerance_(request.tolerance),
        s_(point_scale),
        gx_(face_units_per_em / request.shaping.x_scale),
        gy_(face_units_per_em / request.shaping.y_scale),
        hx_((request.size_x / kBaseFaceUnitsPerEm) * 1.4),
        hy_((request.size_y / kBaseFaceUnitsPerEm) * 1.4),
        origin_x_(request.origin_x),
        origin_y_(request.origin_y) {
    result_.contours.reserve(
        static_cast<std::size_t>(std::min<std::uint64_t>(limits.max_contours, 256)));
  }

  TextContourResult& result() { return result_; }
  double gx() const { return gx_; }
  double gy() const { return gy_; }
  double hx() const { return hx_; }
  double hy() const { return hy_; }

  // E: one glyph's commands at glyph origin (ox, oy) in shaping units.
  ContourOutcome<void> emit(const std::vector<OutlineCommand>& commands, double ox, double oy) {
    ox_ = ox;
    oy_ = oy;
    for (const OutlineCommand& command : commands) {
      const auto at = [&](int i) {
        return geom::FloatPoint2D{command.points[i].x * s_, command.points[i].y * s_};
      };
      if (command.kind == "move_to") {
        TARN_TRY_STATUS(close_contour());
        current_ = at(0);
        TARN_TRY_STATUS(push(current_));
      } else if (command.kind == "line_to") {
        current_ = at(0);
        TARN_TRY_STATUS(push(current_));
      } else if (command.kind == "quad_to") {
        TARN_TRY_STATUS(take(cad_text_realization::flatten_quadratic_bezier(
            current_, at(0), at(1), tolerance_, limits_.max_curve_points,
            left_of(limits_.max_bezier_work, result_.bezier_work))));
        current_ = at(1);
      } else if (command.kind == "curve_to") {
        TARN_TRY_STATUS(take(cad_text_realization::flatten_bezier_outline(
            current_, at(0), at(1), at(2), tolerance_, limits_.max_curve_points,
            left_of(limits_.max_bezier_work, result_.bezier_work))));
        current_ = at(2);
      } else if (command.kind == "close") {
        TARN_TRY_STATUS(close_contour());
      }
    }
    return close_contour();
  }

  // D.3.5: the contours this glyph added.
  void count_glyph_contours() {
    if (result_.contours.size() > mark_) {
      result_.glyph_contour_counts.push_back(result_.contours.size() - mark_);
      mark_ = result_.contours.size();
    }
  }

 private:
  ContourOutcome<void> take(const FlattenOutcome& curve) {
    if (!curve) {
      return std::unexpected(fail("$.contours", curve.error().message,
                                  curve.error().kind == BezierFlattenErrorKind::invalid_geometry
                                      ? EK::invalid_request
                                      : EK::resource_limit));
    }
    result_.bezier_work += curve->work;
    result_.max_curve_points =
        std::max<std::uint64_t>(result_.max_curve_points, curve->points.size());
    for (const geom::FloatPoint2D& p : curve->points) {
      auto pushed = push(p);
      if (!pushed) return pushed;
    }
    return {};
  }

  // F: a point in face units into the current contour, in output units.
  ContourOutcome<void> push(geom::FloatPoint2D p) {
    const double fx = (p.x + gx_ * ox_) * hx_;
    const double fy = (p.y + gy_ * oy_) * hy_;
    const ContourPoint out{origin_x_ + fx, origin_y_ - fy};
    if (!std::isfinite(out.x) || !std::isfinite(out.y)) {
      return std::unexpected(
          fail("$.contours", "positioned contour coordinate is not finite", EK::invalid_request));
    }
    if (!contour_.empty() && contour_.back() == out) return {};
    if (retained_ >= limits_.max_points) {
      return std::unexpected(
          fail("$.contours.points", "retained contour point limit exceeded", EK::resource_limit));
    }
    contour_.push_back(out);
    ++retained_;
    return {};
  }

  // G.
  ContourOutcome<void> close_contour() {
    if (contour_.empty()) return {};
    if (result_.contours.size() >= limits_.max_contours) {
      return std::unexpected(
          fail("$.contours", "retained contour count limit exceeded", EK::resource_limit));
    }
    result_.contours.push_back(std::move(contour_));
    contour_ = Contour{};
    return {};
  }

  const TextContourLimits& limits_;
  double tolerance_;
  double s_;
  double gx_, gy_, hx_, hy_;
  double origin_x_, origin_y_;
  double ox_ = 0.0, oy_ = 0.0;
  geom::FloatPoint2D current_{};
  Contour contour_;
  std::uint64_t retained_ = 0;
  std::size_t mark_ = 0;
  TextContourResult result_;
};

// D.3.3: a glyph without an outline; counts it when its character is not white space.
ContourOutcome<void> note_outline_less(const ShapedGlyph& glyph, const std::string& text,
                                       TextContourResult& result) {
  if (glyph.glyph_id == 0) return {};
  if (glyph.cluster >= text.size() ||
      (static_cast<unsigned char>(text[glyph.cluster]) & 0xC0) == 0x80) {
    return std::unexpected(fail("$.glyphs.cluster",
                                "shaped glyph cluster is outside the source text",
                                EK::invalid_request));
  }
  std::size_t offset = glyph.cluster;
  const std::uint32_t c = cad_text_realization::next_code_point(text, offset);
  if (!is_white_space(c)) ++result.outline_less_glyph_count;
  return {};
}

ContourOutcome<void> charge_commands(TextContourResult& result, std::size_t count,
                                     std::uint64_t limit) {
  std::uint64_t sum = 0;
  if (__builtin_add_overflow(result.outline_commands, count, &sum) || sum > limit) {
    return std::unexpected(
        fail("$.outline_commands", "outline command limit exceeded", EK::resource_limit));
  }
  result.outline_commands = sum;
  return {};
}

ContourOutcome<void> finish_advance(ContourBuilder& builder, double cx, double cy) {
  TextContourResult& result = builder.result();
  result.advance_x = builder.hx() * (builder.gx() * cx);
  result.advance_y = -(builder.hy() * (builder.gy() * cy));
  if (!std::isfinite(result.advance_x) || !std::isfinite(result.advance_y)) {
    return std::unexpected(
        fail("$.advance", "text run advance is not finite", EK::invalid_request));
  }
  return {};
}

TextContourError cursor_error() {
  return fail("$.glyphs", "shaped cursor accumulation is not finite", EK::invalid_request);
}

ContourOutcome<TextContourResult> build_hinted_run_contours(const HintedOutlineFace& face,
                                                            const ShapedRun& run,
                                                            const TextContourRequest& request,
                                                            const TextContourLimits& limits,
                                                            RunStyle style) {
  if (face.units_per_em != run.units_per_em) {
    return std::unexpected(fail("$.face_index",
                                "shaping and outline backends disagree on units per em",
                                EK::invalid_request));
  }
  const double face_units = style == 0 ? kBaseFaceUnitsPerEm : kScriptFaceUnitsPerEm;
  const double c = style == 1 ? -0.25 : style == 2 ? 0.45 : 0.0;
  const double k = request.shaping.y_scale * c;
  ContourBuilder builder(request, limits, face_units, 1.0);
  TextContourResult& result = builder.result();
  double cx = 0.0, cy = 0.0;
  for (const ShapedGlyph& glyph : run.glyphs) {
    ++result.glyph_count;
    if (glyph.glyph_id == 0) ++result.notdef_glyph_count;
    auto outline = font_outline::extract_hinted_glyph_outline(
        face, glyph.glyph_id, left_of(limits.max_outline_commands, result.outline_commands));
    if (outline) {
      if (request.fake_bold || request.fake_italic) {
        auto styled =
            fake_style::apply_fake_style(outline->commands, request.fake_bold, request.fake_italic);
        if (!styled) return std::unexpected(from_style(styled.error()));
      }
      TARN_TRY_STATUS(
          charge_commands(result, outline->commands.size(), limits.max_outline_commands));
      TARN_TRY_STATUS(
          builder.emit(outline->commands, cx + glyph.x_offset, cy + glyph.y_offset + k));
    } else if (outline.error().kind == TextRealizationErrorKind::missing_glyph_outline) {
      TARN_TRY_STATUS(note_outline_less(glyph, request.shaping.text, result));
    } else {
      return std::unexpected(from_outline(outline.error()));
    }
    builder.count_glyph_contours();
    cx = std::trunc((cx + glyph.x_advance) * builder.gx()) / builder.gx();
    cy = std::trunc((cy + glyph.y_advance) * builder.gy()) / builder.gy();
    if (!std::isfinite(cx) || !std::isfinite(cy)) return std::unexpected(cursor_error());
  }
  TARN_TRY_STATUS(finish_advance(builder, cx, cy));
  result.units_per_em = run.units_per_em;
  return std::move(result);
}

}  // namespace

namespace text_contours {

ContourOutcome<void> check_outline_request_limits(std::uint64_t font_length,
                                                  const ShapingRequest& request,
                                                  const FontOutlineLimits& limits) {
  if (font_length > limits.max_font_bytes || request.variations.size() > limits.max_variations) {
    return std::unexpected(
        fail("$", "outline input exceeds a configured count or byte limit", EK::resource_limit));
  }
  std::uint64_t metadata = 0;
  bool overflow =
      __builtin_add_overflow(request.font_sha256.size(), request.font_id.size(), &metadata);
  for (const FontVariationSetting& setting : request.variations) {
    overflow = overflow || __builtin_add_overflow(metadata, setting.axis.size(), &metadata);
  }
  if (overflow) {
    return std::unexpected(fail("$", "outline metadata byte count overflowed", EK::resource_limit));
  }
  if (metadata > limits.max_metadata_bytes) {
    return std::unexpected(
        fail("$", "outline metadata exceeds the configured byte limit", EK::resource_limit));
  }
  return {};
}

}  // namespace text_contours

namespace cad_text_realization {

ContourOutcome<StyledTextFaces> layout_styled_runs(font_outline::FontBytes font,
                                                   const ShapingRequest& request,
                                                   const TextContourLimits& limits) {
  TARN_TRY_STATUS(
      text_contours::check_outline_request_limits(font.size(), request, limits.outline));
  auto shaping = text_shaping::load_shaping_face(font, request, limits.shaping);
  if (!shaping) return std::unexpected(from_shaping(shaping.error()));
  const FontOutlineRequest outline = outline_request_of(request);
  auto base = font_outline::load_hinted_outline_face(font, outline, limits.outline, 358.25f);
  if (!base) return std::unexpected(from_outline(base.error()));
  StyledTextFaces faces{std::move(*base), std::nullopt, std::move(*shaping)};
  const std::string_view text = request.text;
  if (text.find("_{") != std::string_view::npos || text.find("^{") != std::string_view::npos) {
    auto script = font_outline::load_hinted_outline_face(font, outline, limits.outline, 229.25f);
    if (!script) return std::unexpected(from_outline(script.error()));
    faces.script_face = std::move(*script);
  }
  return faces;
}

ContourOutcome<TextContourResult> build_text_contours(const StyledTextFaces& faces,
                                                      const TextContourRequest& request,
                                                      const TextContourLimits& limits,
                                                      RunStyle style) {
  TARN_TRY_STATUS(check_request(request));
  auto run = text_shaping::shape_with_face(faces.shaping_face, request.shaping, limits.shaping);
  if (!run) return std::unexpected(from_shaping(run.error()));
  if (style > 2) {
    return std::unexpected(
        fail("$.markup", "run style must be base, subscript or superscript", EK::invalid_request));
  }
  if (style != 0 && !faces.script_face) {
    return std::unexpected(fail("$.markup", "styled run requested without a styled outline face",
                                EK::invalid_request));
  }
  const HintedOutlineFace& face = style == 0 ? faces.base_face : *faces.script_face;
  return build_hinted_run_contours(face, *run, request, limits, style);
}

ContourOutcome<TextContourResult> build_unhinted_text_contours(font_outline::FontBytes font,
                                                               const TextContourRequest& request,
                                                               const TextContourLimits& limits) {
  TARN_TRY_STATUS(check_request(request));
  TARN_TRY_STATUS(
      text_contours::check_outline_request_limits(font.size(), request.shaping, limits.outline));
  auto shaping = text_shaping::load_shaping_face(font, request.shaping, limits.shaping);
  if (!shaping) return std::unexpected(from_shaping(shaping.error()));
  auto run = text_shaping::shape_run(*shaping, request.shaping, limits.shaping.max_glyphs);
  if (!run) return std::unexpected(from_shaping(run.error()));
  auto face =
      font_outline::load_outline_face(font, outline_request_of(request.shaping), limits.outline);
  if (!face) return std::unexpected(from_outline(face.error()));
  if (face->units_per_em != run->units_per_em || face->units_per_em == 0) {
    return std::unexpected(fail("$.face_index",
                                "shaping and outline backends disagree on units per em",
                                EK::invalid_request));
  }
  ContourBuilder builder(request, limits, kBaseFaceUnitsPerEm,
                         kBaseFaceUnitsPerEm / face->units_per_em);
  TextContourResult& result = builder.result();
  double cx = 0.0, cy = 0.0;
  for (const ShapedGlyph& glyph : run->glyphs) {
    ++result.glyph_count;
    if (glyph.glyph_id == 0) ++result.notdef_glyph_count;
    auto outline = font_outline::extract_glyph_outline(
        *face, glyph.glyph_id, left_of(limits.max_outline_commands, result.outline_commands));
    if (outline) {
      if (request.fake_bold || request.fake_italic) {
        return std::unexpected(fail("$.fake_style",
                                    "fake bold/italic synthesis requires the hinted outline path",
                                    EK::invalid_request));
      }
      TARN_TRY_STATUS(
          charge_commands(result, outline->commands.size(), limits.max_outline_commands));
      TARN_TRY_STATUS(builder.emit(outline->commands, cx + glyph.x_offset, cy + glyph.y_offset));
    } else if (outline.error().kind == TextRealizationErrorKind::missing_glyph_outline) {
      TARN_TRY_STATUS(note_outline_less(glyph, request.shaping.text, result));
    } else {
      return std::unexpected(from_outline(outline.error()));
    }
    builder.count_glyph_contours();
    cx = cx + glyph.x_advance;
    if (!std::isfinite(cx)) return std::unexpected(cursor_error());
    cy = cy + glyph.y_advance;
    if (!std::isfinite(cy)) return std::unexpected(cursor_error());
  }
  TARN_TRY_STATUS(finish_advance(builder, cx, cy));
  result.units_per_em = run->units_per_em;
  return std::move(result);
}

}  // namespace cad_text_realization
}  // namespace text
