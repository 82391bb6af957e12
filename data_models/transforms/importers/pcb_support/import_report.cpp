#include "data_models/transforms/importers/pcb_support/import_report.hpp"

#include <array>
#include <utility>

#include "base/hex.hpp"
#include "base/json_text.hpp"
#include "data_models/data_models/transforms/contracts/import_contract.hpp"
#include "data_models/transforms/importers/pcb_support/import_report_policy.hpp"

namespace pcb {

namespace {

constexpr std::array<std::string_view, 3> kProfileTexts = {"canonical-review", "viz", "viz-review"};

}  // namespace

std::string_view to_text(ImportProfile value) {
  return kProfileTexts[static_cast<std::size_t>(value)];
}

base::Result<ImportProfile> parse_import_profile(std::string_view text) {
  for (std::size_t i = 0; i < kProfileTexts.size(); ++i) {
    if (kProfileTexts[i] == text) return static_cast<ImportProfile>(i);
  }
  return base::fail("unknown variant `" + std::string(text) +
                    "`, expected one of `canonical-review`, `viz`, `viz-review`");
}

std::string import_options_json(const ImportOptions& options) {
  std::string out = "{\"profile\":";
  base::append_json_string(out, to_text(options.profile));
  out += '}';
  return out;
}

base::JsonValue import_options_json_value(const ImportOptions& options) {
  base::JsonValue value = base::JsonValue::object();
  value.append_member("profile", base::JsonValue::string(std::string(to_text(options.profile))));
  return value;
}

base::Result<ImportOptions> read_import_options(const base::JsonValue& value) {
  const base::JsonObject* members = value.if_object();
  if (members == nullptr) return base::fail("invalid type: expected struct ImportOptions");
  const base::JsonValue* profile = nullptr;
  for (const auto& [name, member] : *members) {
    if (name != "profile") {
      return base::fail("unknown field `" + name + "`, expected `profile`");
    }
    if (profile != nullptr) return base::fail("duplicate field `profile`");
    profile = &member;
  }
  if (profile == nullptr) return base::fail("missing field `profile`");
  std::string_view text;
  if (profile->is_string()) {
    text = profile->as_string();
  } else if (const base::JsonObject* tagged = profile->if_object();
             tagged != nullptr && tagged->size() == 1 && tagged->front().second.is_null()) {
    text = tagged->front().first;
  } else {
    return base::fail("profile: invalid type: expected a string");
  }
  auto parsed = parse_import_profile(text);
  if (!parsed) return base::fail("profile: " + parsed.error());
  return ImportOptions{*parsed};
}

}  // namespace pcb

namespace pcb::import_report {

namespace {

namespace contract = transforms::import_contract;

constexpr std::uint64_t kMaxReportCount = 2147483647;

constexpr std::array<std::string_view, 5> kDispositionTexts = {
    "retained", "omitted", "approximated", "repaired", "unsupported"};

ImportReportDisposition disposition_of(PcbImportOutcome outcome) {
  switch (outcome) {
    case PcbImportOutcome::Retained:
      return ImportReportDisposition::Retained;
    case PcbImportOutcome::Omitted:
      return ImportReportDisposition::Omitted;
    case PcbImportOutcome::Approximated:
      break;
  }
  return ImportReportDisposition::Approximated;
}

// 36 characters, hyphens at 8, 13, 18 and 23, hexadecimal digits of either case elsewhere.
bool has_hyphenated_uuid_shape(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool hyphen_place = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen_place ? text[i] != '-' : base::hex_digit_value(text[i]) < 0) return false;
  }
  return true;
}

// Runs one generated field through its check; a refusal names the rule.
base::Result<std::string> generated(base::Result<std::string> checked) {
  if (!checked) return base::fail("generated report field: " + checked.error());
  return checked;
}

base::Result<std::string> check_message(std::string_view text) {
  std::size_t characters = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
  }
  if (characters > 2048) return base::fail("longer than 2048 characters");
  return std::string(text);
}

base::Result<ImportReportSubject> make_subject(bool identity, std::string_view text,
                                               std::string_view source_kind) {
  auto subject_text = generated(contract::check_subject_text(text));
  if (!subject_text) return base::fail(std::move(subject_text).error());
  auto kind = generated(contract::check_source_kind(source_kind));
  if (!kind) return base::fail(std::move(kind).error());
  if (identity) return SourceIdentitySubject{std::move(*subject_text), std::move(*kind)};
  return AuthoredLocatorSubject{std::move(*subject_text), std::move(*kind)};
}

base::Result<ImportReportDiagnostic> make_entry(ImportReportSubject subject,
                                                const DiagnosticPolicy& policy, std::uint64_t count,
                                                PcbImportSeverity severity,
                                                ImportReportDisposition disposition) {
  auto code = generated(contract::check_public_code(policy.code));
  if (!code) return base::fail(std::move(code).error());
  auto family = generated(contract::check_feature_family(policy.feature_family));
  if (!family) return base::fail(std::move(family).error());
  auto message = generated(check_message(policy.message));
  if (!message) return base::fail(std::move(message).error());
  return ImportReportDiagnostic{
      std::move(subject), std::move(*code), std::move(*family), std::move(*message), count,
      severity,           disposition};
}

