#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cad/kicad_tobble/cad-text-realization/lib/text_placement.hpp"
#include "cad/kicad_tobble/cad-text-realization/text_contours/text_contours.hpp"

namespace kicad {

// One block of outline text: sizes in the text's own units, y growing downwards.
struct TextBlockRequest {
  double size_x = 0;
  double size_y = 0;
  double position_x = 0;
  double position_y = 0;
  double angle_degrees = 0;
  double line_spacing = 1;
  double stroke_width = 0;
  double tolerance = 0;
  const text::ShapingRequest& shaping;
  std::uint8_t h_justify = 0;  // 0 left, 1 center, 2 right
  std::uint8_t v_justify = 0;  // 0 top, 1 center, 2 bottom
  bool mirrored = false;
  bool bold = false;
  bool italic = false;
};

// The run outlining's limits (text bytes, shaped glyphs, outline commands, Bezier work,
// contours and points are also read here as block totals), then the block's own counts. The
// block's counts have no value that suits every caller, so there is no default: each caller
// states all of them.
struct TextBlockLimits {
  TextBlockLimits(const text::TextContourLimits& outline, std::uint64_t max_lines,
                  std::uint64_t max_text_runs, std::uint64_t max_run_metadata_bytes,
                  std::uint64_t max_feature_inspections, std::uint64_t max_feature_applications,
                  std::uint64_t max_markup_nodes)
      : outline(outline),
        max_lines(max_lines),
        max_text_runs(max_text_runs),
        max_run_metadata_bytes(max_run_metadata_bytes),
        max_feature_inspections(max_feature_inspections),
        max_feature_applications(max_feature_applications),
        max_markup_nodes(max_markup_nodes) {}

  text::TextContourLimits outline;
  std::uint64_t max_lines;
  std::uint64_t max_text_runs;
  std::uint64_t max_run_metadata_bytes;
  std::uint64_t max_feature_inspections;
  std::uint64_t max_feature_applications;
  std::uint64_t max_markup_nodes;
};

// Running totals shared by every line of one block or every measurement of one line breaking.
struct TextLayoutAggregates {
  std::uint64_t runs = 0;
  std::uint64_t run_metadata_bytes = 0;
  std::uint64_t feature_inspections = 0;
  std::uint64_t feature_applications = 0;
  std::uint64_t glyphs = 0;
  std::uint64_t outline_commands = 0;
  std::uint64_t bezier_work = 0;
  std::uint64_t contours = 0;
  std::uint64_t points = 0;
  std::uint64_t peak = 0;
};

// kind 0: a limit exceeded or a count overflowed; 1: an invalid or non-finite value; errors of
// the text realization keep their own kind code.
struct TextLayoutError {
  std::string path;
  std::string message;
  std::uint8_t kind = 0;
  friend bool operator==(const TextLayoutError&, const TextLayoutError&) = default;
};

template <class T>
using TextLayoutResult = std::expected<T, TextLayoutError>;

struct RunItem {
  text::TextContourResult outline;
  double start_x = 0;
};

struct OverbarItem {
  double start_x = 0;
  double end_x = 0;
};

struct LaidOutLine {
  std::vector<std::variant<RunItem, OverbarItem>> items;
  double width = 0;
};

// Built once per block (or line breaking call) and only read afterwards.
struct LineLayoutContext {
  const TextBlockLimits& limits;
  std::uint64_t metadata_bytes = 0;
  const text::StyledTextFaces& faces;
  const TextBlockRequest& request;
};

struct ByteSpanU {
  std::size_t start = 0;
  std::size_t end = 0;
  friend bool operator==(const ByteSpanU&, const ByteSpanU&) = default;
};

struct BlockMetrics {
  std::vector<double> line_widths;
  double line_pitch = 0;
  double block_height = 0;
  double first_baseline = 0;
  double max_line_width = 0;
};

struct TextBlockResult {
  std::vector<text::Contour> contours;
  std::vector<std::uint64_t> group_sizes;
  std::vector<double> line_widths;
  double max_line_width = 0;
  double block_height = 0;
  std::uint64_t glyphs = 0;
  std::uint64_t outline_commands = 0;
  std::uint64_t bezier_work = 0;
  std::uint64_t peak = 0;
};

TextLayoutError text_layout_error_from(const text::TextContourError& error);

namespace text_block_layout {

TextLayoutResult<double> validate_block_request(const TextBlockRequest& request,
                                                std::uint64_t max_text_bytes);
TextLayoutResult<std::uint64_t> count_run_metadata_bytes(const text::ShapingRequest& request);
TextLayoutResult<std::vector<ByteSpanU>> split_spans(std::string_view text, char delimiter,
                                                     std::uint64_t span_limit,
                                                     std::string_view path);
// Lays out the byte range [start, end) of the block's text as one line.
TextLayoutResult<LaidOutLine> layout_line(const LineLayoutContext& context, std::size_t start,
                                          std::size_t end, std::uint64_t& markup_nodes,
                                          TextLayoutAggregates& aggregates);
// Segments per full turn of an overbar capsule's caps for a stroke width (at least 8).
std::uint64_t overbar_segment_count(double stroke_width);

TextLayoutResult<TextBlockResult> layout_block(text::font_outline::FontBytes font,
                                               const TextBlockRequest& request,
                                               const TextBlockLimits& limits);
TextLayoutResult<TextBlockResult> place_block(const TextBlockRequest& request,
                                              std::vector<LaidOutLine> lines,
                                              const TextLayoutAggregates& aggregates,
                                              const BlockMetrics& metrics);

}  // namespace text_block_layout
}  // namespace kicad
