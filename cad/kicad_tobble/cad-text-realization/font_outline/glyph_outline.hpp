#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>
#include "data_models/model_ops/geom/geom_types.hpp"

#include "cad/kicad_tobble/cad-text-realization/font_outline/font_face.hpp"

namespace text {

// One drawing command: "move_to", "line_to", "quad_to", "curve_to" or "close", with its points
// (end point last).
struct OutlineCommand {
  std::string kind;
  std::array<geom::FloatPoint2D, 3> points{};
  std::uint8_t point_count = 0;
  friend bool operator==(const OutlineCommand&, const OutlineCommand&) = default;
};

struct GlyphOutline {
  std::vector<OutlineCommand> commands;
  std::uint16_t units_per_em = 0;
};

// The recording sink of one extraction: keeps at most `limit` commands and remembers what it
// refused.
class OutlinePen {
 public:
  OutlinePen(std::uint64_t limit, float scale);

  void move_to(float x, float y);
  void line_to(float x, float y);
  void quad_to(float cx, float cy, float x, float y);
  void curve_to(float c1x, float c1y, float c2x, float c2y, float x, float y);
  void close();

  bool limit_exceeded() const { return limit_exceeded_; }
  bool emitted() const { return emitted_; }
  bool contour_open() const { return contour_open_; }
  std::vector<OutlineCommand>& commands() { return commands_; }

 private:
  void record(const char* kind, std::initializer_list<float> coordinates);

  std::vector<OutlineCommand> commands_;
  std::uint64_t limit_;
  float scale_;
  bool limit_exceeded_ = false;
  bool emitted_ = false;
  bool contour_open_ = false;
};

namespace font_outline {

// Unhinted outline in font units at the face's variation coordinates.
TextOutcome<GlyphOutline> extract_glyph_outline(const OutlineFace& face, std::uint32_t glyph_id,
                                                std::uint64_t command_budget);

// Hinted outline in quarter pixels at the face's size.
TextOutcome<GlyphOutline> extract_hinted_glyph_outline(const HintedOutlineFace& face,
                                                       std::uint32_t glyph_id,
                                                       std::uint64_t command_budget);

}  // namespace font_outline
}  // namespace text
