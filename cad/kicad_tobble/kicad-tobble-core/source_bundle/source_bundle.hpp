#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/sha256.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/source_bundle/manifest.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/source_issue.hpp"

namespace kicad {

// The defaults are those of the documentation's project capture.
struct SourceBundleLimits {
  std::uint64_t max_sources = 4'096;
  std::uint64_t max_source_bytes = 67'108'864;
  std::uint64_t max_total_bytes = 536'870'912;
  std::uint64_t max_path_bytes = 32'768;
};

struct SourceBundleEntry {
  std::string path;
  std::string bytes;
  SourceKind kind = SourceKind::other;
};

// The checked sources of a captured project, keyed by normalized path in byte order.
struct SourceBundle {
  std::string root_schematic_path;
  std::optional<std::string> project_path;
  std::map<std::string, SourceBundleEntry, std::less<>> sources;
  std::uint64_t total_bytes = 0;
  std::uint64_t max_path_bytes = 0;
};

// Matches a manifest against its captured byte slots (both consumed) and checks every rule of a
// bundle; the first violated rule is returned as an issue.
std::expected<SourceBundle, KicadSourceIssue> validate_source_bundle_inventory(
    SourceBundleManifestA0 manifest, std::vector<std::string> slots,
    const SourceBundleLimits& limits);

std::expected<std::string_view, KicadSourceIssue> source_bundle_entry_text(
    const SourceBundleEntry& entry);

// The entry under the normalized `path`; no value when there is none.
std::expected<const SourceBundleEntry*, KicadSourceIssue> find_bundle_source(
    const SourceBundle& bundle, std::string_view path);

// The schematic a sheet names, resolved against the referencing schematic's directory.
std::expected<const SourceBundleEntry*, KicadSourceIssue> resolve_sheet_source(
    const SourceBundle& bundle, std::string_view referencing_path, std::string_view sheet_file,
    std::uint64_t max_path_bytes);

base::Sha256Digest fingerprint_source_set_sha256(const SourceBundle& bundle);

}  // namespace kicad
