#include "data_models/transforms/importers/pcb_support/import_report_policy.hpp"

#include <array>
#include <utility>

#include "base/json_parse.hpp"
#include "base/sha256.hpp"

namespace pcb::import_report {

namespace {

// One policy in object or positional form; nothing when it is neither.
std::optional<DiagnosticPolicy> read_policy(const base::JsonValue& value) {
  std::array<const std::string*, 3> texts{};
  if (const base::JsonArray* elements = value.if_array()) {
    if (elements->size() != texts.size()) return std::nullopt;
    for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = (*elements)[i].if_string();
  } else if (const base::JsonObject* members = value.if_object()) {
    constexpr std::array<std::string_view, 3> kNames = {"code", "feature_family", "message"};
    if (members->size() != kNames.size()) return std::nullopt;
    for (const auto& [name, member] : *members) {
      for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (name == kNames[i]) texts[i] = member.if_string();
      }
    }
  } else {
    return std::nullopt;
  }
  for (const std::string* text : texts) {
    if (text == nullptr) return std::nullopt;
  }
  return DiagnosticPolicy{*texts[0], *texts[1], *texts[2]};
}

const base::Result<PolicyMap>& loaded_policy() {
  // Initialised once, thread-safely; a failed load stays failed for the process.
  static const base::Result<PolicyMap> policy = parse_policy_asset(policy_asset_text());
  return policy;
}

}  // namespace

base::Result<PolicyMap> parse_policy_asset(std::string_view text) {
  base::JsonParseLimits limits;
  limits.max_depth = 128;
  auto value = base::parse_json(text, limits);
  if (!value || !value->is_object()) return base::fail(std::string(kInvalidPolicyAsset));
  PolicyMap map;
  for (const auto& [code, member] : value->as_object()) {
    auto policy = read_policy(member);
    if (!policy) return base::fail(std::string(kInvalidPolicyAsset));
    map.insert_or_assign(code, std::move(*policy));
  }
  return map;
}

std::expected<std::optional<DiagnosticPolicy>, std::string> policy_for_code(std::string_view code) {
  const base::Result<PolicyMap>& policy = loaded_policy();
  if (!policy) return std::unexpected(policy.error());
  const auto found = policy->find(std::string(code));
  if (found == policy->end()) return std::optional<DiagnosticPolicy>();
  return std::optional<DiagnosticPolicy>(found->second);
}

DiagnosticPolicy fallback_policy(std::string_view code) {
  return DiagnosticPolicy{
      "import.unmapped-" + base::sha256_hex(code), "import.unspecified",
      "An importer diagnostic was retained in the local manifest; private details were omitted "
      "from this review package."};
}

}  // namespace pcb::import_report
