#pragma once

#include <cstdint>
#include <string>

namespace text {

// Kinds shared by the stroke font, markup, font faces, glyph outlines, synthetic styles and
// shaping.
enum class TextRealizationErrorKind : std::uint8_t {
  resource_limit = 0,
  invalid_request = 1,
  font_identity_mismatch = 2,
  invalid_font = 3,
  unsupported = 4,
  missing_glyph_outline = 5,
};

// A failure of text realization: where in the request it arose, a fixed sentence and its kind.
struct TextRealizationError {
  std::string path;
  std::string message;
  TextRealizationErrorKind kind = TextRealizationErrorKind::invalid_request;

  friend bool operator==(const TextRealizationError&, const TextRealizationError&) = default;
};

}  // namespace text
