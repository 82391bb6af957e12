#include "data_models/transforms/importers/kicad/pcb/text_metrics.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

#include <algorithm>
#include <cmath>

#include "data_models/transforms/importers/kicad/pcb/zone_evidence.hpp"

namespace kicad_import::text {

namespace {

bool breaks_lines(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

std::int64_t knockout_margin(const PlotterTextItem& item) {
  if (!item.knockout) return 0;
  const double m =
      std::max(static_cast<double>(item.thickness) * 0.5, static_cast<double>(item.size_y) / 9.0);
  const double rounded = std::round(m);
  if (rounded >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  if (rounded <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(rounded);
}

}  // namespace

bool is_stroke_font_face(std::string_view face) {
  return face.empty() || face.starts_with("KiCad Font");
}

PlotterTextItem plotter_text_item(const kicad::TextPlotOp& op, std::string_view layer) {
  PlotterTextItem item;
  item.text = op.text;
  item.colour = op.color;
  item.face = op.face;
  item.layer = std::string(layer);
  item.x = op.x_nm;
  item.y = op.y_nm;
  item.angle = op.angle;
  item.size_x = op.width_nm;
  item.size_y = op.height_nm;
  item.thickness = op.thickness_nm;
  item.italic = op.italic;
  item.bold = op.bold;
  item.multiline = op.multiline;
  item.mirror = op.mirror;
  item.knockout = op.knockout;
  item.h_justify = op.h_justify;
  item.v_justify = op.v_justify;
  if (op.cache) {
    RetainedRenderCache cache;
    cache.text = op.cache->cache_text;
    cache.angle = op.cache_angle;
    cache.exact = op.cache_angle == op.angle;
    cache.knockout = op.knockout_applied;
    cache.non_board_frame = op.footprint_local;
    cache.polygons = op.cache->cache_polygons;
    item.cache = std::move(cache);
  }
  return item;
}

ImportResult<TextLayoutStyle> validate_text_metrics(const PlotterTextItem& item,
                                                    std::uint8_t line_justify,
                                                    std::uint8_t vertical_justify) {
  if (item.size_x < 1 || item.size_y < 1 || !std::isfinite(item.angle)) {
    return std::unexpected(KicadImportError::invalid_input("text has invalid size or angle"));
  }
  const std::int64_t margin = knockout_margin(item);
  gfx::GfxTextLayoutAuto layout;
  if (breaks_lines(item.text)) {
    gfx::GfxTextFlowMultiline flow;
    flow.line_justify = static_cast<gfx::GfxTextJustify>(std::min<std::uint8_t>(line_justify, 2));
    flow.vertical_justify =
        static_cast<gfx::GfxTextVerticalJustify>(std::min<std::uint8_t>(vertical_justify, 2));
    flow.x_overflow = gfx::GfxTextOverflow::visible;
    flow.y_overflow = gfx::GfxTextOverflow::visible;
    layout.flow = flow;
  } else {
    layout.flow = gfx::GfxTextFlowSingleLine{};
  }
  layout.margins = {margin, margin, margin, margin};
  gfx::GfxFontTrueType font;
  font.family = item.face;
  if (item.size_x == item.size_y) {
    font.glyph_sizing = gfx::GfxGlyphSizingUniformHeight{item.size_x};
  } else {
    font.glyph_sizing = gfx::GfxGlyphSizingSizeXy{item.size_x, item.size_y};
  }
  font.weight = item.bold ? gfx::GfxFontWeight::bold : gfx::GfxFontWeight::regular;
  font.posture = item.italic ? gfx::GfxFontPosture::italic : gfx::GfxFontPosture::upright;
  gfx::GfxTextStyle style;
  style.font = font;
  style.text_paint = gfx::GfxPaintLayerMaterial{};
  style.text_composite = item.knockout ? gfx::GfxComposite::clear : gfx::GfxComposite::set;
  if (item.knockout) {
    gfx::GfxShapeAppearance box;
    box.shape = gfx::GfxBoxShapeRect{};
    box.appearance.fill = gfx::GfxFillSolid{gfx::GfxComposite::set, gfx::GfxPaintLayerMaterial{}};
    box.appearance.stroke = gfx::GfxStrokeNone{};
    style.shape_appearance = box;
  }
  return TextLayoutStyle{layout, style};
}

std::pair<std::uint8_t, std::uint8_t> parse_justify(const std::vector<std::string>& tokens) {
  std::uint8_t horizontal = 1;
  std::uint8_t vertical = 1;
  for (const std::string& token : tokens) {
    if (token == "left") horizontal = 0;
    if (token == "center") horizontal = 1;
    if (token == "right") horizontal = 2;
    if (token == "top") vertical = 0;
    if (token == "bottom") vertical = 2;
  }
  return {horizontal, vertical};
}

bool contains_text_variable(std::string_view text) {
  return text.find("${") != std::string_view::npos;
}

void note_cached_multiline_limitation(std::vector<std::string>& limitations,
                                      const PlotterTextItem& item) {
  if (!breaks_lines(item.text)) return;
  constexpr std::string_view kNote =
      "Cached multiline text retains full source/resolved strings and authoritative polygons; "
      "exact font line spacing and cache-free relayout/writeback are not qualified.";
  if (std::find(limitations.begin(), limitations.end(), kNote) == limitations.end()) {
    limitations.emplace_back(kNote);
  }
}

bool qualifies_for_pcb_multiline(const kicad::pcb_file::KicadBoardText& form,
                                 const PlotterTextItem& item,
                                 const kicad::pcb_file::KicadPcbGraphic& graphic) {
  const std::string& text = form.text;
  if (text.find('\n') == std::string::npos || text.find('\r') != std::string::npos) return false;
  if (contains_text_variable(text) || text.starts_with("$")) return false;
  if (text != item.text || item.knockout) return false;
  if (form.render_cache_present || item.cache) return false;
  if (form.hidden || form.locked) return false;
  // Plain text carries no stroke, width, fill, net or solder-mask margin of its own.
  if (graphic.stroke_type || graphic.width_present || graphic.fill || graphic.net ||
      graphic.solder_mask_margin) {
    return false;
  }
  const kicad::pcb_file::TypedFont& font = form.effects.font;
  if (font.line_spacing || font.color || form.effects.href) return false;
  if (!(font.width > 0) || !(font.height > 0)) return false;
  return font.thickness && *font.thickness > 0;
}

pcb::JsonMap evidence_object_to_metadata(base::JsonValue value) {
  return zones::evidence_map_into_object(std::move(value));
}

}  // namespace kicad_import::text
