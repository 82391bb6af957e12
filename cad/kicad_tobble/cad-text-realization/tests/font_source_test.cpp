#include <gtest/gtest.h>

#include <brotli/encode.h>

#include <cstring>

#include "cad/kicad_tobble/cad-text-realization/lib/font_source.hpp"
#include "cad/kicad_tobble/cad-text-realization/tests/font_files.hpp"
#include "cad/kicad_tobble/cad-text-realization/text_shaping/shaping.hpp"

namespace text {
namespace {

using cad_text_realization::decode_font_source;
using FK = FontSourceErrorKind;

void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  for (int b = 0; b < 4; ++b) out[at + b] = static_cast<std::uint8_t>(v >> (24 - 8 * b));
}
std::uint32_t get32(const std::vector<std::uint8_t>& in, std::size_t at) {
  return (std::uint32_t{in[at]} << 24) | (std::uint32_t{in[at + 1]} << 16) |
         (std::uint32_t{in[at + 2]} << 8) | in[at + 3];
}

// A WOFF2 container of an sfnt font, every table with the null transform; the CFF table is named
// by its known-tag index 13, every other table by an explicit tag. Built here from a Debian font.
std::vector<std::uint8_t> make_woff2(const std::vector<std::uint8_t>& sfnt) {
  const std::size_t tables = (sfnt[4] << 8) | sfnt[5];
  std::vector<std::uint8_t> directory;
  std::string stream;
  std::uint32_t total_sfnt = 12 + 16 * static_cast<std::uint32_t>(tables);
  for (std::size_t i = 0; i < tables; ++i) {
    const std::size_t record = 12 + 16 * i;
    const std::uint32_t offset = get32(sfnt, record + 8), length = get32(sfnt, record + 12);
    if (std::memcmp(&sfnt[record], "CFF ", 4) == 0) {
      directory.push_back(13);
    } else {
      directory.push_back(63);
      directory.insert(directory.end(), sfnt.begin() + record, sfnt.begin() + record + 4);
    }
    std::vector<std::uint8_t> base128;
    std::uint32_t v = length;
    do {
      base128.insert(base128.begin(), static_cast<std::uint8_t>(v & 0x7F));
      v >>= 7;
    } while (v != 0);
    for (std::size_t k = 0; k + 1 < base128.size(); ++k) base128[k] |= 0x80;
    directory.insert(directory.end(), base128.begin(), base128.end());
    stream.append(reinterpret_cast<const char*>(sfnt.data()) + offset, length);
    total_sfnt += (length + 3) & ~3u;
  }
  std::vector<std::uint8_t> compressed(BrotliEncoderMaxCompressedSize(stream.size()));
  std::size_t compressed_size = compressed.size();
  EXPECT_TRUE(BrotliEncoderCompress(
      BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_FONT, stream.size(),
      reinterpret_cast<const std::uint8_t*>(stream.data()), &compressed_size, compressed.data()));
  compressed.resize(compressed_size);
  std::vector<std::uint8_t> out(48, 0);
  std::memcpy(out.data(), "wOF2", 4);
  std::memcpy(out.data() + 4, sfnt.data(), 4);
  out[12] = static_cast<std::uint8_t>(tables >> 8);
  out[13] = static_cast<std::uint8_t>(tables);
  put32(out, 16, total_sfnt);
  put32(out, 20, static_cast<std::uint32_t>(compressed.size()));
  out.insert(out.end(), directory.begin(), directory.end());
  out.insert(out.end(), compressed.begin(), compressed.end());
  while (out.size() % 4 != 0) out.push_back(0);
  put32(out, 8, static_cast<std::uint32_t>(out.size()));
  return out;
}

std::expected<DecodedFontSource, FontSourceError> decode(
    const std::vector<std::uint8_t>& bytes,
    const FontSourceBudget& budget = kDocumentationFontBudget) {
  return decode_font_source(bytes.data(), bytes.size(), budget);
}

TEST(FontSource, SfntFontsPassThroughWithTheirDigests) {
  for (const char* path : {testing::kDejaVuSans, testing::kCantarell}) {
    const auto font = testing::read_font(path);
    auto decoded = decode(font);
    ASSERT_TRUE(decoded) << path;
    EXPECT_EQ(decoded->container, "sfnt");
    EXPECT_EQ(decoded->profile, "sfnt-pass-through-v1");
    EXPECT_EQ(decoded->sfnt_bytes, font);
    EXPECT_EQ(decoded->source_sha256, testing::digest_of(font));
    EXPECT_EQ(decoded->sfnt_sha256, decoded->source_sha256);
  }
}

TEST(FontSource, Woff2CffFontsDecodeToTheSameTables) {
  const auto otf = testing::read_font(testing::kCantarell);
  const auto woff2 = make_woff2(otf);
  auto decoded = decode(woff2);
  ASSERT_TRUE(decoded) << decoded.error().message;
  EXPECT_EQ(decoded->container, "woff2");
  EXPECT_TRUE(decoded->profile.starts_with("freetype-2."));
  EXPECT_TRUE(decoded->profile.ends_with("+single-face-cff-null-v1"));
  EXPECT_EQ(decoded->source_sha256, testing::digest_of(woff2));
  EXPECT_EQ(decoded->sfnt_sha256, testing::digest_of(decoded->sfnt_bytes));
  ASSERT_GE(decoded->sfnt_bytes.size(), 12u);
  EXPECT_EQ(std::memcmp(decoded->sfnt_bytes.data(), "OTTO", 4), 0);

  // The WOFF2 font itself shapes through the FreeType-backed face.
  ShapingRequest request;
  request.text = "O";
  request.font_id = "doc-font";
  request.font_sha256 = testing::digest_of(woff2);
  request.x_scale = request.y_scale = 1000;
  const ShapingLimits limits{1 << 24, 1 << 20, 1 << 24, 64, 64, 1 << 20};
  auto face = text_shaping::load_shaping_face(woff2, request, limits);
  ASSERT_TRUE(face);
  auto run = text_shaping::shape_with_face(*face, request, limits);
  ASSERT_TRUE(run);
  ASSERT_EQ(run->glyphs.size(), 1u);
  EXPECT_NE(run->glyphs[0].glyph_id, 0u);
}

TEST(FontSource, ContainersAndBudgetsAreCheckedBeforeDecoding) {
  const auto font = testing::read_font(testing::kDejaVuSans);
  struct Case {
    std::vector<std::uint8_t> bytes;
    FontSourceBudget budget;
    FontSourceError error;
  };
  std::vector<std::uint8_t> woff1 = font;
  std::memcpy(woff1.data(), "wOFF", 4);
  std::vector<std::uint8_t> collection = font;
  std::memcpy(collection.data(), "ttcf", 4);
  // DejaVu's last table ends exactly at the end of the file.
  const std::vector<std::uint8_t> short_last(font.begin(), font.end() - 1);
  std::vector<std::uint8_t> many_tables = font;
  many_tables[4] = 1;
  many_tables[5] = 1;  // 257 tables
  const auto cases = std::vector<Case>{
      {font, {0, 1, 1}, {"Font container budget is empty", FK::over_budget}},
      {font,
       {font.size() - 1, 1 << 24, 256},
       {"Font source exceeds its byte budget", FK::over_budget}},
      {{0, 1, 0},
       kDocumentationFontBudget,
       {"Font container/profile is unsupported", FK::unsupported_container}},
      {woff1,
       kDocumentationFontBudget,
       {"Font container/profile is unsupported", FK::unsupported_container}},
      {collection,
       kDocumentationFontBudget,
       {"Font container/profile is unsupported", FK::unsupported_container}},
      {short_last,
       kDocumentationFontBudget,
       {"SFNT table is outside the captured bytes", FK::malformed_container}},
      {many_tables,
       kDocumentationFontBudget,
       {"Font table count exceeds its budget", FK::over_budget}},
      {font,
       {1 << 24, font.size() - 1, 256},
       {"SFNT bytes are outside their budget", FK::over_budget}},
      {{0, 1, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0},
       kDocumentationFontBudget,
       {"SFNT directory is truncated", FK::malformed_container}},
  };
  for (const Case& c : cases) {
    auto decoded = decode(c.bytes, c.budget);
    ASSERT_FALSE(decoded) << c.error.message;
    EXPECT_EQ(decoded.error(), c.error);
  }
  EXPECT_TRUE(decode(font, {font.size(), font.size(), 20}));
}

TEST(FontSource, Woff2DirectoriesOutsideTheProfileAreRefused) {
  const auto woff2 = make_woff2(testing::read_font(testing::kCantarell));
  struct Case {
    void (*edit)(std::vector<std::uint8_t>&);
    FontSourceError error;
  };
  // The first directory entry starts at byte 48.
  const Case cases[] = {
      {[](std::vector<std::uint8_t>& w) { w.push_back(0); },
       {"WOFF2 container length is invalid", FK::malformed_container}},
      {[](std::vector<std::uint8_t>& w) { std::memcpy(w.data() + 4, "\0\1\0\0", 4); },
       {"WOFF2 normalization requires one CFF face", FK::unsupported_container}},
      {[](std::vector<std::uint8_t>& w) { w[48] = 0x0A; },
       {"WOFF2 transformed or quadratic tables are unsupported", FK::unsupported_container}},
      {[](std::vector<std::uint8_t>& w) { w[48] = 0x40 | 13; },
       {"WOFF2 transformed or quadratic tables are unsupported", FK::unsupported_container}},
      {[](std::vector<std::uint8_t>& w) { w[49] = 0x80; },
       {"WOFF2 Base128 has leading zero continuation", FK::malformed_container}},
      {[](std::vector<std::uint8_t>& w) { std::memcpy(w.data() + 49, "\x90\x80\x80\x80\x00", 5); },
       {"WOFF2 Base128 integer overflows", FK::malformed_container}},
      {[](std::vector<std::uint8_t>& w) { std::memcpy(w.data() + 49, "\x81\x80\x80\x80\x80", 5); },
       {"WOFF2 Base128 integer is too long", FK::malformed_container}},
      {[](std::vector<std::uint8_t>& w) { std::memcpy(w.data() + 49, "\x8F\xFF\xFF\xFF\x7F", 5); },
       {"WOFF2 reconstructed tables exceed their budget", FK::over_budget}},
      {[](std::vector<std::uint8_t>& w) { w[48] = 14; },  // the CFF table renamed VORG
       {"WOFF2 face has no CFF table", FK::unsupported_container}},
      {[](std::vector<std::uint8_t>& w) { put32(w, 20, 0x7FFFFFFF); },
       {"WOFF2 compressed payload is truncated", FK::malformed_container}},
      {[](std::vector<std::uint8_t>& w) { put32(w, 16, 0x7FFFFFFF); },
       {"WOFF2 declared SFNT size exceeds its budget", FK::over_budget}},
      {[](std::vector<std::uint8_t>& w) { w[12] = 1; },
       {"Font table count exceeds its budget", FK::over_budget}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> w = woff2;
    c.edit(w);
    auto decoded = decode(w);
    ASSERT_FALSE(decoded) << c.error.message;
    EXPECT_EQ(decoded.error(), c.error) << c.error.message;
  }
}

}  // namespace
}  // namespace text
