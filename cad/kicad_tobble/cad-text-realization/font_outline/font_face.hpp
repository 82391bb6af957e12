#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cad/kicad_tobble/cad-text-realization/font_outline/freetype_face.hpp"
#include "cad/kicad_tobble/cad-text-realization/text_realization_error.hpp"

namespace text {

struct FontVariationSetting {
  std::string axis;  // a four-byte OpenType tag such as "wght"
  double value = 0.0;
  friend bool operator==(const FontVariationSetting&, const FontVariationSetting&) = default;
};

// Outline request metadata (the a0 contract); the face keeps none of its texts.
struct FontOutlineRequest {
  std::string font_id;
  std::string font_sha256;
  std::vector<FontVariationSetting> variations;
  std::uint32_t face_index = 0;
};

// The defaults are what exact OpenType text realization passes under its default limits.
struct FontOutlineLimits {
  std::uint64_t max_font_bytes = 67'108'864;
  std::uint64_t max_metadata_bytes = 16'777'216;
  std::uint64_t max_variations = 4'096;
  std::uint64_t max_glyph_commands = 16'777'216;
  std::uint64_t max_hinting_memory = 67'108'864;
};

// The unhinted face at its variation coordinates; glyphs are drawn in font units.
struct OutlineFace {
  std::shared_ptr<font_outline::FreeTypeFace> font;
  std::uint64_t max_glyph_commands = 0;
  std::uint16_t units_per_em = 0;
};

// A face prepared for hinted drawing at a fixed size in pixels per em.
struct HintedOutlineFace {
  std::shared_ptr<font_outline::FreeTypeFace> font;
  std::uint64_t max_glyph_commands = 0;
  std::uint64_t max_hinting_memory = 0;
  std::uint16_t units_per_em = 0;
  float pixels_per_em = 0.0f;
};

template <class T>
using TextOutcome = std::expected<T, TextRealizationError>;

namespace font_outline {

using FontBytes = std::span<const std::uint8_t>;

// Limits, metadata contract and variation axis texts, before any font data is read.
TextOutcome<void> validate_outline_request(std::uint64_t font_length,
                                           const FontOutlineRequest& request,
                                           const FontOutlineLimits& limits);

// The font bytes against their declared SHA-256.
TextOutcome<void> check_font_identity(FontBytes font, std::string_view font_sha256);

TextOutcome<OutlineFace> load_outline_face(FontBytes font, const FontOutlineRequest& request,
                                           const FontOutlineLimits& limits);

TextOutcome<HintedOutlineFace> load_hinted_outline_face(FontBytes font,
                                                        const FontOutlineRequest& request,
                                                        const FontOutlineLimits& limits,
                                                        float pixels_per_em);

// True when `text` is 64 lower-case hexadecimal digits.
bool is_sha256_text(std::string_view text);

// The path of one variation setting: "$.variations[i]" and an ending.
std::string variation_path(std::size_t index, std::string_view ending);

}  // namespace font_outline
}  // namespace text
