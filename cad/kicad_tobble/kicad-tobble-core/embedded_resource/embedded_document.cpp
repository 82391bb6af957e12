#include "cad/kicad_tobble/kicad-tobble-core/embedded_resource/embedded_document.hpp"

namespace kicad {

EmbeddedOwner embedded_owner_of(const PcbFileEntry& entry) {
  if (!entry.footprint_index) return {kEmbeddedOwnerBoard, 0};
  return {kEmbeddedOwnerFootprint, *entry.footprint_index};
}

std::expected<void, KicadSourceError> check_embedded_entry_membership(
    const TypedPcbDocument& document, const EmbeddedFileEntry& entry) {
  // The reader lists the embedded files in source order, so the list is its own index.
  const bool listed = embedded_entry_listed(
      document.embedded_files, entry,
      [](const PcbFileEntry& file) -> const auto& { return file.form.span; },
      [](const PcbFileEntry& file) { return embedded_owner_of(file); });
  if (!listed) return std::unexpected(foreign_embedded_entry_error(entry));
  return {};
}

std::expected<std::optional<std::vector<std::uint8_t>>, KicadSourceError>
decode_embedded_file_entry(const TypedPcbDocument& document, const EmbeddedFileEntry& entry,
                           const EmbeddedPayloadLimits& limits) {
  if (auto member = check_embedded_entry_membership(document, entry); !member) {
    return std::unexpected(std::move(member).error());
  }
  return embedded_resource::decode_embedded_payload(document.source, entry, limits);
}

std::expected<std::optional<std::string>, KicadSourceError> encoded_embedded_file_entry(
    const TypedPcbDocument& document, const EmbeddedFileEntry& entry,
    const EmbeddedPayloadLimits& limits) {
  if (auto member = check_embedded_entry_membership(document, entry); !member) {
    return std::unexpected(std::move(member).error());
  }
  return embedded_resource::read_embedded_entry_data(document.source, entry,
                                                     limits.max_encoded_bytes);
}

}  // namespace kicad
