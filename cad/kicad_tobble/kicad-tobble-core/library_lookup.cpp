#include "cad/kicad_tobble/kicad-tobble-core/library_lookup.hpp"

#include <limits>

namespace kicad {

std::expected<void, KicadSourceIssue> record_library_lookup_key(LibraryLookupIndex index,
                                                                std::string_view key) {
  const std::uint64_t length = key.size();
  if (length > std::numeric_limits<std::uint64_t>::max() - index.key_bytes) {
    return std::unexpected(KicadSourceIssue::with_owned_message(
        KicadSourceIssueKind::ResourceLimit, index.context, "library lookup key bytes overflow"));
  }
  index.key_bytes += length;
  if (index.key_bytes > index.max_key_bytes) {
    return std::unexpected(
        KicadSourceIssue::with_owned_message(KicadSourceIssueKind::ResourceLimit, index.context,
                                             "library lookup key bytes exceed their limit"));
  }
  if (index.keys.find(key) == index.keys.end()) index.keys.emplace(std::string(key), index.value);
  return {};
}

}  // namespace kicad
