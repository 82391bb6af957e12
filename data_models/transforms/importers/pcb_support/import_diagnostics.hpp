#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_value.hpp"
#include "base/result.hpp"

namespace pcb {

// How serious an import condition is.
enum class PcbImportSeverity : std::uint8_t { Info, Warning, Error };
// Whether the importer carried on past the condition.
enum class PcbImportDisposition : std::uint8_t { Recovered, Fatal };
// What became of the source item: kept, dropped or kept as an approximation.
enum class PcbImportOutcome : std::uint8_t { Retained, Omitted, Approximated };

// The text values are the only external form of the three enumerations.
std::string_view to_text(PcbImportSeverity value);
std::string_view to_text(PcbImportDisposition value);
std::string_view to_text(PcbImportOutcome value);

// Any other text fails with "unknown variant `TEXT`, expected one of `a`, `b`, ...".
base::Result<PcbImportSeverity> parse_import_severity(std::string_view text);
base::Result<PcbImportDisposition> parse_import_disposition(std::string_view text);
base::Result<PcbImportOutcome> parse_import_outcome(std::string_view text);

// Receives the pieces of one written diagnostic in order; an error ends the write there.
using ImportDiagnosticSink = std::function<base::Status(std::string_view)>;

// One place where the import could not carry a source item into the board unchanged.
struct PcbImportDiagnostic {
  std::string code;
  PcbImportSeverity severity = PcbImportSeverity::Info;
  PcbImportDisposition disposition = PcbImportDisposition::Recovered;
  PcbImportOutcome outcome = PcbImportOutcome::Retained;
  std::string source_kind;
  std::string message;
  std::optional<std::string> source_uuid;
  std::optional<std::string> authored_locator;
  std::optional<std::string> owner;
  std::optional<std::string> layer;

  // The first rule the record breaks, in a fixed order; the messages name no member.
  base::Status validate() const;

  // Writes the compact JSON object, piece by piece: members in declaration order, absent optional
  // members left out. Fails only with the sink's own error.
  base::Status serialize(const ImportDiagnosticSink& sink) const;
  // The same object as text.
  std::string to_json() const;

  friend bool operator==(const PcbImportDiagnostic&, const PcbImportDiagnostic&) = default;
};

// Reads one diagnostic strictly from a JSON value: an object (members in any order; the optional
// ones may be null) or an array of exactly ten values in declaration order. Reading does not
// validate.
base::Result<PcbImportDiagnostic> deserialize_import_diagnostic(const base::JsonValue& value);
// The same from JSON text holding one value.
base::Result<PcbImportDiagnostic> deserialize_import_diagnostic(std::string_view json_text);

// The most diagnostics one import may report.
inline constexpr std::size_t kMaxImportDiagnostics = 4096;

// Orders by every member in declaration order, each compared as text by its bytes; absent
// optional members compare as empty text.
bool import_diagnostic_less(const PcbImportDiagnostic& a, const PcbImportDiagnostic& b);

// Brings a list into its normal form: at most kMaxImportDiagnostics entries (counted before
// duplicates go), every entry valid, sorted by import_diagnostic_less, each distinct entry once.
base::Result<std::vector<PcbImportDiagnostic>> normalize_import_diagnostics(
    std::vector<PcbImportDiagnostic> diagnostics);

}  // namespace pcb
