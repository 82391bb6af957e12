#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "cad/kicad_tobble/cad-text-realization/lib/text_placement.hpp"
#include "cad/kicad_tobble/cad-text-realization/text_topology/topology.hpp"

namespace text {

// One line of board text in an embedded OpenType or TrueType font.
struct OpenTypeTextRequest {
  std::string text;
  std::string font_sha256;
  double position_x = 0.0;
  double position_y = 0.0;
  double size_x = 0.0;
  double size_y = 0.0;
  double angle_degrees = 0.0;
  double tolerance = 0.0;
  std::uint32_t face_index = 0;
  std::uint8_t horizontal_justify = 0;
  std::uint8_t vertical_justify = 0;
  bool mirrored = false;
};

// The defaults are the limits board text realization passes.
struct OpenTypeTextLimits {
  std::uint64_t max_font_bytes = 67'108'864;
  std::uint64_t max_text_bytes = 1'048'576;
  std::uint64_t max_glyphs = 1'048'576;
  std::uint64_t max_contours = 4'194'304;
  std::uint64_t max_points = 16'777'216;
  std::uint64_t max_work = 16'777'216;
};

// The limits board text realization passes.
inline constexpr OpenTypeTextLimits kBoardOpenTypeTextLimits{67'108'864, 1'048'576,  1'048'576,
                                                             4'194'304,  16'777'216, 16'777'216};
// The flattening tolerance board text realization passes.
inline constexpr double kBoardOpenTypeTolerance = 0.002;

struct OpenTypeTextResult {
  std::vector<std::vector<PolygonWithHoles>> glyph_polygons;
  double advance = 0.0;
  std::uint64_t notdef_glyph_count = 0;
  std::uint64_t contour_count = 0;
  std::uint64_t point_count = 0;
  std::uint64_t bezier_work = 0;
};

enum class OpenTypeTextErrorKind : std::uint8_t {
  input_over_limit = 0,
  font_hash_mismatch = 1,
  engine_failed = 2,
  request_unsupported = 3,
};

struct OpenTypeTextError {
  std::string message;
  OpenTypeTextErrorKind kind = OpenTypeTextErrorKind::request_unsupported;
  friend bool operator==(const OpenTypeTextError&, const OpenTypeTextError&) = default;
};

namespace cad_text_realization {

// Exact realization: checked, shaped, outlined, flattened, placed and nested glyph by glyph.
std::expected<OpenTypeTextResult, OpenTypeTextError> realize_opentype_text(
    const std::uint8_t* font, std::size_t font_length, const OpenTypeTextRequest& request,
    const OpenTypeTextLimits& limits);

OpenTypeTextError map_topology_error(const TopologyError& error);

}  // namespace cad_text_realization
}  // namespace text
