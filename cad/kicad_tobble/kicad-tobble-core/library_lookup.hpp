#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "cad/kicad_tobble/kicad-tobble-core/source_issue.hpp"

namespace kicad {

// The library lookup index of one schematic read, with its running key-byte total.
struct LibraryLookupIndex {
  std::uint64_t& key_bytes;
  const std::optional<std::string>& context;
  std::uint64_t max_key_bytes;
  std::map<std::string, std::uint64_t, std::less<>>& keys;
  std::uint64_t value;
};

// Charges the key's bytes, then records it with the index's value unless it is already there.
std::expected<void, KicadSourceIssue> record_library_lookup_key(LibraryLookupIndex index,
                                                                std::string_view key);

}  // namespace kicad
