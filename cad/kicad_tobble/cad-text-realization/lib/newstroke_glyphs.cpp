#include "cad/kicad_tobble/cad-text-realization/lib/newstroke_glyphs.hpp"

namespace text::cad_text_realization {

bool newstroke_glyph(std::uint32_t code_point, NewstrokeGlyph& glyph) {
  if (code_point < kNewstrokeFirstCodePoint || code_point > kNewstrokeLastCodePoint) return false;
  const std::size_t index = code_point - kNewstrokeFirstCodePoint;
  const std::uint32_t start = newstroke_glyph_offsets[index];
  const std::uint32_t end = newstroke_glyph_offsets[index + 1];
  if (end < start || end > kNewstrokeGlyphDataBytes) return false;
  glyph.strokes =
      std::string_view(reinterpret_cast<const char*>(newstroke_glyph_data) + start, end - start);
  glyph.width = newstroke_glyph_widths[index];
  return true;
}

}  // namespace text::cad_text_realization