base::Result<ImportReportDiagnostic> entry_for(const PcbImportDiagnostic& diagnostic,
                                               std::size_t position) {
  TARN_TRY_STATUS(diagnostic.validate());
  auto found = policy_for_code(diagnostic.code);
  if (!found) return base::fail(std::move(found).error());
  const DiagnosticPolicy policy =
      found->has_value() ? std::move(**found) : fallback_policy(diagnostic.code);
  const bool identity =
      diagnostic.source_uuid.has_value() && has_hyphenated_uuid_shape(*diagnostic.source_uuid);
  const std::string subject_text = identity
                                       ? *diagnostic.source_uuid
                                       : "pcb.import.diagnostics[" + std::to_string(position) + "]";
  auto subject = make_subject(identity, subject_text, policy.feature_family);
  if (!subject) return base::fail(std::move(subject).error());
  return make_entry(std::move(*subject), policy, 1, diagnostic.severity,
                    disposition_of(diagnostic.outcome));
}

// An entry that stands for items the report does not list one by one.
base::Result<ImportReportDiagnostic> summary_entry(std::string_view locator,
                                                   const DiagnosticPolicy& policy,
                                                   std::uint64_t count) {
  if (count < 1 || count > kMaxReportCount) {
    return base::fail("diagnostic count exceeds report bound");
  }
  auto subject = make_subject(false, locator, "import.report");
  if (!subject) return base::fail(std::move(subject).error());
  return make_entry(std::move(*subject), policy, count, PcbImportSeverity::Warning,
                    ImportReportDisposition::Unsupported);
}

base::JsonValue text_value(std::string_view text) {
  return base::JsonValue::string(std::string(text));
}

base::JsonValue subject_value(const ImportReportSubject& subject) {
  base::JsonValue value = base::JsonValue::object();
  if (const auto* identity = std::get_if<SourceIdentitySubject>(&subject)) {
    value.append_member("identity", text_value(identity->identity));
    value.append_member("kind", text_value("source-identity"));
    value.append_member("source_kind", text_value(identity->source_kind));
    return value;
  }
  const auto& locator = std::get<AuthoredLocatorSubject>(subject);
  value.append_member("kind", text_value("authored-locator"));
  value.append_member("locator", text_value(locator.locator));
  value.append_member("source_kind", text_value(locator.source_kind));
  return value;
}

}  // namespace

std::string_view to_text(ImportReportDisposition value) {
  return kDispositionTexts[static_cast<std::size_t>(value)];
}

base::Result<ImportReport> build_import_report(const ImportOptions& options,
                                               std::span<const PcbImportDiagnostic> diagnostics,
                                               std::uint64_t limitation_count) {
  ImportReport report{options.profile, {}};
  if (options.profile == ImportProfile::Viz) return report;
  if (limitation_count > kMaxReportCount) {
    return base::fail("limitation count exceeds report bound");
  }
  // One place is kept for the limitations entry when there is one, and one for the entry that
  // stands for the diagnostics beyond the places.
  const std::size_t places =
      limitation_count > 0 ? kMaxImportDiagnostics - 1 : kMaxImportDiagnostics;
  const std::size_t listed = diagnostics.size() <= places ? diagnostics.size() : places - 1;
  report.diagnostics.reserve(listed + 2);
  for (std::size_t i = 0; i < listed; ++i) {
    auto entry = entry_for(diagnostics[i], i);
    if (!entry) return base::fail(std::move(entry).error());
    report.diagnostics.push_back(std::move(*entry));
  }
  if (listed < diagnostics.size()) {
    const DiagnosticPolicy aggregated{
        "import.diagnostics-aggregated", "import.diagnostics",
        "Additional structured importer diagnostics remain in the local manifest and were "
        "aggregated for this review package."};
    auto entry =
        summary_entry("pcb.import.diagnostics-overflow", aggregated, diagnostics.size() - listed);
    if (!entry) return base::fail(std::move(entry).error());
    report.diagnostics.push_back(std::move(*entry));
  }
  if (limitation_count > 0) {
    const DiagnosticPolicy legacy{
        "import.legacy-limitations", "import.legacy-limitations",
        "Unstructured importer limitations remain in the local manifest and were omitted from "
        "this review package."};
    auto entry = summary_entry("pcb.import.limitations", legacy, limitation_count);
    if (!entry) return base::fail(std::move(entry).error());
    report.diagnostics.push_back(std::move(*entry));
  }
  return report;
}

base::Result<base::JsonValue> report_to_json_value(const ImportReport& report) {
  const bool viz = report.profile == ImportProfile::Viz;
  base::JsonValue value = base::JsonValue::object();
  value.append_member("diagnostic_mode", text_value(viz ? "none" : "full"));
  if (!viz) {
    base::JsonValue entries = base::JsonValue::array();
    for (const ImportReportDiagnostic& d : report.diagnostics) {
      base::JsonValue entry = base::JsonValue::object();
      entry.append_member("code", text_value(d.code));
      entry.append_member("count", base::JsonValue::unsigned_integer(d.count));
      entry.append_member("disposition", text_value(to_text(d.disposition)));
      entry.append_member("feature_family", text_value(d.feature_family));
      entry.append_member("message", text_value(d.message));
      entry.append_member("severity", text_value(to_text(d.severity)));
      entry.append_member("subject", subject_value(d.subject));
      entries.push_back(std::move(entry));
    }
    value.append_member("diagnostics", std::move(entries));
  }
  value.append_member("profile", text_value(to_text(report.profile)));
  value.append_member("type", text_value("transform.import_report"));
  value.append_member("version", text_value("1"));
  return value;
}

}  // namespace pcb::import_report
