// Embedded files round trip through the zstd frames a producer may write: sizes around the
// decoder's internal block size, real 3D models, frames with and without a declared content size
// and frames written by the streaming compressor.
#include <gtest/gtest.h>
#include <zstd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "base/base64.hpp"
#include "base/sha256.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/embedded_resource/embedded_document.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/embedded_resource/embedded_payload.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/read_pcb.hpp"

namespace {

// The largest single request to operator new on this thread while the probe is armed.
thread_local bool g_probe_armed = false;
thread_local std::size_t g_largest_request = 0;

}  // namespace

void* operator new(std::size_t size) {
  if (g_probe_armed) g_largest_request = std::max(g_largest_request, size);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// The replaced operator new allocates with malloc, so free is the matching release; the compiler
// cannot see that pairing through the replacement.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace kicad {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

enum class FrameKind { declared_size, no_declared_size, streamed };

const char* kind_name(FrameKind kind) {
  switch (kind) {
    case FrameKind::declared_size:
      return "declared size";
    case FrameKind::no_declared_size:
      return "no declared size";
    case FrameKind::streamed:
      break;
  }
  return "streamed";
}

// One frame of `bytes`. The streamed frame is written in pieces of 10,000 bytes with a flush
// after each, carries no content size and ends with zstd's own checksum.
std::string compress(std::string_view bytes, FrameKind kind) {
  ZSTD_CCtx* context = ZSTD_createCCtx();
  ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, 3);
  std::string out;
  if (kind != FrameKind::streamed) {
    ZSTD_CCtx_setParameter(context, ZSTD_c_contentSizeFlag,
                           kind == FrameKind::declared_size ? 1 : 0);
    out.resize(ZSTD_compressBound(bytes.size()));
    const std::size_t size =
        ZSTD_compress2(context, out.data(), out.size(), bytes.data(), bytes.size());
    EXPECT_FALSE(ZSTD_isError(size)) << ZSTD_getErrorName(size);
    out.resize(size);
  } else {
    ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1);
    std::string buffer(ZSTD_CStreamOutSize(), '\0');
    std::size_t at = 0;
    for (;;) {
      const std::size_t piece = std::min<std::size_t>(10'000, bytes.size() - at);
      const bool last = at + piece == bytes.size();
      ZSTD_inBuffer in{bytes.data() + at, piece, 0};
      std::size_t left = 0;
      do {
        ZSTD_outBuffer chunk{buffer.data(), buffer.size(), 0};
        left = ZSTD_compressStream2(context, &chunk, &in, last ? ZSTD_e_end : ZSTD_e_flush);
        EXPECT_FALSE(ZSTD_isError(left)) << ZSTD_getErrorName(left);
        out.append(buffer.data(), chunk.pos);
      } while (left != 0 && !ZSTD_isError(left));
      at += piece;
      if (last) break;
    }
  }
  ZSTD_freeCCtx(context);
  return out;
}

// The base64 text split over lines of 76 characters, opened and closed by "|", as KiCad writes
// the data of an embedded file.
std::string data_lines(std::string_view frame) {
  const std::string text = base::base64_encode(frame);
  std::string out = "|";
  for (std::size_t at = 0; at < text.size(); at += 76) {
    if (at != 0) out += "\n\t\t\t\t";
    out.append(text, at, 76);
  }
  return out + "|";
}

std::string file_form(std::string_view name, std::string_view frame, std::string_view checksum) {
  return "(file\n\t\t\t(name \"" + std::string(name) + "\")\n\t\t\t(type model)\n\t\t\t(data " +
         data_lines(frame) + ")\n\t\t\t(checksum \"" + std::string(checksum) + "\")\n\t\t)";
}

std::string mmh3_of(std::string_view bytes) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  return embedded_resource::mmh3_128_hex({data, bytes.size()}, false);
}

struct DecodedFile {
  std::string name;
  std::string bytes;
  std::string error;
};

// Every embedded file of the board, board-level and footprint-level, decoded through its
// typed document.
std::vector<DecodedFile> decode_all(const std::string& board, EmbeddedPayloadLimits limits) {
  const PcbSourceFamilies families = family::bit(family::kFootprints) |
                                     family::bit(family::kEmbeddedFiles) |
                                     family::bit(family::kFootprintEmbeddedFiles);
  auto document = read_kicad_pcb(board, PcbReadLimits{}, families);
  EXPECT_TRUE(document) << document.error().to_string();
  std::vector<DecodedFile> out;
  if (!document) return out;
  for (const auto& file : document->embedded_files) {
    auto entry =
        embedded_resource::read_embedded_file_entry(board, file.form, embedded_owner_of(file));
    EXPECT_TRUE(entry) << entry.error().to_string();
    if (!entry) continue;
    DecodedFile decoded{entry->name, {}, {}};
    auto bytes = decode_embedded_file_entry(*document, *entry, limits);
    if (!bytes) {
      decoded.error = bytes.error().message;
    } else if (bytes->has_value()) {
      decoded.bytes.assign((*bytes)->begin(), (*bytes)->end());
    } else {
      decoded.error = "no data";
    }
    out.push_back(std::move(decoded));
  }
  return out;
}

