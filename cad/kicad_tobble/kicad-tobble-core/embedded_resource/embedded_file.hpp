#pragma once

#include <algorithm>
#include <cstdint>
#include <expected>
#include <iterator>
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

// Whether a form with this owner and span is the entry's: the same owner tag, the same
// footprint index for footprint files (a board file's index is not compared), the same span.
bool embedded_form_is_entry(const EmbeddedOwner& owner, const sexpr::ByteSpan& span,
                            const EmbeddedFileEntry& entry);

// The error for an entry that is none of a board's embedded file forms.
KicadSourceError foreign_embedded_entry_error(const EmbeddedFileEntry& entry);

// Whether the entry is one of `forms`, a list in source order (span starts ascending) like the
// board reader's; found by binary search on the span start. `span_of` and `owner_of` read an
// element's span and owner.
template <class Forms, class SpanOf, class OwnerOf>
bool embedded_entry_listed(const Forms& forms, const EmbeddedFileEntry& entry, SpanOf span_of,
                           OwnerOf owner_of) {
  auto at = std::partition_point(std::begin(forms), std::end(forms), [&](const auto& form) {
    return span_of(form).start < entry.span.start;
  });
  for (; at != std::end(forms) && span_of(*at).start == entry.span.start; ++at) {
    if (embedded_form_is_entry(owner_of(*at), span_of(*at), entry)) return true;
  }
  return false;
}

// Refuses an entry that is not one of `forms`, given in source order as the board reader
// lists them.
std::expected<void, KicadSourceError> check_embedded_entry_membership(
    std::span<const EmbeddedFileFormRef> forms, const EmbeddedFileEntry& entry);

}  // namespace kicad
