#include "cad/kicad_tobble/cad-text-realization/lib/opentype_text.hpp"

#include <cmath>
#include <limits>

#include "base/sha256.hpp"
#include "cad/kicad_tobble/cad-text-realization/font_outline/font_face.hpp"

namespace text::cad_text_realization {

namespace {

using OK = OpenTypeTextErrorKind;

std::unexpected<OpenTypeTextError> fail(std::string message, OK kind) {
  return std::unexpected(OpenTypeTextError{std::move(message), kind});
}

std::uint64_t doubled(std::uint64_t v) {
  return v > std::numeric_limits<std::uint64_t>::max() / 2
             ? std::numeric_limits<std::uint64_t>::max()
             : 2 * v;
}

std::uint64_t code_points(const std::string& text) {
  std::uint64_t count = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) ++count;
  }
  return count;
}

}  // namespace

OpenTypeTextError map_topology_error(const TopologyError& error) {
  return OpenTypeTextError{error.message, error.kind == TopologyErrorKind::LimitExceeded
                                              ? OK::input_over_limit
                                              : OK::request_unsupported};
}

std::expected<OpenTypeTextResult, OpenTypeTextError> realize_opentype_text(
    const std::uint8_t* font, std::size_t font_length, const OpenTypeTextRequest& request,
    const OpenTypeTextLimits& limits) {
  // 1 to 4: the cheap checks, before the font is hashed.
  if (font_length > limits.max_font_bytes || request.text.size() > limits.max_text_bytes ||
      code_points(request.text) > limits.max_glyphs) {
    return fail("OpenType input exceeds a configured resource limit", OK::input_over_limit);
  }
  for (unsigned char c : request.text) {
    if (c >= 128) {
      return fail("exact OpenType realization currently supports ASCII left-to-right text only",
                  OK::request_unsupported);
    }
  }
  const bool finite = std::isfinite(request.position_x) && std::isfinite(request.position_y) &&
                      std::isfinite(request.size_x) && std::isfinite(request.size_y) &&
                      std::isfinite(request.angle_degrees) && std::isfinite(request.tolerance);
  if (!finite || !(request.size_x > 0.0) || !(request.size_y > 0.0) || !(request.tolerance > 0.0)) {
    return fail("OpenType request contains invalid geometry", OK::request_unsupported);
  }
  if (!font_outline::is_sha256_text(request.font_sha256)) {
    return fail("font SHA-256 must be 64 lowercase hexadecimal characters",
                OK::request_unsupported);
  }
  // 5: the digest, before any parsing.
  const font_outline::FontBytes bytes(font, font_length);
  if (base::digest_hex(base::sha256(bytes)) != request.font_sha256) {
    return fail("font bytes do not match the declared SHA-256", OK::font_hash_mismatch);
  }

  // 6 and 7: the run.
  PlacedRunRequest run;
  run.size_x = request.size_x;
  run.size_y = request.size_y;
  run.position_x = request.position_x;
  run.position_y = request.position_y;
  run.angle_degrees = request.angle_degrees;
  run.tolerance = request.tolerance;
  run.horizontal_justify = request.horizontal_justify;
  run.vertical_justify = request.vertical_justify;
  run.mirrored = request.mirrored;
  ShapingRequest& shaping = run.shaping;
  shaping.text = request.text;
  shaping.font_id = "embedded_font";
  shaping.font_sha256 = request.font_sha256;
  shaping.text_index_unit = "utf8_byte_offset";
  shaping.face_index = request.face_index;
  shaping.x_scale = 1433;
  shaping.y_scale = 1433;
  shaping.begin_of_text = true;
  shaping.end_of_text = true;
  const TextContourLimits run_limits{
      ShapingLimits{limits.max_font_bytes, limits.max_text_bytes, 16'777'216, 65'536, 4'096,
                    limits.max_glyphs},
      FontOutlineLimits{limits.max_font_bytes, 16'777'216, 4'096, limits.max_work, 67'108'864},
      limits.max_work,
      limits.max_work,
      limits.max_points,
      limits.max_contours,
      limits.max_points};

  // 8: placed contours.
  auto placed = realize_placed_text_run(bytes, run, run_limits);
  if (!placed) {
    const TextContourError& e = placed.error();
    const OK kind = e.kind == TextContourErrorKind::resource_limit    ? OK::input_over_limit
                    : e.kind == TextContourErrorKind::invalid_request ? OK::request_unsupported
                                                                      : OK::engine_failed;
    return fail(e.message, kind);
  }
  const TextContourResult& contours = *placed;
  // 9.
  if (contours.outline_less_glyph_count != 0) {
    return fail("exact OpenType realization encountered a non-whitespace glyph without an outline",
                OK::request_unsupported);
  }
  // 10.
  std::uint64_t points = 0;
  for (const Contour& c : contours.contours) {
    if (__builtin_add_overflow(points, c.size(), &points)) {
      return fail("OpenType point count overflowed", OK::input_over_limit);
    }
  }
  // 11 and 12: nesting glyph by glyph.
  const TopologyLimits topology{limits.max_contours,
                                limits.max_points,
                                limits.max_contours,
                                doubled(limits.max_points),
                                doubled(limits.max_points),
                                limits.max_work,
                                limits.max_work,
                                limits.max_work};
  OpenTypeTextResult result;
  const std::uint64_t total = contours.contours.size();
  std::uint64_t g = 0;
  for (std::uint64_t k : contours.glyph_contour_counts) {
    std::uint64_t end = 0;
    if (__builtin_add_overflow(g, k, &end) || end > total) {
      return fail("shared text engine returned invalid glyph grouping", OK::request_unsupported);
    }
    const std::vector<Contour> glyph(contours.contours.begin() + static_cast<std::ptrdiff_t>(g),
                                     contours.contours.begin() + static_cast<std::ptrdiff_t>(end));
    auto nested = text_topology::nest_contours(glyph, topology);
    if (!nested) return std::unexpected(map_topology_error(nested.error()));
    if (!nested->empty()) result.glyph_polygons.push_back(std::move(*nested));
    g = end;
  }
  if (g != total) {
    return fail("shared text engine returned incomplete glyph grouping", OK::request_unsupported);
  }
  // 13.
  result.advance = contours.advance_x;
  result.notdef_glyph_count = contours.notdef_glyph_count;
  result.contour_count = total;
  result.point_count = points;
  result.bezier_work = contours.bezier_work;
  return result;
}

}  // namespace text::cad_text_realization
