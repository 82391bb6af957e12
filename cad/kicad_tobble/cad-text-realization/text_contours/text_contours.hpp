#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "cad/kicad_tobble/cad-text-realization/font_outline/font_face.hpp"
#include "cad/kicad_tobble/cad-text-realization/font_outline/glyph_outline.hpp"
#include "cad/kicad_tobble/cad-text-realization/text_shaping/shaping.hpp"
#include "cad/kicad_tobble/cad-text-realization/text_topology/topology.hpp"

namespace text {

// One run of outline text: sizes and origin in output units, tolerance in face units.
struct TextContourRequest {
  double size_x = 0.0;
  double size_y = 0.0;
  double origin_x = 0.0;
  double origin_y = 0.0;
  double tolerance = 0.0;  // 0 or less: the flatteners' default
  ShapingRequest shaping;
  bool fake_bold = false;
  bool fake_italic = false;
};

// The defaults are the run limits of exact OpenType text realization under its default
// limits.
struct TextContourLimits {
  ShapingLimits shaping;
  FontOutlineLimits outline;
  std::uint64_t max_outline_commands = 16'777'216;
  std::uint64_t max_bezier_work = 16'777'216;
  std::uint64_t max_curve_points = 16'777'216;
  std::uint64_t max_contours = 4'194'304;
  std::uint64_t max_points = 16'777'216;
};

// 0 base, 1 subscript, 2 superscript.
using RunStyle = std::uint8_t;

struct StyledTextFaces {
  HintedOutlineFace base_face;
  std::optional<HintedOutlineFace> script_face;
  ShapingFace shaping_face;
};

struct TextContourResult {
  std::vector<Contour> contours;
  std::vector<std::uint64_t> glyph_contour_counts;
  double advance_x = 0.0;
  double advance_y = 0.0;
  std::uint64_t glyph_count = 0;
  std::uint64_t notdef_glyph_count = 0;
  std::uint64_t outline_less_glyph_count = 0;
  std::uint64_t outline_commands = 0;
  std::uint64_t bezier_work = 0;
  std::uint64_t max_curve_points = 0;
  std::uint16_t units_per_em = 0;
};

enum class TextContourErrorKind : std::uint8_t {
  resource_limit = 0,
  invalid_request = 1,
  shaping_failed = 2,
  outline_failed = 3,
};

struct TextContourError {
  std::string path;
  std::string message;
  TextContourErrorKind kind = TextContourErrorKind::invalid_request;
  friend bool operator==(const TextContourError&, const TextContourError&) = default;
};

template <class T>
using ContourOutcome = std::expected<T, TextContourError>;

// Base em of a run: 1433 face units measure 1.4 text sizes; script runs use 917 units per em.
inline constexpr double kBaseFaceUnitsPerEm = 1433.0;
inline constexpr double kScriptFaceUnitsPerEm = 917.0;

namespace cad_text_realization {

// Opens the shaping face and the hinted base face (and a script face when the text holds "_{"
// or "^{") of one text block.
ContourOutcome<StyledTextFaces> layout_styled_runs(font_outline::FontBytes font,
                                                   const ShapingRequest& request,
                                                   const TextContourLimits& limits);

// Contours of one styled run of a block, from hinted outlines.
ContourOutcome<TextContourResult> build_text_contours(const StyledTextFaces& faces,
                                                      const TextContourRequest& request,
                                                      const TextContourLimits& limits,
                                                      RunStyle style);

// Contours of one unstyled run from unhinted outlines, faces opened and dropped within the call.
ContourOutcome<TextContourResult> build_unhinted_text_contours(font_outline::FontBytes font,
                                                               const TextContourRequest& request,
                                                               const TextContourLimits& limits);

}  // namespace cad_text_realization

namespace text_contours {

ContourOutcome<void> check_outline_request_limits(std::uint64_t font_length,
                                                  const ShapingRequest& request,
                                                  const FontOutlineLimits& limits);

}  // namespace text_contours
}  // namespace text
