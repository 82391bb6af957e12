#pragma once

#include <cstdint>
#include <string_view>

namespace text::cad_text_realization {

// The built-in Newstroke stroke font: one Hershey-encoded glyph string per code point from 32
// (space) through 11263 (U+2BFF), compiled in at build time from data/newstroke_glyphs.txt.
inline constexpr std::uint32_t kNewstrokeFirstCodePoint = 32;
inline constexpr std::uint32_t kNewstrokeLastCodePoint = 11263;
inline constexpr std::size_t kNewstrokeGlyphCount = 11232;
inline constexpr std::size_t kNewstrokeGlyphDataBytes = 186372;

// Glyph strings of all code points, concatenated.
extern const unsigned char newstroke_glyph_data[kNewstrokeGlyphDataBytes];
// Glyph c spans [offsets[c - 32], offsets[c - 31]); the last entry is the data size.
extern const std::uint32_t newstroke_glyph_offsets[kNewstrokeGlyphCount + 1];
// Right bound minus left bound of each glyph, in glyph units.
extern const std::uint8_t newstroke_glyph_widths[kNewstrokeGlyphCount];

// One glyph of the table, or nothing when the code point is outside the table or its entry is
// not a valid range of the data.
struct NewstrokeGlyph {
  std::string_view strokes;  // the whole glyph string, bounds bytes included
  std::uint8_t width = 0;
};

bool newstroke_glyph(std::uint32_t code_point, NewstrokeGlyph& glyph);

// The glyph drawn for characters the table lacks: a question mark with a fixed advance.
inline constexpr std::string_view kNewstrokeFallbackGlyph =
    "I[QYRZQ[PZQYQ[ RMGOFTFVGWIWKVMUNSORPQRQS";
inline constexpr std::uint8_t kNewstrokeFallbackAdvance = 18;

}  // namespace text::cad_text_realization
