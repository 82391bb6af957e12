#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_value.hpp"
#include "base/result.hpp"

namespace kicad {

enum class SourceKind : std::uint8_t {
  project = 0,
  schematic = 1,
  symbol_library = 2,
  symbol_table = 3,
  worksheet = 4,
  other = 5,
};

std::string_view source_kind_name(SourceKind kind);
std::optional<SourceKind> source_kind_from_name(std::string_view name);
// Whether a normalized path fits the file-name rule of `kind` (ASCII case-insensitive suffix).
bool source_path_fits_kind(std::string_view normalized_path, SourceKind kind);

struct SourceBundleSource {
  SourceKind kind = SourceKind::other;
  std::string path;
  std::uint32_t slot = 0;
  std::string source_bytes;
  friend bool operator==(const SourceBundleSource&, const SourceBundleSource&) = default;
};

inline constexpr std::string_view kSourceBundleManifestSchema =
    "kicad_tobble.source_bundle_manifest.a0";
inline constexpr std::string_view kSourceBundleManifestType = "kicad_tobble.source_bundle_manifest";
inline constexpr std::string_view kSourceBundleManifestVersion = "a0";

struct SourceBundleManifestA0 {
  std::optional<std::string> project_path;
  std::string root_schematic_path;
  std::string schema;
  std::vector<SourceBundleSource> sources;
  std::string type;
  std::string version;
  friend bool operator==(const SourceBundleManifestA0&, const SourceBundleManifestA0&) = default;
};

// The failure of a literal contract check, shown as "<code> at <path>: <message>".
struct ContractViolation {
  std::string path;
  std::string code;
  std::string message;
  std::string to_string() const { return code + " at " + path + ": " + message; }
  friend bool operator==(const ContractViolation&, const ContractViolation&) = default;
};

std::optional<ContractViolation> validate_source_bundle_manifest(
    const SourceBundleManifestA0& manifest);

// "0", or digits without a leading zero whose value fits 64 bits unsigned.
std::optional<std::uint64_t> parse_canonical_u64(std::string_view text);

// Strict reading of the manifest's JSON form: exact member names, no unknown or repeated
// members, required members present, values of the right JSON type.
base::Result<SourceBundleManifestA0> read_source_bundle_manifest(const base::JsonValue& value);
base::Result<SourceKind> read_source_kind(const base::JsonValue& value);

}  // namespace kicad
