#include "cad/kicad_tobble/kicad-tobble-core/embedded_resource/embedded_payload.hpp"

#include <zstd.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

#include "base/base64.hpp"
#include "base/murmur3.hpp"
#include "base/sha256.hpp"

namespace kicad {
namespace embedded_resource {
namespace {

constexpr std::uint32_t kKicadChecksumSeed = 0xABBA2345u;
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

KicadSourceError limit_error(const EmbeddedFileEntry& entry, std::string_view detail) {
  KicadSourceError error = payload_error(entry, detail);
  error.kind = source_kind::kLimit;
  return error;
}

// Output is set aside in steps of at least this size.
constexpr std::uint64_t kOutputStep = 1 << 16;
// A frame's declared size is trusted for the first reservation only up to this many times its
// compressed size: a tiny frame may declare any size, and real embedded files expand far less.
constexpr std::uint64_t kTrustedExpansion = 64;

// The content size the first frame declares, when it declares one.
std::optional<std::uint64_t> declared_size(std::span<const std::uint8_t> input) {
  const unsigned long long size = ZSTD_getFrameContentSize(input.data(), input.size());
  if (size == ZSTD_CONTENTSIZE_UNKNOWN || size == ZSTD_CONTENTSIZE_ERROR) return std::nullopt;
  return size;
}

// The first output reservation: the declared size when the input could plausibly expand to it,
// else no more than the input could plausibly expand to; never beyond the cap.
std::uint64_t first_reservation(std::uint64_t input_size, std::optional<std::uint64_t> declared,
                                std::uint64_t cap) {
  if (!declared) return std::min(kOutputStep, cap);
  const std::uint64_t plausible = std::max(
      kOutputStep, input_size > kMax / kTrustedExpansion ? kMax : input_size * kTrustedExpansion);
  return std::min({*declared, plausible, cap});
}

// The next output size once the buffer is full: doubled, but landing on the declared size on the
// way so that a frame that tells the truth fills its buffer exactly.
std::uint64_t grown_size(std::uint64_t current, std::optional<std::uint64_t> declared,
                         std::uint64_t cap) {
  std::uint64_t next = std::max(kOutputStep, current > kMax / 2 ? kMax : current * 2);
  if (declared && *declared > current) next = std::min(next, *declared);
  return std::min(next, cap);
}

struct DctxDeleter {
  void operator()(ZSTD_DCtx* context) const { ZSTD_freeDCtx(context); }
};

}  // namespace

KicadSourceError payload_error(const EmbeddedFileEntry& entry, std::string_view detail) {
  return make_source_error("Embedded resource " + entry.name + ": " + std::string(detail),
                           std::nullopt, source_stage::kStructure, source_kind::kInvalidValue,
                           entry.name);
}

KicadSourceError decompress_error(const EmbeddedFileEntry& entry, std::string_view reason) {
  return payload_error(entry, "could not decompress payload: " + std::string(reason));
}

std::string mmh3_128_hex(std::span<const std::uint8_t> bytes, bool widened) {
  const base::Murmur3Hash128 hash = widened
                                        ? base::murmur3_x64_128_widened(bytes, kKicadChecksumSeed)
                                        : base::murmur3_x64_128(bytes, kKicadChecksumSeed);
  return hash.upper_hex();
}

std::expected<std::vector<std::uint8_t>, std::string> zstd_decompress_bounded(
    std::span<const std::uint8_t> input, std::uint64_t max_output, bool& exceeded) {
  exceeded = false;
  std::unique_ptr<ZSTD_DCtx, DctxDeleter> context(ZSTD_createDCtx());
  if (!context) return std::unexpected(std::string("zstd payload is invalid: out of memory"));
  const std::uint64_t cap = max_output == kMax ? kMax : max_output + 1;
  // The output grows with the data that actually comes out; a frame whose declared size is
  // plausible for its compressed size gets its whole buffer at once and is decoded in one pass.
  const std::optional<std::uint64_t> declared = declared_size(input);
  std::vector<std::uint8_t> out(
      static_cast<std::size_t>(first_reservation(input.size(), declared, cap)));
  ZSTD_inBuffer in{input.data(), input.size(), 0};
  std::size_t produced = 0;
  for (;;) {
    // Output never reaches the cap here: reaching it means more than max_output came out, which
    // has already ended the loop.
    if (produced == out.size()) {
      out.resize(static_cast<std::size_t>(grown_size(out.size(), declared, cap)));
    }
    ZSTD_outBuffer chunk{out.data() + produced, out.size() - produced, 0};
    const std::size_t result = ZSTD_decompressStream(context.get(), &chunk, &in);
    if (ZSTD_isError(result)) return std::unexpected(std::string(ZSTD_getErrorName(result)));
    produced += chunk.pos;
    if (produced > max_output) {
      exceeded = true;
      return std::vector<std::uint8_t>{};
    }
    const bool input_done = in.pos == in.size;
    // 0 means the frame is complete and flushed; with no input left there is no further frame.
    // Asking for more would only return the header size a next frame would need.
    if (result == 0 && input_done) break;
    // The frame wants input that is not there while room for output is left over.
    if (input_done && chunk.pos < chunk.size) {
      return std::unexpected(std::string("truncated zstd frame"));
    }
  }
  out.resize(produced);
  return out;
}

std::expected<std::optional<std::vector<std::uint8_t>>, KicadSourceError> decode_embedded_payload(
    std::string_view source, const EmbeddedFileEntry& entry, const EmbeddedPayloadLimits& limits) {
  auto encoded = read_embedded_entry_data(source, entry, limits.max_encoded_bytes);
  if (!encoded) return std::unexpected(std::move(encoded).error());
  if (!*encoded) return std::nullopt;
  const std::string& text = **encoded;
  if (text.empty()) return std::vector<std::uint8_t>{};

  auto size = base::base64_decoded_size(text);
  if (!size) return std::unexpected(payload_error(entry, size.error()));
  if (*size > limits.max_compressed_bytes) {
    return std::unexpected(limit_error(entry, "compressed bytes exceed max_compressed_bytes"));
  }
  auto compressed = base::base64_decode(text);
  if (!compressed) return std::unexpected(payload_error(entry, compressed.error()));

  bool exceeded = false;
  auto decoded = zstd_decompress_bounded(*compressed, limits.max_decoded_bytes, exceeded);
  if (!decoded) {
    if (decoded.error().starts_with("zstd payload is invalid")) {
      return std::unexpected(payload_error(entry, decoded.error()));
    }
    return std::unexpected(decompress_error(entry, decoded.error()));
  }
  if (exceeded) {
    return std::unexpected(limit_error(entry, "decoded bytes exceed max_decoded_bytes"));
  }

  if (!entry.checksum) {
    return std::unexpected(
        payload_error(entry, "nonempty embedded payload is missing its checksum"));
  }
  const std::string& declared = *entry.checksum;
  if (declared.size() == 64) {
    const std::string actual = base::sha256_hex(
        std::string_view(reinterpret_cast<const char*>(decoded->data()), decoded->size()));
    if (!equal_ignoring_ascii_case(declared, actual)) {
      return std::unexpected(payload_error(
          entry, "SHA-256 checksum mismatch (expected " + declared + ", actual " + actual + ")"));
    }
  } else {
    const std::string actual = mmh3_128_hex(*decoded, false);
    if (!equal_ignoring_ascii_case(declared, actual) &&
        !equal_ignoring_ascii_case(declared, mmh3_128_hex(*decoded, true))) {
      return std::unexpected(payload_error(
          entry, "MMH3-128 checksum mismatch (expected " + declared + ", actual " + actual + ")"));
    }
  }
  return std::move(*decoded);
}

}  // namespace embedded_resource

std::expected<std::optional<std::vector<std::uint8_t>>, KicadSourceError>
decode_embedded_file_entry(std::string_view source, std::span<const EmbeddedFileFormRef> forms,
                           const EmbeddedFileEntry& entry, const EmbeddedPayloadLimits& limits) {
  if (auto member = check_embedded_entry_membership(forms, entry); !member) {
    return std::unexpected(std::move(member).error());
  }
  return embedded_resource::decode_embedded_payload(source, entry, limits);
}

std::expected<std::optional<std::string>, KicadSourceError> encoded_embedded_file_entry(
    std::string_view source, std::span<const EmbeddedFileFormRef> forms,
    const EmbeddedFileEntry& entry, const EmbeddedPayloadLimits& limits) {
  if (auto member = check_embedded_entry_membership(forms, entry); !member) {
    return std::unexpected(std::move(member).error());
  }
  return embedded_resource::read_embedded_entry_data(source, entry, limits.max_encoded_bytes);
}

}  // namespace kicad
