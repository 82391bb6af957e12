#include "cad/kicad_tobble/cad-text-realization/font_outline/glyph_outline.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

#include <algorithm>

#include FT_OUTLINE_H

namespace text {

OutlinePen::OutlinePen(std::uint64_t limit, float scale) : limit_(limit), scale_(scale) {
  commands_.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(limit, 256)));
}

void OutlinePen::record(const char* kind, std::initializer_list<float> coordinates) {
  emitted_ = true;
  if (commands_.size() >= limit_) {
    limit_exceeded_ = true;
    return;
  }
  OutlineCommand command;
  command.kind = kind;
  const float* c = coordinates.begin();
  command.point_count = static_cast<std::uint8_t>(coordinates.size() / 2);
  for (std::uint8_t i = 0; i < command.point_count; ++i) {
    command.points[i] = geom::FloatPoint2D{static_cast<double>(c[2 * i] * scale_),
                                           static_cast<double>(c[2 * i + 1] * scale_)};
  }
  commands_.push_back(std::move(command));
}

void OutlinePen::move_to(float x, float y) {
  contour_open_ = true;
  record("move_to", {x, y});
}
void OutlinePen::line_to(float x, float y) { record("line_to", {x, y}); }
void OutlinePen::quad_to(float cx, float cy, float x, float y) {
  record("quad_to", {cx, cy, x, y});
}
void OutlinePen::curve_to(float c1x, float c1y, float c2x, float c2y, float x, float y) {
  record("curve_to", {c1x, c1y, c2x, c2y, x, y});
}
void OutlinePen::close() {
  record("close", {});
  contour_open_ = false;
}

namespace font_outline {

namespace {

TextRealizationError fail(const char* path, const char* message, TextRealizationErrorKind kind) {
  return TextRealizationError{path, message, kind};
}

TextRealizationError missing_outline() {
  return fail("$.glyph_id", "font does not contain an outline for the requested glyph",
              TextRealizationErrorKind::missing_glyph_outline);
}

TextRealizationError command_limit() {
  return fail("$.commands", "outline command count exceeds the configured limit",
              TextRealizationErrorKind::resource_limit);
}

// Feeds a FreeType outline to the pen. FreeType closes contours implicitly, so the pen's close
// is called before every further move and once at the end by the caller.
struct Decomposer {
  OutlinePen* pen;
  float divisor;  // 1 for font units, 64 for 26.6 pixels

  float value(FT_Pos v) const { return static_cast<float>(static_cast<double>(v) / divisor); }

  static int move(const FT_Vector* to, void* user) {
    auto* self = static_cast<Decomposer*>(user);
    if (self->pen->contour_open()) self->pen->close();
    self->pen->move_to(self->value(to->x), self->value(to->y));
    return 0;
  }
  static int line(const FT_Vector* to, void* user) {
    auto* self = static_cast<Decomposer*>(user);
    self->pen->line_to(self->value(to->x), self->value(to->y));
    return 0;
  }
  static int conic(const FT_Vector* c, const FT_Vector* to, void* user) {
    auto* self = static_cast<Decomposer*>(user);
    self->pen->quad_to(self->value(c->x), self->value(c->y), self->value(to->x),
                       self->value(to->y));
    return 0;
  }
  static int cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* self = static_cast<Decomposer*>(user);
    self->pen->curve_to(self->value(c1->x), self->value(c1->y), self->value(c2->x),
                        self->value(c2->y), self->value(to->x), self->value(to->y));
    return 0;
  }
};

// Loads and draws one glyph into the pen; false when the reader fails.
bool draw_glyph(FT_Face face, std::uint32_t glyph_id, FT_Int32 load_flags, float divisor,
                OutlinePen& pen) {
  if (FT_Load_Glyph(face, glyph_id, load_flags) != 0) return false;
  if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  FT_Outline_Funcs funcs{};
  funcs.move_to = &Decomposer::move;
  funcs.line_to = &Decomposer::line;
  funcs.conic_to = &Decomposer::conic;
  funcs.cubic_to = &Decomposer::cubic;
  Decomposer decomposer{&pen, divisor};
  return FT_Outline_Decompose(&face->glyph->outline, &funcs, &decomposer) == 0;
}

}  // namespace

TextOutcome<GlyphOutline> extract_glyph_outline(const OutlineFace& face, std::uint32_t glyph_id,
                                                std::uint64_t command_budget) {
  if (glyph_id >= 65536) {
    return std::unexpected(fail("$.glyph_id", "glyph ID exceeds the OpenType uint16 range",
                                TextRealizationErrorKind::unsupported));
  }
  OutlinePen pen(std::min(face.max_glyph_commands, command_budget), 1.0f);
  bool drawn = false;
  {
    std::lock_guard guard(face.font->lock());
    drawn = draw_glyph(face.font->face(), glyph_id,
                       FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP, 1.0f, pen);
  }
  if (drawn) {
    if (pen.contour_open()) pen.close();
    if (pen.limit_exceeded()) return std::unexpected(command_limit());
    return GlyphOutline{std::move(pen.commands()), face.units_per_em};
  }
  if (pen.limit_exceeded()) return std::unexpected(command_limit());
  if (pen.emitted()) {
    return std::unexpected(fail("$.glyph_id", "font emitted a partial malformed glyph outline",
                                TextRealizationErrorKind::invalid_font));
  }
  return std::unexpected(missing_outline());
}

TextOutcome<GlyphOutline> extract_hinted_glyph_outline(const HintedOutlineFace& face,
                                                       std::uint32_t glyph_id,
                                                       std::uint64_t command_budget) {
  std::lock_guard guard(face.font->lock());
  FT_Face ft = face.font->face();
  if (glyph_id >= static_cast<std::uint64_t>(ft->num_glyphs)) {
    return std::unexpected(missing_outline());
  }
  // The hinter works on the glyph's points, their original and hinted positions and flags, and
  // the contour ends: that is the scratch memory one glyph needs.
  std::uint64_t need = 0;
  if (FT_Load_Glyph(ft, glyph_id, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0 &&
      ft->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
    const std::uint64_t points = static_cast<std::uint64_t>(ft->glyph->outline.n_points) + 4;
    need = points * (2 * sizeof(FT_Vector) + 1) +
           static_cast<std::uint64_t>(ft->glyph->outline.n_contours) * sizeof(short);
  }
  if (need > face.max_hinting_memory) {
    return std::unexpected(fail("$.hinting_memory",
                                "glyph hinting memory exceeds the configured limit",
                                TextRealizationErrorKind::resource_limit));
  }
  OutlinePen pen(std::min(face.max_glyph_commands, command_budget), 4.0f);
  if (!draw_glyph(ft, glyph_id, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL, 64.0f,
                  pen)) {
    return std::unexpected(fail("$.glyph_id", "hinted glyph outline could not be drawn",
                                TextRealizationErrorKind::invalid_font));
  }
  if (pen.contour_open()) pen.close();
  if (pen.limit_exceeded()) return std::unexpected(command_limit());
  if (pen.emitted()) return GlyphOutline{std::move(pen.commands()), face.units_per_em};
  return std::unexpected(missing_outline());
}

}  // namespace font_outline
}  // namespace text
