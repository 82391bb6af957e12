#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace text::font_outline {

// One FreeType face over borrowed font bytes, with its own library instance so that faces never
// share FreeType state. Glyph loading changes the face's glyph slot, so callers that load glyphs
// hold `lock` while they do.
class FreeTypeFace {
 public:
  // Parses face `face_index` of the bytes; nothing when FreeType refuses them. The bytes must
  // outlive the face.
  static std::shared_ptr<FreeTypeFace> open(std::span<const std::uint8_t> bytes,
                                            std::uint32_t face_index);
  ~FreeTypeFace();
  FreeTypeFace(const FreeTypeFace&) = delete;
  FreeTypeFace& operator=(const FreeTypeFace&) = delete;

  FT_Face face() const { return face_; }
  std::mutex& lock() const { return lock_; }

  // The bytes of an sfnt table of the face (as FreeType sees them, also inside WOFF and WOFF2),
  // or nothing when the table is absent.
  std::optional<std::vector<std::uint8_t>> table(std::uint32_t tag) const;

 private:
  FreeTypeFace() = default;
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  mutable std::mutex lock_;
};

// One axis record of an fvar table.
struct VariationAxis {
  std::uint32_t tag = 0;
  double minimum = 0.0;
  double default_value = 0.0;
  double maximum = 0.0;
};

enum class FvarStatus { ok, absent, too_short, malformed };

struct FvarAxes {
  FvarStatus status = FvarStatus::absent;
  std::vector<VariationAxis> axes;
};

// Reads the axis records of the face's fvar table.
FvarAxes read_fvar_axes(const FreeTypeFace& face);

constexpr std::uint32_t make_tag(char a, char b, char c, char d) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(a)) << 24) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 8) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(d));
}

}  // namespace text::font_outline
