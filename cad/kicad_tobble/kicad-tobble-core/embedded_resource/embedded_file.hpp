#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/sexpr/projection.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/source_error.hpp"

namespace kicad {

// Who owns an embedded file: the board (tag 0) or a footprint (tag 1) with its index.
struct EmbeddedOwner {
  std::uint8_t tag = 0;
  std::uint64_t footprint_index = 0;
  friend bool operator==(const EmbeddedOwner&, const EmbeddedOwner&) = default;
};

inline constexpr std::uint8_t kEmbeddedOwnerBoard = 0;
inline constexpr std::uint8_t kEmbeddedOwnerFootprint = 1;

// Metadata of one (file ...) form; the data stays in the source until it is asked for.
struct EmbeddedFileEntry {
  EmbeddedOwner owner;
  std::string name;
  std::string type;
  std::optional<std::string> checksum;
  std::uint64_t encoded_bytes = 0;
  sexpr::ByteSpan span;
  // 0: no (data ...) child; 1: data of 0 bytes; 2: data of more than 0 bytes.
  std::uint8_t data_state = 0;
  friend bool operator==(const EmbeddedFileEntry&, const EmbeddedFileEntry&) = default;
};

struct EmbeddedFileForm {
  std::string name;
  std::string type;
  std::string data;
  std::optional<std::string> checksum;
  std::uint64_t encoded_bytes = 0;
  bool has_data = false;
};

// One embedded file form of a board document with its owner, as the board reader lists them.
struct EmbeddedFileFormRef {
  EmbeddedOwner owner;
  sexpr::ProjectedForm form;
};

namespace embedded_resource {

// Scans the text of one (file ...) form; with `collect` the data chunks are concatenated under
// `max_encoded_bytes`.
std::expected<EmbeddedFileForm, KicadSourceError> scan_embedded_file_form(
    std::string_view form_text, bool collect, std::uint64_t max_encoded_bytes);

std::expected<EmbeddedFileEntry, KicadSourceError> read_embedded_file_entry(
    std::string_view source, const sexpr::ProjectedForm& form, EmbeddedOwner owner);

// The entry's encoded data re-read from `source`, which must still agree with the entry; no
// value when the form has no (data ...) child.
std::expected<std::optional<std::string>, KicadSourceError> read_embedded_entry_data(
    std::string_view source, const EmbeddedFileEntry& entry, std::uint64_t max_encoded_bytes);

}  // namespace embedded_resource

// Refuses an entry that is not one of `forms` (same owner tag, same footprint index for
// footprint files, same span).
std::expected<void, KicadSourceError> check_embedded_entry_membership(
    std::span<const EmbeddedFileFormRef> forms, const EmbeddedFileEntry& entry);

}  // namespace kicad
