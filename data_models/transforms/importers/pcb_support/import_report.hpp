#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "data_models/transforms/importers/pcb_support/import_diagnostics.hpp"

namespace pcb {

// What the import is for; every native import asks for the first.
enum class ImportProfile : std::uint8_t { CanonicalReview, Viz, VizReview };

std::string_view to_text(ImportProfile value);
// Any other text fails with "unknown variant `TEXT`, expected one of `canonical-review`, `viz`,
// `viz-review`".
base::Result<ImportProfile> parse_import_profile(std::string_view text);

// The options of one import, stored in the import companion and compared on admission.
struct ImportOptions {
  ImportProfile profile = ImportProfile::CanonicalReview;
  friend bool operator==(const ImportOptions&, const ImportOptions&) = default;
};

// {"profile":"..."}.
std::string import_options_json(const ImportOptions& options);
base::JsonValue import_options_json_value(const ImportOptions& options);
// Reads the object with its one member; the profile may also be an object with one member named
// by its text and a null value. Errors name "struct ImportOptions".
base::Result<ImportOptions> read_import_options(const base::JsonValue& value);

}  // namespace pcb

namespace pcb::import_report {

// What the report says became of an item; entries made from diagnostics take the value named like
// the diagnostic's outcome.
enum class ImportReportDisposition : std::uint8_t {
  Retained,
  Omitted,
  Approximated,
  Repaired,
  Unsupported
};

std::string_view to_text(ImportReportDisposition value);

// The subject of an entry: the source item's identity ...
struct SourceIdentitySubject {
  std::string identity;
  std::string source_kind;
  friend bool operator==(const SourceIdentitySubject&, const SourceIdentitySubject&) = default;
};
// ... or a generated locator.
struct AuthoredLocatorSubject {
  std::string locator;
  std::string source_kind;
  friend bool operator==(const AuthoredLocatorSubject&, const AuthoredLocatorSubject&) = default;
};
using ImportReportSubject = std::variant<SourceIdentitySubject, AuthoredLocatorSubject>;

struct ImportReportDiagnostic {
  ImportReportSubject subject;
  std::string code;
  std::string feature_family;
  std::string message;
  std::uint64_t count = 1;
  PcbImportSeverity severity = PcbImportSeverity::Info;
  ImportReportDisposition disposition = ImportReportDisposition::Retained;
  friend bool operator==(const ImportReportDiagnostic&, const ImportReportDiagnostic&) = default;
};

// The reviewable summary of one import's diagnostics. The "viz" profile has no entries at all.
struct ImportReport {
  ImportProfile profile = ImportProfile::CanonicalReview;
  std::vector<ImportReportDiagnostic> diagnostics;
  friend bool operator==(const ImportReport&, const ImportReport&) = default;
};

// Builds the report from a normal list of diagnostics (order kept), each translated through the
// report policy. `limitation_count` counts unstructured limitation texts (native imports pass 0).
base::Result<ImportReport> build_import_report(const ImportOptions& options,
                                               std::span<const PcbImportDiagnostic> diagnostics,
                                               std::uint64_t limitation_count = 0);

// The report as a JSON document value ("type" "transform.import_report", "version" "1").
base::Result<base::JsonValue> report_to_json_value(const ImportReport& report);

}  // namespace pcb::import_report
