#include "cad/kicad_tobble/cad-text-realization/lib/font_source.hpp"

#include <cstring>
#include <limits>

#include "base/sha256.hpp"
#include "cad/kicad_tobble/cad-text-realization/font_outline/freetype_face.hpp"
#include "cad/kicad_tobble/cad-text-realization/text_shaping/shaping.hpp"

namespace text::cad_text_realization {

namespace {

using FK = FontSourceErrorKind;

std::unexpected<FontSourceError> fail(const char* message, FK kind) {
  return std::unexpected(FontSourceError{message, kind});
}

std::uint32_t u16(std::span<const std::uint8_t> b, std::size_t at) {
  return (static_cast<std::uint32_t>(b[at]) << 8) | b[at + 1];
}
std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
  return (static_cast<std::uint32_t>(b[at]) << 24) | (static_cast<std::uint32_t>(b[at + 1]) << 16) |
         (static_cast<std::uint32_t>(b[at + 2]) << 8) | b[at + 3];
}
bool starts_with(std::span<const std::uint8_t> b, const char (&tag)[5]) {
  return b.size() >= 4 && std::memcmp(b.data(), tag, 4) == 0;
}

constexpr std::uint32_t kKnownCff = 13;
constexpr std::uint32_t kKnownGlyf = 10;
constexpr std::uint32_t kKnownLoca = 11;

// Turns a checked WOFF2 container into sfnt bytes with FreeType's WOFF2 reader, which rebuilds
// the sfnt in memory when it opens the face.
std::expected<std::vector<std::uint8_t>, FontSourceError> decode_woff2(
    std::span<const std::uint8_t> bytes) {
  auto face = font_outline::FreeTypeFace::open(bytes, 0);
  if (!face || face->face()->stream == nullptr || face->face()->stream->base == nullptr ||
      face->face()->stream->base == bytes.data()) {
    return fail("WOFF2 decoder (FreeType) could not decode the container", FK::malformed_container);
  }
  const FT_Stream stream = face->face()->stream;
  return std::vector<std::uint8_t>(stream->base, stream->base + stream->size);
}

}  // namespace

std::string sha256_hex(std::span<const std::uint8_t> bytes) {
  const base::Sha256Digest digest = base::sha256(bytes);
  return lower_hex_text(digest);
}

std::string woff2_profile() {
  FT_Library library = nullptr;
  FT_Int major = 0, minor = 0, patch = 0;
  if (FT_Init_FreeType(&library) == 0) {
    FT_Library_Version(library, &major, &minor, &patch);
    FT_Done_FreeType(library);
  }
  return "freetype-" + std::to_string(major) + "." + std::to_string(minor) + "." +
         std::to_string(patch) + "+single-face-cff-null-v1";
}

std::expected<void, FontSourceError> check_sfnt_container(std::span<const std::uint8_t> bytes,
                                                          const FontSourceBudget& budget) {
  if (bytes.size() < 12 || bytes.size() > budget.max_sfnt_bytes) {
    return fail("SFNT bytes are outside their budget", FK::over_budget);
  }
  const std::uint32_t tables = u16(bytes, 4);
  if (tables == 0 || tables > budget.max_tables) {
    return fail("Font table count exceeds its budget", FK::over_budget);
  }
  if (bytes.size() < 12 + 16 * static_cast<std::uint64_t>(tables)) {
    return fail("SFNT directory is truncated", FK::malformed_container);
  }
  for (std::uint32_t i = 0; i < tables; ++i) {
    const std::size_t record = 12 + 16 * static_cast<std::size_t>(i);
    const std::uint64_t end =
        static_cast<std::uint64_t>(u32(bytes, record + 8)) + u32(bytes, record + 12);
    if (end > bytes.size())
      return fail("SFNT table is outside the captured bytes", FK::malformed_container);
  }
  return {};
}

