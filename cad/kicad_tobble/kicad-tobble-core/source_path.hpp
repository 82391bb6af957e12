#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "base/sha256.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/source_issue.hpp"

namespace kicad {

// Normalizes a bundle-relative source path: backslashes become slashes, empty and "." segments
// are dropped and ".." resolved; empty, over-long, NUL-holding, absolute, drive and escaping
// paths are refused with a Path issue whose context is the path as passed in.
std::expected<std::string, KicadSourceIssue> normalize_source_path(std::string_view path,
                                                                   std::uint64_t max_path_bytes);

// Feeds the byte string's length as 16 bytes little-endian (the 64-bit length, then eight zero
// bytes), then the bytes.
void fingerprint_source_set_sha256_update(base::Sha256& hasher, std::string_view bytes);

}  // namespace kicad
