#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "data_models/model_ops/geom/geom_types.hpp"

#include "cad/kicad_tobble/cad-text-realization/text_markup/markup.hpp"
#include "cad/kicad_tobble/cad-text-realization/text_realization_error.hpp"

namespace text {

// One text in the Newstroke stroke font, in millimetres of the source CAD program's frame (y grows
// downward; a positive angle turns counter-clockwise as seen on such a screen).
struct NewstrokeTextRequest {
  std::optional<double> stroke_width;  // absent: automatic
  std::string text;
  double position_x = 0.0;
  double position_y = 0.0;
  double size_x = 0.0;
  double size_y = 0.0;
  double angle_degrees = 0.0;
  bool mirrored = false;
  bool italic = false;
  bool bold = false;
  std::uint8_t horizontal_justify = 0;  // 0 left, 1 center, other right
  std::uint8_t vertical_justify = 0;    // 0 top, 1 center, 2 bottom
};

// The defaults are the limits of board text import, board text realization and the
// documentation.
struct NewstrokeLimits {
  std::uint64_t max_text_bytes = 67'108'864;
  std::uint64_t max_markup_nodes = 1'000'000;
  std::uint64_t max_polylines = 16'000'000;
  std::uint64_t max_points = 16'000'000;
};

// Limits of board text import, board text realization and the documentation.
inline constexpr NewstrokeLimits kBoardNewstrokeLimits{67'108'864, 1'000'000, 16'000'000,
                                                       16'000'000};
// Limits of diagram labels.
inline constexpr NewstrokeLimits kDiagramNewstrokeLimits{65'536, 8'192, 65'536, 262'144};

using NewstrokePolyline = std::vector<geom::FloatPoint2D>;

struct NewstrokeTextResult {
  bool has_bounds = false;
  double min_x = 0.0;
  double min_y = 0.0;
  double max_x = 0.0;
  double max_y = 0.0;
  std::vector<NewstrokePolyline> polylines;
  double advance = 0.0;
  double measured_width = 0.0;
  double stroke_width = 0.0;
  std::uint64_t fallback_glyph_count = 0;
  std::uint64_t markup_node_count = 0;
  std::uint64_t point_count = 0;
};

struct NewstrokeError {
  std::string message;
  TextRealizationErrorKind kind = TextRealizationErrorKind::invalid_request;
  friend bool operator==(const NewstrokeError&, const NewstrokeError&) = default;
};

using NewstrokeOutcome = std::expected<NewstrokeTextResult, NewstrokeError>;

// The signature shared by the plain and the multiline entry, so that a caller can hold either as a
// function value.
using NewstrokeRealizer = NewstrokeOutcome (*)(const NewstrokeTextRequest&, const NewstrokeLimits&);

namespace cad_text_realization {

// The whole stroke-text algorithm. With `source_integer` set, pen advances are rounded to whole
// nanometres as the source CAD program does and a tab moves to the next tab stop.
NewstrokeOutcome realize_newstroke_text(const NewstrokeTextRequest& request,
                                        const NewstrokeLimits& limits, bool source_integer);

// The checks every Newstroke engine makes before drawing: the text within max_text_bytes, the
// position, sizes and angle finite, and a given stroke width finite and not negative.
std::expected<void, NewstrokeError> check_newstroke_request(const NewstrokeTextRequest& request,
                                                            const NewstrokeLimits& limits);

// Plain mode: every quantity is a double and a tab is drawn as the fallback glyph.
NewstrokeOutcome realize_plain_newstroke_text(const NewstrokeTextRequest& request,
                                              const NewstrokeLimits& limits);

// Plain-mode width of a parsed text in glyph units times the glyph sizes' x scale (1 for normal
// text, 0.8 inside sub- and superscripts); the caller multiplies by `size_x`.
double measure_newstroke_width(std::string_view text, const MarkupTree& tree);

// Source-integer tab rule: the pen x after a tab in a leaf starting at `leaf_start_x`; raises the
// character counter to the last cell of its group of four.
std::expected<double, NewstrokeError> advance_to_tab_stop(double leaf_start_x, double pen_x,
                                                          double size_x,
                                                          std::uint64_t& character_counter);

// Moves a finished stroke into the result (strokes of fewer than two points are dropped) under
// the polyline and point limits; the stroke is emptied either way.
std::expected<void, NewstrokeError> finish_newstroke_stroke(NewstrokePolyline& stroke,
                                                            NewstrokeTextResult& result,
                                                            const NewstrokeLimits& limits);

// The automatic pen width of a text of the given sizes.
double automatic_newstroke_stroke_width(double size_x, double size_y, bool bold);

// Source rounding of a length in millimetres to whole nanometres (half away from zero), failing
// beyond the signed 32-bit range; returns the rounded length in millimetres.
std::expected<double, NewstrokeError> source_round_length(double millimetres);

// Decodes one UTF-8 character at `offset`, advancing it; a malformed sequence yields U+FFFD and
// consumes one byte.
std::uint32_t next_code_point(std::string_view text, std::size_t& offset);

}  // namespace cad_text_realization
}  // namespace text
