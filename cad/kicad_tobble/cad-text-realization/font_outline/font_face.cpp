#include "cad/kicad_tobble/cad-text-realization/font_outline/font_face.hpp"

#include <cmath>
#include <limits>
#include <unordered_set>

#include FT_MULTIPLE_MASTERS_H

#include "base/result.hpp"
#include "base/sha256.hpp"

namespace text::font_outline {

namespace {

TextRealizationError fail(std::string path, const char* message, TextRealizationErrorKind kind) {
  return TextRealizationError{std::move(path), message, kind};
}

bool is_alnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_font_id(std::string_view id) {
  if (id.empty() || !is_alnum(static_cast<unsigned char>(id[0]))) return false;
  for (std::size_t i = 1; i < id.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(id[i]);
    if (!is_alnum(c) && c != '-' && c != '.' && c != ':' && c != '_') return false;
  }
  return true;
}

bool is_printable_tag(std::string_view tag) {
  if (tag.size() != 4) return false;
  for (char c : tag) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u > 0x7E) return false;
  }
  return true;
}

std::uint32_t tag_of(std::string_view axis) { return make_tag(axis[0], axis[1], axis[2], axis[3]); }

TextRealizationError invalid_face() {
  return fail("$.face_index", "font bytes or face index are invalid",
              TextRealizationErrorKind::invalid_font);
}

// Sets one design axis of the face to a user-space value, keeping the others.
bool set_design_axis(FT_Face face, std::uint32_t tag, float value) {
  FT_MM_Var* mm = nullptr;
  if (FT_Get_MM_Var(face, &mm) != 0 || mm == nullptr) return false;
  std::vector<FT_Fixed> coords(mm->num_axis);
  bool ok = FT_Get_Var_Design_Coordinates(face, mm->num_axis, coords.data()) == 0;
  bool found = false;
  for (FT_UInt i = 0; ok && i < mm->num_axis; ++i) {
    if (mm->axis[i].tag != tag) continue;
    found = true;
    // Clamp before the conversion to 16.16, as the reader clamps to the axis range anyway.
    const double lo = static_cast<double>(mm->axis[i].minimum) / 65536.0;
    const double hi = static_cast<double>(mm->axis[i].maximum) / 65536.0;
    const double v = std::min(std::max(static_cast<double>(value), lo), hi);
    coords[i] = static_cast<FT_Fixed>(std::lround(v * 65536.0));
  }
  if (ok && found) ok = FT_Set_Var_Design_Coordinates(face, mm->num_axis, coords.data()) == 0;
  FT_Done_MM_Var(face->glyph->library, mm);
  return ok && found;
}

}  // namespace

