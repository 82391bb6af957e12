#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/embedded_resource/embedded_payload.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/document.hpp"

namespace kicad {

// The owner of an embedded file form as the board document lists it.
EmbeddedOwner embedded_owner_of(const PcbFileEntry& entry);

// Refuses an entry that is not one of the document's embedded file forms.
std::expected<void, KicadSourceError> check_embedded_entry_membership(
    const TypedPcbDocument& document, const EmbeddedFileEntry& entry);

// The decoded payload, or the encoded data, of an entry of this document, read from the
// document's own source text.
std::expected<std::optional<std::vector<std::uint8_t>>, KicadSourceError>
decode_embedded_file_entry(const TypedPcbDocument& document, const EmbeddedFileEntry& entry,
                           const EmbeddedPayloadLimits& limits);
std::expected<std::optional<std::string>, KicadSourceError> encoded_embedded_file_entry(
    const TypedPcbDocument& document, const EmbeddedFileEntry& entry,
    const EmbeddedPayloadLimits& limits);

}  // namespace kicad
