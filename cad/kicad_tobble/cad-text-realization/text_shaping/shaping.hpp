#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cad/kicad_tobble/cad-text-realization/font_outline/font_face.hpp"

namespace text {

struct ShapingFeature {
  std::string tag;
  std::uint32_t value = 1;
  std::uint32_t start = 0;
  std::uint32_t end = 0xFFFFFFFFu;  // with start 0: the whole text
};

// The request of one shaped run. Every text offset is a UTF-8 byte offset into `text`.
struct ShapingRequest {
  std::string text;
  std::string text_index_unit = "utf8_byte_offset";
  std::string font_id;
  std::string font_sha256;
  std::uint32_t face_index = 0;
  std::vector<FontVariationSetting> variations;
  std::vector<ShapingFeature> features;
  std::optional<std::string> script;
  std::optional<std::string> language;
  std::uint8_t direction = 0;  // 0 LTR, 1 RTL, 2 TTB, 3 BTT
  std::uint8_t cluster_level = 0;
  bool begin_of_text = false;
  bool end_of_text = false;
  bool do_not_insert_dotted_circle = false;
  bool produce_unsafe_to_concat = false;
  bool produce_safe_to_insert_tatweel = false;
  std::uint8_t default_ignorables = 0;  // 0 engine default, 1 keep, 2 remove
  std::int32_t x_scale = 0;
  std::int32_t y_scale = 0;
};

// The defaults are what exact OpenType text realization passes under its default limits.
struct ShapingLimits {
  std::uint64_t max_font_bytes = 67'108'864;
  std::uint64_t max_text_bytes = 1'048'576;
  std::uint64_t max_metadata_bytes = 16'777'216;
  std::uint64_t max_features = 65'536;
  std::uint64_t max_variations = 4'096;
  std::uint64_t max_glyphs = 1'048'576;
};

struct ShapedGlyph {
  std::int64_t x_advance = 0;
  std::int64_t y_advance = 0;
  std::int64_t x_offset = 0;
  std::int64_t y_offset = 0;
  std::uint32_t cluster = 0;
  std::uint32_t glyph_id = 0;
  bool unsafe_to_break = false;
  bool unsafe_to_concat = false;
  bool safe_to_insert_tatweel = false;
};

struct ShapedRun {
  std::vector<ShapedGlyph> glyphs;
  std::uint16_t units_per_em = 0;
};

// The shaping engine's data for one face (shared by every run of a block) and the font identity
// it was built for. It borrows the font bytes, which must outlive it unchanged.
class ShapingFace {
 public:
  struct Engine;
  std::shared_ptr<Engine> engine;
  std::string font_id;
  std::string font_sha256;
  std::vector<FontVariationSetting> variations;
  std::uint32_t face_index = 0;
};

// A breach of the shaping index contract: where, a fixed code and a fixed message.
struct ShapingContractViolation {
  std::string path;
  std::string code;
  std::string message;
  friend bool operator==(const ShapingContractViolation&,
                         const ShapingContractViolation&) = default;
};

// Checks the text indices, digest, tags and language of a request before any font data is read.
std::expected<void, ShapingContractViolation> validate_shaping_index_contract(
    const ShapingRequest& request);

// Lower-case hexadecimal text of bytes, the form in which font digests are written and compared.
std::string lower_hex_text(std::span<const std::uint8_t> bytes);

namespace text_shaping {

TextOutcome<void> check_shaping_limits(const ShapingRequest& request, const ShapingLimits& limits);

TextOutcome<ShapingFace> load_shaping_face(font_outline::FontBytes font,
                                           const ShapingRequest& request,
                                           const ShapingLimits& limits);

// Checks the request and that it names the face's font, then shapes it.
TextOutcome<ShapedRun> shape_with_face(const ShapingFace& face, const ShapingRequest& request,
                                       const ShapingLimits& limits);

// Shapes a run on a face just built from the same request; no request checks of its own.
TextOutcome<ShapedRun> shape_run(const ShapingFace& face, const ShapingRequest& request,
                                 std::uint64_t max_glyphs);

}  // namespace text_shaping
}  // namespace text