bool is_sha256_text(std::string_view text) {
  if (text.size() != 64) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::string variation_path(std::size_t index, std::string_view ending) {
  return "$.variations[" + std::to_string(index) + std::string(ending);
}

TextOutcome<void> validate_outline_request(std::uint64_t font_length,
                                           const FontOutlineRequest& request,
                                           const FontOutlineLimits& limits) {
  if (font_length > limits.max_font_bytes || request.variations.size() > limits.max_variations) {
    return std::unexpected(fail("$", "outline input exceeds a configured count or byte limit",
                                TextRealizationErrorKind::resource_limit));
  }
  std::uint64_t metadata = 0;
  bool overflow =
      __builtin_add_overflow(request.font_id.size(), request.font_sha256.size(), &metadata);
  for (const FontVariationSetting& setting : request.variations) {
    overflow = overflow || __builtin_add_overflow(metadata, setting.axis.size(), &metadata);
  }
  if (overflow) {
    return std::unexpected(fail("$", "outline metadata byte count overflowed",
                                TextRealizationErrorKind::resource_limit));
  }
  if (metadata > limits.max_metadata_bytes) {
    return std::unexpected(fail("$", "outline metadata exceeds the configured byte limit",
                                TextRealizationErrorKind::resource_limit));
  }
  if (!is_font_id(request.font_id) || !is_sha256_text(request.font_sha256)) {
    return std::unexpected(fail("$", "outline request metadata does not satisfy the a0 contract",
                                TextRealizationErrorKind::invalid_request));
  }
  std::unordered_set<std::string_view> seen;
  for (std::size_t i = 0; i < request.variations.size(); ++i) {
    const std::string& axis = request.variations[i].axis;
    if (!is_printable_tag(axis) || !seen.insert(axis).second) {
      return std::unexpected(fail(variation_path(i, "].axis"),
                                  "variation axes must be printable, four-byte, and unique",
                                  TextRealizationErrorKind::invalid_request));
    }
  }
  return {};
}

TextOutcome<void> check_font_identity(FontBytes font, std::string_view font_sha256) {
  const std::string digest = base::digest_hex(base::sha256(font));
  if (digest != font_sha256) {
    return std::unexpected(fail("$.font_sha256", "font buffer does not match the declared SHA-256",
                                TextRealizationErrorKind::font_identity_mismatch));
  }
  return {};
}

TextOutcome<OutlineFace> load_outline_face(FontBytes font, const FontOutlineRequest& request,
                                           const FontOutlineLimits& limits) {
  TARN_TRY_STATUS(validate_outline_request(font.size(), request, limits));
  TARN_TRY_STATUS(check_font_identity(font, request.font_sha256));
  auto face = FreeTypeFace::open(font, request.face_index);
  if (!face) return std::unexpected(invalid_face());
  OutlineFace result{face, limits.max_glyph_commands, face->face()->units_per_EM};
  if (request.variations.empty()) return result;

  const FvarAxes fvar = read_fvar_axes(*face);
  std::unordered_set<std::uint32_t> tags;
  for (const VariationAxis& axis : fvar.axes) tags.insert(axis.tag);
  if (tags.empty()) {
    return std::unexpected(fail("$.variations", "font does not support variation coordinates",
                                TextRealizationErrorKind::unsupported));
  }
  for (std::size_t i = 0; i < request.variations.size(); ++i) {
    const FontVariationSetting& setting = request.variations[i];
    const std::uint32_t tag = tag_of(setting.axis);
    if (!tags.contains(tag)) {
      return std::unexpected(fail(variation_path(i, "].axis"),
                                  "font does not define the requested variation axis",
                                  TextRealizationErrorKind::unsupported));
    }
    const float value = static_cast<float>(setting.value);
    if (!std::isfinite(value)) {
      return std::unexpected(fail(variation_path(i, "].value"),
                                  "variation value is outside the finite f32 range",
                                  TextRealizationErrorKind::unsupported));
    }
    std::lock_guard guard(face->lock());
    if (!set_design_axis(face->face(), tag, value)) {
      return std::unexpected(fail(variation_path(i, "]"),
                                  "font variation coordinates could not be applied",
                                  TextRealizationErrorKind::invalid_font));
    }
  }
  return result;
}

TextOutcome<HintedOutlineFace> load_hinted_outline_face(FontBytes font,
                                                        const FontOutlineRequest& request,
                                                        const FontOutlineLimits& limits,
                                                        float pixels_per_em) {
  TARN_TRY_STATUS(validate_outline_request(font.size(), request, limits));
  TARN_TRY_STATUS(check_font_identity(font, request.font_sha256));
  if (!request.variations.empty()) {
    return std::unexpected(fail("$.variations",
                                "hinted outline variation coordinates are not yet supported",
                                TextRealizationErrorKind::unsupported));
  }
  auto face = FreeTypeFace::open(font, request.face_index);
  if (!face) return std::unexpected(invalid_face());
  const double size_26_6 = static_cast<double>(pixels_per_em) * 64.0;
  if (!(size_26_6 >= 1.0) || size_26_6 > 0x7FFFFFFF ||
      FT_Set_Char_Size(face->face(), 0, static_cast<FT_F26Dot6>(std::lround(size_26_6)), 72, 72) !=
          0) {
    return std::unexpected(fail("$.font", "font hinting instance could not be initialized",
                                TextRealizationErrorKind::invalid_font));
  }
  return HintedOutlineFace{face, limits.max_glyph_commands, limits.max_hinting_memory,
                           face->face()->units_per_EM, pixels_per_em};
}

}  // namespace text::font_outline
