#include "cad/kicad_tobble/cad-text-realization/text_shaping/shaping.hpp"

#include <hb-ot.h>
#include <hb.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_set>

#include "base/hex.hpp"
#include "base/result.hpp"

namespace text {

// The engine's shaping data: a HarfBuzz face whose tables come from the FreeType face (which also
// reads WOFF and WOFF2 containers), and the variation coordinates of the instance.
struct ShapingFace::Engine {
  std::shared_ptr<font_outline::FreeTypeFace> font;
  hb_face_t* face = nullptr;
  std::vector<hb_variation_t> coordinates;

  ~Engine() {
    if (face != nullptr) hb_face_destroy(face);
  }
};

namespace {

using K = TextRealizationErrorKind;

TextRealizationError fail(std::string path, std::string message, K kind) {
  return TextRealizationError{std::move(path), std::move(message), kind};
}

bool printable_tag(std::string_view tag) {
  if (tag.size() != 4) return false;
  for (char c : tag) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u > 0x7E) return false;
  }
  return true;
}

hb_tag_t hb_tag_of(std::string_view tag) {
  return HB_TAG(static_cast<unsigned char>(tag[0]), static_cast<unsigned char>(tag[1]),
                static_cast<unsigned char>(tag[2]), static_cast<unsigned char>(tag[3]));
}

bool on_boundary(std::string_view text, std::uint32_t offset) {
  if (offset == text.size()) return true;
  if (offset > text.size()) return false;
  return (static_cast<unsigned char>(text[offset]) & 0xC0) != 0x80;
}

hb_blob_t* reference_table(hb_face_t*, hb_tag_t tag, void* user_data) {
  if (tag == HB_TAG_NONE) return nullptr;
  const auto* font = static_cast<const font_outline::FreeTypeFace*>(user_data);
  auto table = font->table(tag);
  if (!table || table->empty()) return nullptr;
  auto* owned = new std::vector<std::uint8_t>(std::move(*table));
  return hb_blob_create(reinterpret_cast<const char*>(owned->data()),
                        static_cast<unsigned int>(owned->size()), HB_MEMORY_MODE_READONLY, owned,
                        [](void* p) { delete static_cast<std::vector<std::uint8_t>*>(p); });
}

bool same_variations(const std::vector<FontVariationSetting>& a,
                     const std::vector<FontVariationSetting>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].axis != b[i].axis) return false;
    if (std::bit_cast<std::uint64_t>(a[i].value) != std::bit_cast<std::uint64_t>(b[i].value)) {
      return false;
    }
  }
  return true;
}

TextOutcome<void> contract(const ShapingRequest& request) {
  auto checked = validate_shaping_index_contract(request);
  if (!checked) {
    return std::unexpected(fail(checked.error().path, checked.error().message, K::invalid_request));
  }
  return {};
}

}  // namespace

std::string lower_hex_text(std::span<const std::uint8_t> bytes) { return base::lower_hex(bytes); }

std::expected<void, ShapingContractViolation> validate_shaping_index_contract(
    const ShapingRequest& request) {
  const auto violation = [](std::string path, const char* code, const char* message) {
    return std::unexpected(ShapingContractViolation{std::move(path), code, message});
  };
  if (request.text_index_unit != "utf8_byte_offset") {
    return violation("$.text_index_unit", "unsupported_contract",
                     "shaping indices must use UTF-8 byte offsets");
  }
  if (!font_outline::is_sha256_text(request.font_sha256)) {
    return violation("$.font_sha256", "invalid_hash",
                     "SHA-256 must be 64 lowercase hexadecimal characters");
  }
  std::unordered_set<std::string_view> axes;
  for (const FontVariationSetting& setting : request.variations) {
    if (!printable_tag(setting.axis) || !axes.insert(setting.axis).second) {
      return violation("$.variations", "invalid_variation",
                       "variation axes must be printable, four-byte, and unique");
    }
  }
  if (request.script && !printable_tag(*request.script)) {
    return violation("$.script", "invalid_tag",
                     "script must be a printable four-byte OpenType tag");
  }
  if (request.language && request.language->empty()) {
    return violation("$.language", "invalid_language", "language must be nonempty when supplied");
  }
  if (request.text.size() >= (std::uint64_t{1} << 32)) {
    return violation("$.text", "resource_limit",
                     "UTF-8 text length exceeds the shaping index range");
  }
  std::unordered_set<std::string_view> tags;
  for (std::size_t i = 0; i < request.features.size(); ++i) {
    const ShapingFeature& feature = request.features[i];
    const std::string path = "$.features[" + std::to_string(i) + "]";
    if (!printable_tag(feature.tag)) {
      return violation(path + ".tag", "invalid_tag",
                       "feature must use a printable four-byte OpenType tag");
    }
    if (!tags.insert(feature.tag).second) {
      return violation(path + ".tag", "duplicate_feature_tag",
                       "feature tags must be unique at the shaping boundary");
    }
    const bool whole = feature.start == 0 && feature.end == 0xFFFFFFFFu;
    const bool range = feature.start <= feature.end && on_boundary(request.text, feature.start) &&
                       on_boundary(request.text, feature.end);
    if (!whole && !range) {
      return violation(path, "invalid_text_index",
                       "feature range must use half-open UTF-8 code-point boundaries");
    }
  }
  return {};
}