std::string board_with_file(std::string_view frame, std::string_view checksum) {
  return "(kicad_pcb (version 20241229) (generator \"pcbnew\")\n\t(embedded_files\n\t\t" +
         file_form("m", frame, checksum) + "\n\t)\n)\n";
}

// The first result of decoding a one-file board: "ok" with the bytes, or the error message.
std::pair<std::string, std::string> decode_one(std::string_view frame, std::string_view checksum,
                                               EmbeddedPayloadLimits limits) {
  const auto files = decode_all(board_with_file(frame, checksum), limits);
  if (files.size() != 1) return {"files: " + std::to_string(files.size()), {}};
  if (!files[0].error.empty()) return {files[0].error, {}};
  return {"ok", files[0].bytes};
}

// Text shaped like a STEP file (numbered entity lines with varying coordinates), so that blocks
// compress to a few times smaller but not to nothing.
std::string step_like(std::size_t size) {
  std::string out;
  out.reserve(size + 64);
  std::uint32_t state = 0x2545F491u;
  char line[96];
  for (int n = 1; out.size() < size; ++n) {
    state = state * 1664525u + 1013904223u;
    std::snprintf(line, sizeof line, "#%d=CARTESIAN_POINT('',(%u.%u,%u.,-%u.%u));\n", n,
                  state >> 24, (state >> 8) & 0xFFF, (state >> 12) & 0xFF, state & 0x3F,
                  (state >> 20) & 0x1FF);
    out += line;
  }
  out.resize(size);
  return out;
}

