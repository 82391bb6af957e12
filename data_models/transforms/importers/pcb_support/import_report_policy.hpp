#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/result.hpp"

// The fixed translation of importer diagnostic codes into the public codes, feature families and
// messages of the import report, which never carries the importer's own texts.
namespace pcb::import_report {

struct DiagnosticPolicy {
  std::string code;
  std::string feature_family;
  std::string message;
  friend bool operator==(const DiagnosticPolicy&, const DiagnosticPolicy&) = default;
};

// Importer code to its policy.
using PolicyMap = std::unordered_map<std::string, DiagnosticPolicy>;

// The message of every failure to read a policy asset; the reader's own detail is dropped.
inline constexpr std::string_view kInvalidPolicyAsset = "invalid PCB import report policy asset";

// The policy asset carried by the program: one JSON object from importer code to policy.
std::string_view policy_asset_text();

// Reads an asset text strictly: an object whose members are policies, each an object with exactly
// "code", "feature_family" and "message" (strings, any order) or an array of those three strings;
// only white space after it. Any failure gives kInvalidPolicyAsset.
base::Result<PolicyMap> parse_policy_asset(std::string_view text);

// The policy of an importer code (exact, case-sensitive match), no entry, or the asset's load
// failure. The first call in the process reads the carried asset; the result, failure included,
// is kept for the rest of the process.
std::expected<std::optional<DiagnosticPolicy>, std::string> policy_for_code(std::string_view code);

// The policy of a code the asset does not list: public code "import.unmapped-" and the SHA-256 of
// the code's bytes in lower-case hexadecimal, feature family "import.unspecified".
DiagnosticPolicy fallback_policy(std::string_view code);

}  // namespace pcb::import_report