std::expected<void, FontSourceError> check_woff2_container(std::span<const std::uint8_t> bytes,
                                                           const FontSourceBudget& budget) {
  if (bytes.size() < 48 || u32(bytes, 8) != bytes.size()) {
    return fail("WOFF2 container length is invalid", FK::malformed_container);
  }
  if (std::memcmp(bytes.data() + 4, "OTTO", 4) != 0) {
    return fail("WOFF2 normalization requires one CFF face", FK::unsupported_container);
  }
  const std::uint32_t tables = u16(bytes, 12);
  if (tables == 0 || tables > budget.max_tables) {
    return fail("Font table count exceeds its budget", FK::over_budget);
  }
  if (u32(bytes, 16) > budget.max_sfnt_bytes) {
    return fail("WOFF2 declared SFNT size exceeds its budget", FK::over_budget);
  }
  std::size_t at = 48;
  std::uint64_t size = 12 + 16 * static_cast<std::uint64_t>(tables);
  bool has_cff = false;
  const auto truncated = [] {
    return fail("WOFF2 table directory is truncated", FK::malformed_container);
  };
  for (std::uint32_t i = 0; i < tables; ++i) {
    if (at >= bytes.size()) return truncated();
    const std::uint8_t flags = bytes[at++];
    const std::uint32_t known = flags & 0x3F;
    bool explicit_tag = false;
    char tag[4] = {};
    if (known == 63) {
      if (bytes.size() - at < 4) return truncated();
      std::memcpy(tag, bytes.data() + at, 4);
      at += 4;
      explicit_tag = true;
    }
    if (flags > 63 || (!explicit_tag && (known == kKnownGlyf || known == kKnownLoca)) ||
        (explicit_tag && (std::memcmp(tag, "glyf", 4) == 0 || std::memcmp(tag, "loca", 4) == 0))) {
      return fail("WOFF2 transformed or quadratic tables are unsupported",
                  FK::unsupported_container);
    }
    std::uint64_t length = 0;
    for (int k = 0;; ++k) {
      if (at >= bytes.size()) return truncated();
      const std::uint8_t b = bytes[at++];
      if (k == 0 && b == 0x80) {
        return fail("WOFF2 Base128 has leading zero continuation", FK::malformed_container);
      }
      if (k == 4 && (b & 0x80) != 0) {
        return fail("WOFF2 Base128 integer is too long", FK::malformed_container);
      }
      if ((length & 0xFE000000u) != 0) {
        return fail("WOFF2 Base128 integer overflows", FK::malformed_container);
      }
      length = (length << 7) | (b & 0x7F);
      if ((b & 0x80) == 0) break;
    }
    if (length > std::numeric_limits<std::uint64_t>::max() - 3) {
      return fail("WOFF2 table size overflows", FK::over_budget);
    }
    const std::uint64_t padded = (length + 3) & ~std::uint64_t{3};
    if (padded > std::numeric_limits<std::uint64_t>::max() - size) {
      return fail("WOFF2 reconstructed size overflows", FK::over_budget);
    }
    size += padded;
    if (size > budget.max_sfnt_bytes) {
      return fail("WOFF2 reconstructed tables exceed their budget", FK::over_budget);
    }
    if ((!explicit_tag && known == kKnownCff) ||
        (explicit_tag && std::memcmp(tag, "CFF ", 4) == 0)) {
      has_cff = true;
    }
  }
  if (!has_cff) return fail("WOFF2 face has no CFF table", FK::unsupported_container);
  const std::uint64_t compressed = u32(bytes, 20);
  if (compressed > bytes.size() - at) {
    return fail("WOFF2 compressed payload is truncated", FK::malformed_container);
  }
  return {};
}

std::expected<DecodedFontSource, FontSourceError> decode_font_source(
    const std::uint8_t* data, std::size_t length, const FontSourceBudget& budget) {
  if (budget.max_source_bytes == 0 || budget.max_sfnt_bytes == 0 || budget.max_tables == 0) {
    return fail("Font container budget is empty", FK::over_budget);
  }
  if (length > budget.max_source_bytes) {
    return fail("Font source exceeds its byte budget", FK::over_budget);
  }
  if (length < 4) return fail("Font container/profile is unsupported", FK::unsupported_container);
  const std::span<const std::uint8_t> bytes(data, length);
  DecodedFontSource decoded;
  const bool sfnt = (bytes[0] == 0 && bytes[1] == 1 && bytes[2] == 0 && bytes[3] == 0) ||
                    starts_with(bytes, "OTTO") || starts_with(bytes, "true");
  if (sfnt) {
    auto checked = check_sfnt_container(bytes, budget);
    if (!checked) return std::unexpected(checked.error());
    decoded.sfnt_bytes.assign(bytes.begin(), bytes.end());
    decoded.container = "sfnt";
    decoded.profile = "sfnt-pass-through-v1";
  } else if (starts_with(bytes, "wOF2")) {
    auto checked = check_woff2_container(bytes, budget);
    if (!checked) return std::unexpected(checked.error());
    auto sfnt_bytes = decode_woff2(bytes);
    if (!sfnt_bytes) return std::unexpected(sfnt_bytes.error());
    auto again = check_sfnt_container(*sfnt_bytes, budget);
    if (!again) return std::unexpected(again.error());
    if (sfnt_bytes->size() < 4 || std::memcmp(sfnt_bytes->data(), "OTTO", 4) != 0) {
      return fail("CFF decoder returned another SFNT flavor", FK::malformed_container);
    }
    decoded.sfnt_bytes = std::move(*sfnt_bytes);
    decoded.container = "woff2";
    decoded.profile = woff2_profile();
  } else {
    return fail("Font container/profile is unsupported", FK::unsupported_container);
  }
  decoded.source_sha256 = sha256_hex(bytes);
  decoded.sfnt_sha256 = sha256_hex(decoded.sfnt_bytes);
  return decoded;
}

}  // namespace text::cad_text_realization
