#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace text {

// The defaults are the budget of the documentation's font normalization.
struct FontSourceBudget {
  std::uint64_t max_source_bytes = 16'777'216;
  std::uint64_t max_sfnt_bytes = 16'777'216;
  std::uint64_t max_tables = 256;
};

// The budget of the documentation's font normalization.
inline constexpr FontSourceBudget kDocumentationFontBudget{16'777'216, 16'777'216, 256};

struct DecodedFontSource {
  std::string source_sha256;
  std::string sfnt_sha256;
  std::vector<std::uint8_t> sfnt_bytes;
  std::string container;  // "sfnt" or "woff2"
  std::string profile;
};

enum class FontSourceErrorKind : std::uint8_t {
  malformed_container = 0,
  unsupported_container = 1,
  over_budget = 2,
};

struct FontSourceError {
  std::string message;
  FontSourceErrorKind kind = FontSourceErrorKind::malformed_container;
  friend bool operator==(const FontSourceError&, const FontSourceError&) = default;
};

namespace cad_text_realization {

// Passes a plain sfnt font through, or decodes a WOFF2 font of the single-CFF-face,
// null-transform profile into sfnt bytes; both under the budget, with digests of both.
std::expected<DecodedFontSource, FontSourceError> decode_font_source(
    const std::uint8_t* bytes, std::size_t length, const FontSourceBudget& budget);

std::string sha256_hex(std::span<const std::uint8_t> bytes);

std::expected<void, FontSourceError> check_sfnt_container(std::span<const std::uint8_t> bytes,
                                                          const FontSourceBudget& budget);
std::expected<void, FontSourceError> check_woff2_container(std::span<const std::uint8_t> bytes,
                                                           const FontSourceBudget& budget);

// The WOFF2 profile identifier: the decoder's name and version, then "+single-face-cff-null-v1".
std::string woff2_profile();

}  // namespace cad_text_realization
}  // namespace text
