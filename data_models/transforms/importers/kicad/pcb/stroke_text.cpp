#include "data_models/transforms/importers/kicad/pcb/stroke_text.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

#include <cmath>
#include <utility>

#include "cad/kicad_tobble/cad-text-realization/lib/newstroke.hpp"
#include "data_models/model_ops/pcb/authoring/board_items.hpp"
#include "data_models/transforms/importers/kicad/pcb/units.hpp"

namespace kicad_import::stroke_text {

namespace {

::text::NewstrokeTextRequest request_of(const text::PlotterTextItem& item, bool with_text) {
  ::text::NewstrokeTextRequest request;
  if (item.thickness > 0) request.stroke_width = static_cast<double>(item.thickness) / 1e6;
  if (with_text) request.text = item.text;
  request.position_x = static_cast<double>(item.x) / 1e6;
  request.position_y = static_cast<double>(item.y) / 1e6;
  request.size_x = static_cast<double>(item.size_x) / 1e6;
  request.size_y = static_cast<double>(item.size_y) / 1e6;
  request.angle_degrees = item.angle;
  request.mirrored = item.mirror;
  request.italic = item.italic;
  request.bold = item.bold;
  request.horizontal_justify = item.h_justify;
  request.vertical_justify = item.v_justify;
  return request;
}

ImportResult<::text::NewstrokeTextResult> realize(const text::PlotterTextItem& item,
                                                  bool with_text) {
  auto result = ::text::cad_text_realization::realize_newstroke_text(
      request_of(item, with_text), ::text::kBoardNewstrokeLimits, true);
  if (!result) return std::unexpected(KicadImportError::source_read(result.error().message));
  return std::move(*result);
}

// The pen width in nanometres: the millimetre width times 1,000,000, finite and within 2^53,
// rounded half away from zero.
ImportResult<std::int64_t> pen_width_nm(double millimetres) { return mm_to_nm(millimetres); }

}  // namespace

ImportStatus apply_stroke_font(text::TextLayoutStyle& style, std::int64_t width_nm) {
  if (width_nm < 1)
    return std::unexpected(KicadImportError::invalid_input("invalid Newstroke width"));
  const auto* truetype = std::get_if<gfx::GfxFontTrueType>(&style.style.font);
  if (!truetype)
    pcb::authoring::authoring_invariant_failure("stroke font replaces a TrueType font");
  gfx::GfxFontStroke stroke;
  stroke.glyph_sizing = truetype->glyph_sizing;
  stroke.key = gfx::GfxStrokeFontKey::kicadStroke;
  stroke.posture = truetype->posture;
  stroke.weight = truetype->weight;
  stroke.stroke_width_nm = width_nm;
  style.style.font = stroke;
  return {};
}

ImportResult<text::TextLayoutStyle> newstroke_text_style(const text::PlotterTextItem& item) {
  auto style = text::validate_text_metrics(item, item.h_justify, item.v_justify);
  if (!style) return std::unexpected(std::move(style).error());
  auto result = realize(item, false);
  if (!result) return std::unexpected(std::move(result).error());
  auto width = pen_width_nm(result->stroke_width);
  if (!width) return std::unexpected(std::move(width).error());
  TARN_TRY_STATUS(apply_stroke_font(*style, *width));
  return std::move(*style);
}

ImportResult<NewstrokeFragments> realize_newstroke_fragments(const text::PlotterTextItem& item,
                                                             bool mirror) {
  auto style = text::validate_text_metrics(item, item.h_justify, item.v_justify);
  if (!style) return std::unexpected(std::move(style).error());
  auto result = realize(item, true);
  if (!result) return std::unexpected(std::move(result).error());
  if (result->fallback_glyph_count > 0) {
    return std::unexpected(KicadImportError::unsupported_mapping(
        "native Newstroke has " + std::to_string(result->fallback_glyph_count) +
        " missing glyphs; refusing substituted geometry"));
  }
  auto width = pen_width_nm(result->stroke_width);
  if (!width) return std::unexpected(std::move(width).error());
  if (*width < 1) {
    return std::unexpected(KicadImportError::invalid_input("nonpositive Newstroke width"));
  }
  TARN_TRY_STATUS(apply_stroke_font(*style, *width));
  NewstrokeFragments out{std::move(*style), {}};
  for (const ::text::NewstrokePolyline& polyline : result->polylines) {
    std::vector<geom::KernelPoint> points;
    points.reserve(polyline.size());
    for (const geom::FloatPoint2D& p : polyline) {
      auto point = mm_point_to_nm(mirror ? -p.x : p.x, p.y);
      if (!point) return std::unexpected(std::move(point).error());
      if (points.empty() || points.back() != *point) points.push_back(*point);
    }
    if (points.empty()) continue;
    pcb::authoring::TextFragmentDraft fragment;
    if (points.size() == 1) {
      fragment.geometry = geom::GeomDisk2D{.center = {points[0].x, points[0].y},
                                           .radius = std::max<std::int64_t>(1, (*width + 1) / 2)};
    } else {
      geom::GeomSweptPath2D path;
      path.path.segs.assign(points.size() - 1, geom::GeomPathSegmentLine{});
      path.path.points = std::move(points);
      path.width = *width;
      path.cap = geom::GeomSweptPathCap::round;
      path.join = geom::GeomSweptPathJoin::round;
      fragment.geometry = std::move(path);
    }
    fragment.purpose = pcb::PcbRealizationPurpose::glyph;
    out.fragments.push_back(std::move(fragment));
  }
  if (out.fragments.empty()) {
    return std::unexpected(
        KicadImportError::unsupported_mapping("native Newstroke has no drawable paths"));
  }
  return out;
}

pcb::authoring::TextRealizationRequest newstroke_realization_source(
    std::vector<pcb::authoring::TextFragmentDraft> fragments, std::string presented_text) {
  pcb::authoring::TextRealizationRequest request;
  request.gen_key = std::string(kNewstrokeGenKey);
  request.fragments = std::move(fragments);
  request.generator_version = std::string(kNewstrokeGeneratorVersion);
  request.presented_text = std::move(presented_text);
  return request;
}

ImportResult<BoardNewstrokeResult> realize_board_newstroke_text(
    pcb::authoring::PcbBoardBuilder& board, const text::PlotterTextItem& item,
    const pcb::UuidV7& layer, std::optional<pcb::JsonMap> metadata,
    std::optional<pcb::JsonMap> native_ctx, std::optional<pcb::JsonMap> passthrough) {
  auto realized = realize_newstroke_fragments(item, false);
  if (!realized) {
    if (auto reason = realized.error().unsupported_mapping_reason()) {
      return BoardNewstrokeResult(std::move(*reason));
    }
    return std::unexpected(std::move(realized).error());
  }
  auto origin =
      text_cache_points_to_canonical(std::vector<geom::KernelPoint>{{item.x, item.y}}, false);
  if (!origin) return std::unexpected(std::move(origin).error());
  pcb::authoring::TextRequest request;
  request.binding = pcb::PcbUserTextBinding{.value = item.text};
  request.placement = {
      .anchor = static_cast<pcb::PcbTextFrameAnchor>(3 * item.v_justify + item.h_justify),
      .mirrored = item.mirror,
      .origin = {origin->front().x, origin->front().y},
      .rot_deg = item.angle};
  request.layout = realized->style.layout;
  request.style = realized->style.style;
  request.metadata = std::move(metadata);
  request.native_ctx = std::move(native_ctx);
  request.passthrough = std::move(passthrough);
  auto handle = pcb::authoring::bind_board_text(board, layer, std::move(request));
  if (!handle) return std::unexpected(KicadImportError::authoring(std::move(handle).error()));
  const std::uint64_t count = realized->fragments.size();
  auto attached = pcb::authoring::attach_text_realization(
      board, *handle, newstroke_realization_source(std::move(realized->fragments), item.text));
  if (!attached) return std::unexpected(KicadImportError::authoring(std::move(attached).error()));
  return BoardNewstrokeResult(count);
}

}  // namespace kicad_import::stroke_text