// Bytes no compressor can shrink, so the frame holds raw blocks.
std::string noise(std::size_t size) {
  std::string out(size, '\0');
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  for (char& ch : out) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    ch = static_cast<char>(state >> 56);
  }
  return out;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<fs::path> step_models() {
  const fs::path folder = fs::path(TARN_FIXTURES_DIR) / "kicad/olimex-mod-esp32-c5/packages3D";
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& item : fs::directory_iterator(folder, ec)) {
    std::string extension = item.path().extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    if (extension == ".step") out.push_back(item.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

constexpr FrameKind kKinds[] = {FrameKind::declared_size, FrameKind::no_declared_size,
                                FrameKind::streamed};

enum class Content { step_text, noise, zeros };

struct SizeCase {
  std::size_t size;
  Content content;
};

std::string content_of(const SizeCase& c) {
  switch (c.content) {
    case Content::step_text:
      return step_like(c.size);
    case Content::noise:
      return noise(c.size);
    case Content::zeros:
      break;
  }
  return std::string(c.size, '\0');
}

const char* content_name(Content content) {
  switch (content) {
    case Content::step_text:
      return " text, ";
    case Content::noise:
      return " noise, ";
    case Content::zeros:
      break;
  }
  return " zeros, ";
}

TEST(EmbeddedFrames, EveryFrameKindDecodesToItsBytesAndTheDecodedLimitHolds) {
  using enum Content;
  const SizeCase cases[] = {{0, step_text},       {1, step_text},   {131'071, step_text},
                            {131'072, step_text}, {131'072, noise}, {131'073, step_text},
                            {262'144, step_text}, {262'144, noise}, {262'144, zeros},
                            {4'000'000, zeros}};
  for (const auto& c : cases) {
    const std::string payload = content_of(c);
    const std::string checksum = base::sha256_hex(payload);
    for (const FrameKind kind : kKinds) {
      SCOPED_TRACE(std::to_string(c.size) + content_name(c.content) + kind_name(kind));
      const std::string frame = compress(payload, kind);
      const auto exact = decode_one(frame, checksum, {kMax, kMax, c.size});
      EXPECT_EQ(exact.first, "ok");
      EXPECT_TRUE(exact.second == payload);
      if (c.size == 0) continue;
      EXPECT_EQ(decode_one(frame, checksum, {kMax, kMax, c.size - 1}).first,
                "Embedded resource m: decoded bytes exceed max_decoded_bytes");
    }
  }
}

TEST(EmbeddedFrames, TruncatedAndCorruptedFramesAreRefused) {
  const std::string payload = step_like(262'144);
  const std::string checksum = base::sha256_hex(payload);
  const std::string refused = "Embedded resource m: could not decompress payload: ";
  for (const FrameKind kind : kKinds) {
    SCOPED_TRACE(kind_name(kind));
    const std::string frame = compress(payload, kind);
    for (const std::size_t keep : {std::size_t{6}, frame.size() / 2, frame.size() - 1}) {
      const std::string message = decode_one(frame.substr(0, keep), checksum, {}).first;
      EXPECT_TRUE(message.starts_with(refused)) << keep << ": " << message;
    }
    std::string bad_magic = frame;
    bad_magic[0] ^= 0x01;
    const std::string magic_message = decode_one(bad_magic, checksum, {}).first;
    EXPECT_TRUE(magic_message.starts_with(refused)) << magic_message;
    std::string extra = frame + std::string(3, '\x07');
    const std::string trailing = decode_one(extra, checksum, {}).first;
    EXPECT_TRUE(trailing.starts_with(refused)) << trailing;
  }
  // zstd's own checksum at the end of the streamed frame no longer matches.
  std::string streamed = compress(payload, FrameKind::streamed);
  streamed.back() ^= 0x40;
  const std::string message = decode_one(streamed, checksum, {}).first;
  EXPECT_TRUE(message.starts_with(refused)) << message;
  // A frame whose declared content size is one byte more than its blocks hold.
  std::string declared = compress(payload, FrameKind::declared_size);
  // The frame header (RFC 8878): magic, descriptor, window byte unless single-segment, then the
  // content size in its low byte first.
  const auto descriptor = static_cast<unsigned char>(declared[4]);
  const bool single_segment = (descriptor >> 5) & 1;
  ASSERT_EQ(descriptor & 3, 0) << "no dictionary id";
  ASSERT_NE(descriptor >> 6, 0) << "content size present";
  const std::size_t fcs_at = single_segment ? 5 : 6;
  declared[fcs_at] = static_cast<char>(static_cast<unsigned char>(declared[fcs_at]) + 1);
  ASSERT_EQ(ZSTD_getFrameContentSize(declared.data(), declared.size()), payload.size() + 1);
  const std::string longer = decode_one(declared, checksum, {}).first;
  EXPECT_TRUE(longer.starts_with(refused)) << longer;
}

// A frame of 18 bytes that declares 1 TiB of content: the decoder must not set aside its whole
// output limit before any data has come out.
TEST(EmbeddedFrames, AFrameDeclaringAHugeSizeReservesOnlyWhatItsDataCanFill) {
  const unsigned char bytes[] = {0x28, 0xB5, 0x2F, 0xFD,  // magic
                                 0xC0,                    // 8-byte content size, window byte
                                 0x00,                    // window of 1 KiB
                                 0x00, 0x00, 0x00, 0x00,
                                 0x00, 0x01, 0x00, 0x00,  // content size 2^40
                                 0x0B, 0x00, 0x00,        // last block, RLE, 1 byte
                                 'x'};
  const std::string frame(reinterpret_cast<const char*>(bytes), sizeof bytes);
  ASSERT_EQ(ZSTD_getFrameContentSize(frame.data(), frame.size()), 1ull << 40);
  g_largest_request = 0;
  g_probe_armed = true;
  const std::string message = decode_one(frame, "00", {}).first;
  g_probe_armed = false;
  EXPECT_TRUE(message.starts_with("Embedded resource m: could not decompress payload: "))
      << message;
  EXPECT_LT(g_largest_request, std::size_t{1} << 20);
}

// A board embedding the real 3D models in its footprints, each written as KiCad does (zstd frame
// with its content size, base64 over several lines, MurmurHash3 checksum).
TEST(EmbeddedFrames, BoardEmbeddingRealStepModelsDecodesEveryFile) {
  const std::vector<fs::path> models = step_models();
  ASSERT_GE(models.size(), 5u);
  std::vector<std::string> originals;
  std::string board = "(kicad_pcb (version 20241229) (generator \"pcbnew\")\n";
  for (const auto& model : models) {
    originals.push_back(read_file(model));
    const std::string& bytes = originals.back();
    const std::string name = model.filename().string();
    board += "\t(footprint \"Package:" + name + "\" (layer \"F.Cu\") (at 10 20)\n\t\t(model \"" +
             "kicad-embed://" + name + "\")\n\t\t(embedded_files\n\t\t" +
             file_form(name, compress(bytes, FrameKind::declared_size), mmh3_of(bytes)) +
             "\n\t\t)\n\t)\n";
  }
  board += ")\n";
  const auto files = decode_all(board, {});
  ASSERT_EQ(files.size(), models.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i].name);
    EXPECT_EQ(files[i].name, models[i].filename().string());
    EXPECT_EQ(files[i].error, "");
    EXPECT_EQ(files[i].bytes.size(), originals[i].size());
    EXPECT_TRUE(files[i].bytes == originals[i]);
  }
}

TEST(EmbeddedFrames, RealStepModelsDecodeFromEveryFrameKind) {
  for (const auto& model : step_models()) {
    const std::string bytes = read_file(model);
    for (const FrameKind kind : kKinds) {
      SCOPED_TRACE(model.filename().string() + ", " + kind_name(kind));
      const auto decoded = decode_one(compress(bytes, kind), mmh3_of(bytes), {});
      EXPECT_EQ(decoded.first, "ok");
      EXPECT_TRUE(decoded.second == bytes);
    }
  }
}

}  // namespace
}  // namespace kicad
