#include "cad/kicad_tobble/kicad-tobble-core/source_bundle/source_bundle.hpp"

#include <array>

#include "base/json_parse.hpp"
#include "base/utf8.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/source_path.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/unicode_space.hpp"

namespace kicad {
namespace {

std::unexpected<KicadSourceIssue> issue(KicadSourceIssueKind kind, std::string message,
                                        std::optional<std::string> context = std::nullopt) {
  return std::unexpected(
      KicadSourceIssue::with_owned_message(kind, std::move(context), std::move(message)));
}

// A named source must be present with the expected kind.
std::expected<void, KicadSourceIssue> check_named_source(const SourceBundle& bundle,
                                                         const std::string& path,
                                                         SourceKind expected) {
  const auto found = bundle.sources.find(path);
  if (found == bundle.sources.end()) {
    return issue(KicadSourceIssueKind::MissingSource,
                 "manifest entry path is absent from the source inventory", path);
  }
  if (found->second.kind != expected) {
    return issue(KicadSourceIssueKind::SourceKind, "manifest entry path has the wrong source kind",
                 path);
  }
  return {};
}

std::expected<void, KicadSourceIssue> check_project_json(const SourceBundleEntry& entry) {
  auto text = source_bundle_entry_text(entry);
  if (!text) return std::unexpected(std::move(text).error());
  const std::string_view trimmed = trim_unicode_whitespace(*text);
  if (trimmed.empty() || trimmed.front() != '{') {
    return issue(KicadSourceIssueKind::Project, "KiCad project JSON root must be an object",
                 entry.path);
  }
  base::JsonParseLimits limits;
  limits.max_depth = 128;  // nesting deeper than 128 arrays and objects is refused
  limits.duplicate_members = base::JsonDuplicateMembers::keep_last;
  auto parsed = base::parse_json_document(*text, limits);
  if (!parsed) {
    const std::string description = base::json_error_to_text(parsed.error());
    if (parsed.error().message == "trailing characters") {
      return issue(KicadSourceIssueKind::Project,
                   "invalid trailing KiCad project JSON: " + description, entry.path);
    }
    return issue(KicadSourceIssueKind::Project, "invalid KiCad project JSON: " + description,
                 entry.path);
  }
  return {};
}

}  // namespace

std::expected<std::string_view, KicadSourceIssue> source_bundle_entry_text(
    const SourceBundleEntry& entry) {
  const std::size_t valid = base::utf8_valid_prefix_length(entry.bytes);
  if (valid != entry.bytes.size()) {
    return issue(KicadSourceIssueKind::Utf8, "source is not UTF-8 at byte " + std::to_string(valid),
                 entry.path);
  }
  return std::string_view(entry.bytes);
}

std::expected<SourceBundle, KicadSourceIssue> validate_source_bundle_inventory(
    SourceBundleManifestA0 manifest, std::vector<std::string> slots,
    const SourceBundleLimits& limits) {
  if (auto violation = validate_source_bundle_manifest(manifest)) {
    return issue(KicadSourceIssueKind::Contract, violation->to_string());
  }
  const std::size_t count = manifest.sources.size();
  if (count == 0 || count > limits.max_sources) {
    return issue(KicadSourceIssueKind::ResourceLimit,
                 "source count is outside the configured bundle limit");
  }
  if (count != slots.size()) {
    return issue(KicadSourceIssueKind::Slot,
                 "the byte-slot count must exactly equal the source descriptor count");
  }
  SourceBundle bundle;
  bundle.max_path_bytes = limits.max_path_bytes;
  auto root = normalize_source_path(manifest.root_schematic_path, limits.max_path_bytes);
  if (!root) return std::unexpected(std::move(root).error());
  bundle.root_schematic_path = std::move(*root);
  if (manifest.project_path) {
    auto project = normalize_source_path(*manifest.project_path, limits.max_path_bytes);
    if (!project) return std::unexpected(std::move(project).error());
    bundle.project_path = std::move(*project);
  }

  std::vector<bool> used(slots.size(), false);
  for (auto& descriptor : manifest.sources) {
    auto path = normalize_source_path(descriptor.path, limits.max_path_bytes);
    if (!path) return std::unexpected(std::move(path).error());
    if (!source_path_fits_kind(*path, descriptor.kind)) {
      return issue(KicadSourceIssueKind::SourceKind,
                   "source kind does not match its KiCad filename", *path);
    }
    if (descriptor.slot >= slots.size() || used[descriptor.slot]) {
      return issue(KicadSourceIssueKind::Slot, "source slots must be unique and in range", *path);
    }
    std::string& bytes = slots[descriptor.slot];
    const std::uint64_t size = bytes.size();
    if (parse_canonical_u64(descriptor.source_bytes) != size) {
      return issue(KicadSourceIssueKind::Contract, "source_bytes does not match its byte slot",
                   *path);
    }
    if (size > limits.max_source_bytes) {
      return issue(KicadSourceIssueKind::ResourceLimit, "source exceeds max_source_bytes", *path);
    }
    used[descriptor.slot] = true;
    if (size > limits.max_total_bytes || bundle.total_bytes > limits.max_total_bytes - size) {
      return issue(KicadSourceIssueKind::ResourceLimit, "source bundle exceeds max_total_bytes");
    }
    bundle.total_bytes += size;
    SourceBundleEntry entry{*path, std::move(bytes), descriptor.kind};
    if (!bundle.sources.emplace(*path, std::move(entry)).second) {
      return issue(KicadSourceIssueKind::Path, "normalized source paths must be unique", *path);
    }
  }

  if (auto root_ok = check_named_source(bundle, bundle.root_schematic_path, SourceKind::schematic);
      !root_ok) {
    return std::unexpected(std::move(root_ok).error());
  }
  if (bundle.project_path) {
    if (auto project_ok = check_named_source(bundle, *bundle.project_path, SourceKind::project);
        !project_ok) {
      return std::unexpected(std::move(project_ok).error());
    }
  }
  for (const auto& [path, entry] : bundle.sources) {
    if (entry.kind != SourceKind::project) continue;
    if (auto json = check_project_json(entry); !json)
      return std::unexpected(std::move(json).error());
  }
  return bundle;
}

std::expected<const SourceBundleEntry*, KicadSourceIssue> find_bundle_source(
    const SourceBundle& bundle, std::string_view path) {
  auto normalized = normalize_source_path(path, bundle.max_path_bytes);
  if (!normalized) return std::unexpected(std::move(normalized).error());
  const auto found = bundle.sources.find(*normalized);
  return found == bundle.sources.end() ? nullptr : &found->second;
}

std::expected<const SourceBundleEntry*, KicadSourceIssue> resolve_sheet_source(
    const SourceBundle& bundle, std::string_view referencing_path, std::string_view sheet_file,
    std::uint64_t max_path_bytes) {
  auto referencing = normalize_source_path(referencing_path, max_path_bytes);
  if (!referencing) return std::unexpected(std::move(referencing).error());
  const std::size_t slash = referencing->rfind('/');
  const std::string candidate = slash == std::string::npos
                                    ? std::string(sheet_file)
                                    : referencing->substr(0, slash) + "/" + std::string(sheet_file);
  auto normalized = normalize_source_path(candidate, max_path_bytes);
  if (!normalized) return std::unexpected(std::move(normalized).error());
  const auto found = bundle.sources.find(*normalized);
  if (found == bundle.sources.end()) {
    return issue(KicadSourceIssueKind::MissingSource,
                 "referenced schematic is absent from the source bundle", *normalized);
  }
  if (found->second.kind != SourceKind::schematic) {
    return issue(KicadSourceIssueKind::SourceKind,
                 "referenced sheet source is not classified as schematic", *normalized);
  }
  return &found->second;
}

base::Sha256Digest fingerprint_source_set_sha256(const SourceBundle& bundle) {
  base::Sha256 hasher;
  fingerprint_source_set_sha256_update(hasher, bundle.root_schematic_path);
  if (bundle.project_path) {
    hasher.update(std::string_view("\x01", 1));
    fingerprint_source_set_sha256_update(hasher, *bundle.project_path);
  } else {
    hasher.update(std::string_view("\x00", 1));
  }
  std::array<char, 8> count{};
  const std::uint64_t entries = bundle.sources.size();
  for (std::size_t i = 0; i < 8; ++i) count[i] = static_cast<char>(entries >> (8 * i));
  fingerprint_source_set_sha256_update(hasher, std::string_view(count.data(), count.size()));
  for (const auto& [path, entry] : bundle.sources) {
    fingerprint_source_set_sha256_update(hasher, entry.path);
    fingerprint_source_set_sha256_update(hasher, source_kind_name(entry.kind));
    fingerprint_source_set_sha256_update(hasher, entry.bytes);
  }
  return hasher.finish();
}

}  // namespace kicad