namespace text_shaping {

TextOutcome<void> check_shaping_limits(const ShapingRequest& request, const ShapingLimits& limits) {
  if (request.text.size() > limits.max_text_bytes ||
      request.features.size() > limits.max_features ||
      request.variations.size() > limits.max_variations) {
    return std::unexpected(
        fail("$", "shaping input exceeds a configured count or byte limit", K::resource_limit));
  }
  std::uint64_t metadata = 0;
  bool overflow = false;
  const auto add = [&](std::uint64_t n) {
    overflow = overflow || __builtin_add_overflow(metadata, n, &metadata);
  };
  add(request.font_sha256.size());
  add(request.font_id.size());
  add(request.text_index_unit.size());
  if (request.language) add(request.language->size());
  if (request.script) add(request.script->size());
  for (const ShapingFeature& feature : request.features) add(feature.tag.size());
  for (const FontVariationSetting& setting : request.variations) add(setting.axis.size());
  if (overflow) {
    return std::unexpected(fail("$", "shaping metadata byte count overflowed", K::resource_limit));
  }
  if (metadata > limits.max_metadata_bytes) {
    return std::unexpected(
        fail("$", "shaping metadata exceeds the configured byte limit", K::resource_limit));
  }
  return {};
}

TextOutcome<ShapingFace> load_shaping_face(font_outline::FontBytes font,
                                           const ShapingRequest& request,
                                           const ShapingLimits& limits) {
  if (font.size() > limits.max_font_bytes) {
    return std::unexpected(
        fail("$.font", "font buffer exceeds the configured byte limit", K::resource_limit));
  }
  TARN_TRY_STATUS(check_shaping_limits(request, limits));
  TARN_TRY_STATUS(contract(request));
  TARN_TRY_STATUS(font_outline::check_font_identity(font, request.font_sha256));
  auto parsed = font_outline::FreeTypeFace::open(font, request.face_index);
  if (!parsed) {
    return std::unexpected(
        fail("$.face_index", "font bytes or face index are invalid", K::invalid_font));
  }
  if (!request.variations.empty()) {
    const font_outline::FvarAxes fvar = font_outline::read_fvar_axes(*parsed);
    switch (fvar.status) {
      case font_outline::FvarStatus::absent:
        return std::unexpected(
            fail("$.variations", "font does not support variation coordinates", K::unsupported));
      case font_outline::FvarStatus::too_short:
        return std::unexpected(
            fail("$.variations", "font variation axis table is malformed", K::invalid_font));
      case font_outline::FvarStatus::malformed:
        return std::unexpected(
            fail("$.variations", "font variation axis records are malformed", K::invalid_font));
      case font_outline::FvarStatus::ok:
        break;
    }
    std::unordered_set<std::uint32_t> tags;
    for (const font_outline::VariationAxis& axis : fvar.axes) tags.insert(axis.tag);
    for (std::size_t i = 0; i < request.variations.size(); ++i) {
      if (!tags.contains(hb_tag_of(request.variations[i].axis))) {
        return std::unexpected(fail(font_outline::variation_path(i, "].axis"),
                                    "font does not define the requested variation axis",
                                    K::unsupported));
      }
    }
  }
  auto engine = std::make_shared<ShapingFace::Engine>();
  for (const FontVariationSetting& setting : request.variations) {
    const float value = static_cast<float>(setting.value);
    if (!std::isfinite(value)) {
      return std::unexpected(
          fail("$.variations",
               "variation value is outside the shaping engine's finite 32-bit float range",
               K::unsupported));
    }
    engine->coordinates.push_back(hb_variation_t{hb_tag_of(setting.axis), value});
  }
  engine->font = parsed;
  engine->face = hb_face_create_for_tables(&reference_table, parsed.get(), nullptr);
  // The FreeType face holds no tables HarfBuzz has not copied, and the engine keeps it alive.
  ShapingFace face;
  face.engine = std::move(engine);
  face.font_id = request.font_id;
  face.font_sha256 = request.font_sha256;
  face.variations = request.variations;
  face.face_index = request.face_index;
  return face;
}

TextOutcome<ShapedRun> shape_with_face(const ShapingFace& face, const ShapingRequest& request,
                                       const ShapingLimits& limits) {
  TARN_TRY_STATUS(check_shaping_limits(request, limits));
  TARN_TRY_STATUS(contract(request));
  if (request.font_id != face.font_id || request.font_sha256 != face.font_sha256 ||
      !same_variations(request.variations, face.variations) ||
      request.face_index != face.face_index) {
    return std::unexpected(
        fail("$.font", "shaping run does not match the reusable font face", K::unsupported));
  }
  return shape_run(face, request, limits.max_glyphs);
}

TextOutcome<ShapedRun> shape_run(const ShapingFace& face, const ShapingRequest& request,
                                 std::uint64_t max_glyphs) {
  static constexpr hb_direction_t kDirections[] = {HB_DIRECTION_LTR, HB_DIRECTION_RTL,
                                                   HB_DIRECTION_TTB, HB_DIRECTION_BTT};
  // Only four directions exist; any other code is a malformed request, not a default.
  if (request.direction > 3) {
    return std::unexpected(
        fail("$.direction", "shaping direction must be 0, 1, 2 or 3", K::invalid_request));
  }
  // The engine takes the text length as an int.
  if (request.text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return std::unexpected(
        fail("$", "shaping input exceeds a configured count or byte limit", K::resource_limit));
  }
  std::vector<hb_feature_t> features;
  features.reserve(request.features.size());
  for (const ShapingFeature& feature : request.features) {
    features.push_back(
        hb_feature_t{hb_tag_of(feature.tag), feature.value, feature.start, feature.end});
  }

  hb_font_t* font = hb_font_create(face.engine->face);
  hb_buffer_t* buffer = hb_buffer_create();
  struct Release {
    hb_font_t* font;
    hb_buffer_t* buffer;
    ~Release() {
      hb_buffer_destroy(buffer);
      hb_font_destroy(font);
    }
  } release{font, buffer};
  hb_font_set_scale(font, request.x_scale, request.y_scale);
  if (!face.engine->coordinates.empty()) {
    hb_font_set_variations(font, face.engine->coordinates.data(),
                           static_cast<unsigned int>(face.engine->coordinates.size()));
  }
  hb_buffer_add_utf8(buffer, request.text.data(), static_cast<int>(request.text.size()), 0,
                     static_cast<int>(request.text.size()));
  hb_buffer_set_direction(buffer, kDirections[request.direction]);
  if (request.script) {
    const hb_script_t script =
        hb_script_from_string(request.script->data(), static_cast<int>(request.script->size()));
    if (script == HB_SCRIPT_UNKNOWN || script == HB_SCRIPT_INVALID) {
      return std::unexpected(
          fail("$.script", "shaping engine does not accept the script", K::unsupported));
    }
    hb_buffer_set_script(buffer, script);
  }
  if (request.language) {
    hb_buffer_set_language(buffer,
                           hb_language_from_string(request.language->data(),
                                                   static_cast<int>(request.language->size())));
  }
  if (!request.script) {
    // The script of the first character that has one of its own. The language is never guessed:
    // the engine would take it from the process locale, and shaping must not depend on that.
    hb_unicode_funcs_t* unicode = hb_buffer_get_unicode_funcs(buffer);
    unsigned int length = 0;
    const hb_glyph_info_t* chars = hb_buffer_get_glyph_infos(buffer, &length);
    for (unsigned int i = 0; i < length; ++i) {
      const hb_script_t script = hb_unicode_script(unicode, chars[i].codepoint);
      if (script != HB_SCRIPT_COMMON && script != HB_SCRIPT_INHERITED &&
          script != HB_SCRIPT_UNKNOWN) {
        hb_buffer_set_script(buffer, script);
        break;
      }
    }
  }
  hb_buffer_set_cluster_level(buffer,
                              static_cast<hb_buffer_cluster_level_t>(request.cluster_level));
  unsigned int flags = 0;
  if (request.begin_of_text) flags |= 0x01;
  if (request.end_of_text) flags |= 0x02;
  if (request.default_ignorables == 1) flags |= 0x04;
  if (request.default_ignorables == 2) flags |= 0x08;
  if (request.do_not_insert_dotted_circle) flags |= 0x10;
  if (request.produce_unsafe_to_concat) flags |= 0x40;
  if (request.produce_safe_to_insert_tatweel) flags |= 0x80;
  hb_buffer_set_flags(buffer, static_cast<hb_buffer_flags_t>(flags));

  hb_shape(font, buffer, features.data(), static_cast<unsigned int>(features.size()));

  unsigned int count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, nullptr);
  if (count > max_glyphs) {
    return std::unexpected(
        fail("$.glyphs", "shaped glyph count exceeds the configured limit", K::resource_limit));
  }
  ShapedRun run;
  run.units_per_em = static_cast<std::uint16_t>(hb_face_get_upem(face.engine->face));
  run.glyphs.reserve(count);
  for (unsigned int i = 0; i < count; ++i) {
    const unsigned int glyph_flags = hb_glyph_info_get_glyph_flags(&infos[i]);
    run.glyphs.push_back(ShapedGlyph{positions[i].x_advance, positions[i].y_advance,
                                     positions[i].x_offset, positions[i].y_offset, infos[i].cluster,
                                     infos[i].codepoint, (glyph_flags & 0x1) != 0,
                                     (glyph_flags & 0x2) != 0, (glyph_flags & 0x4) != 0});
  }
  return run;
}

}  // namespace text_shaping
}  // namespace text
