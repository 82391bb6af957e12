#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/embedded_resource/embedded_file.hpp"

namespace kicad {

struct EmbeddedPayloadLimits {
  std::uint64_t max_encoded_bytes = 402'653'184;
  std::uint64_t max_compressed_bytes = 301'989'888;
  std::uint64_t max_decoded_bytes = 268'435'456;
};

namespace embedded_resource {

// The file bytes of an embedded entry: base64 of a zstd stream, checked against the declared
// SHA-256 or MurmurHash3-128 checksum. No value when the form has no (data ...) child.
std::expected<std::optional<std::vector<std::uint8_t>>, KicadSourceError> decode_embedded_payload(
    std::string_view source, const EmbeddedFileEntry& entry, const EmbeddedPayloadLimits& limits);

KicadSourceError payload_error(const EmbeddedFileEntry& entry, std::string_view detail);
KicadSourceError decompress_error(const EmbeddedFileEntry& entry, std::string_view reason);

// MurmurHash3 x64-128 with KiCad's seed as 32 upper-case hex digits (h1 then h2); `widened`
// selects the widened-tail rendering.
std::string mmh3_128_hex(std::span<const std::uint8_t> bytes, bool widened);

// Decompresses a zstd stream, producing at most max_output + 1 bytes.
std::expected<std::vector<std::uint8_t>, std::string> zstd_decompress_bounded(
    std::span<const std::uint8_t> input, std::uint64_t max_output, bool& exceeded);

}  // namespace embedded_resource

// The decoded payload or the encoded text of an entry that must belong to `forms`.
std::expected<std::optional<std::vector<std::uint8_t>>, KicadSourceError>
decode_embedded_file_entry(std::string_view source, std::span<const EmbeddedFileFormRef> forms,
                           const EmbeddedFileEntry& entry, const EmbeddedPayloadLimits& limits);
std::expected<std::optional<std::string>, KicadSourceError> encoded_embedded_file_entry(
    std::string_view source, std::span<const EmbeddedFileFormRef> forms,
    const EmbeddedFileEntry& entry, const EmbeddedPayloadLimits& limits);

}  // namespace kicad
