#include "data_models/transforms/importers/pcb_support/import_diagnostics.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

#include "base/json_parse.hpp"
#include "base/json_text.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/unicode_space.hpp"

namespace pcb {

namespace {

constexpr std::array<std::string_view, 3> kSeverityTexts = {"info", "warning", "error"};
constexpr std::array<std::string_view, 2> kDispositionTexts = {"recovered", "fatal"};
constexpr std::array<std::string_view, 3> kOutcomeTexts = {"retained", "omitted", "approximated"};

constexpr std::array<std::string_view, 10> kMemberNames = {
    "code",    "severity",    "disposition",      "outcome", "source_kind",
    "message", "source_uuid", "authored_locator", "owner",   "layer"};
constexpr std::size_t kRequiredMembers = 6;

std::string backticked_list(std::span<const std::string_view> names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", ";
    out += "`";
    out += names[i];
    out += "`";
  }
  return out;
}

template <class E, std::size_t N>
base::Result<E> parse_enum(std::string_view text, const std::array<std::string_view, N>& texts) {
  for (std::size_t i = 0; i < N; ++i) {
    if (texts[i] == text) return static_cast<E>(i);
  }
  return base::fail("unknown variant `" + std::string(text) + "`, expected one of " +
                    backticked_list(texts));
}

base::Status check_text(std::string_view text, std::size_t max_bytes) {
  // A blank text of any length is reported as empty, before its length is looked at.
  if (kicad::trim_unicode_whitespace(text).empty()) {
    return base::fail("diagnostic field cannot be empty");
  }
  if (text.size() > max_bytes) return base::fail("diagnostic field exceeds length limit");
  return base::ok();
}

base::Status check_optional_text(const std::optional<std::string>& text, std::size_t max_bytes) {
  if (!text) return base::ok();
  return check_text(*text, max_bytes);
}

bool is_code_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

std::string_view optional_text(const std::optional<std::string>& text) {
  return text ? std::string_view(*text) : std::string_view();
}

// Every member as text, in declaration order: the sort key.
std::array<std::string_view, 10> sort_key(const PcbImportDiagnostic& d) {
  return {d.code,
          to_text(d.severity),
          to_text(d.disposition),
          to_text(d.outcome),
          d.source_kind,
          d.message,
          optional_text(d.source_uuid),
          optional_text(d.authored_locator),
          optional_text(d.owner),
          optional_text(d.layer)};
}

base::Status write_member(const ImportDiagnosticSink& sink, bool first, std::string_view name,
                          std::string_view value) {
  std::string piece;
  if (!first) piece += ',';
  base::append_json_string(piece, name);
  piece += ':';
  TARN_TRY_STATUS(sink(piece));
  piece.clear();
  base::append_json_string(piece, value);
  return sink(piece);
}

base::Result<std::string> read_text(const base::JsonValue& value, std::string_view name) {
  if (!value.is_string()) {
    return base::fail(std::string(name) + ": invalid type: expected a string");
  }
  return value.as_string();
}

template <class E, std::size_t N>
base::Result<E> read_enum(const base::JsonValue& value, std::string_view name,
                          const std::array<std::string_view, N>& texts) {
  std::string_view text;
  if (value.is_string()) {
    text = value.as_string();
  } else if (const base::JsonObject* members = value.if_object();
             members != nullptr && members->size() == 1 && members->front().second.is_null()) {
    text = members->front().first;
  } else {
    return base::fail(std::string(name) + ": invalid type: expected a string");
  }
  auto parsed = parse_enum<E>(text, texts);
  if (!parsed) return base::fail(std::string(name) + ": " + parsed.error());
  return *parsed;
}

// Fills member `index` of `out` from `value`; null for an optional member means absent.
base::Status read_member(PcbImportDiagnostic& out, std::size_t index,
                         const base::JsonValue& value) {
  const std::string_view name = kMemberNames[index];
  auto text_into = [&](std::string& slot) -> base::Status {
    auto text = read_text(value, name);
    if (!text) return base::fail(std::move(text).error());
    slot = std::move(*text);
    return base::ok();
  };
  auto optional_into = [&](std::optional<std::string>& slot) -> base::Status {
    if (value.is_null()) {
      slot.reset();
      return base::ok();
    }
    auto text = read_text(value, name);
    if (!text) return base::fail(std::move(text).error());
    slot = std::move(*text);
    return base::ok();
  };
  switch (index) {
    case 0:
      return text_into(out.code);
    case 1: {
      auto v = read_enum<PcbImportSeverity>(value, name, kSeverityTexts);
      if (!v) return base::fail(std::move(v).error());
      out.severity = *v;
      return base::ok();
    }
    case 2: {
      auto v = read_enum<PcbImportDisposition>(value, name, kDispositionTexts);
      if (!v) return base::fail(std::move(v).error());
      out.disposition = *v;
      return base::ok();
    }
    case 3: {
      auto v = read_enum<PcbImportOutcome>(value, name, kOutcomeTexts);
      if (!v) return base::fail(std::move(v).error());
      out.outcome = *v;
      return base::ok();
    }
    case 4:
      return text_into(out.source_kind);
    case 5:
      return text_into(out.message);
    case 6:
      return optional_into(out.source_uuid);
    case 7:
      return optional_into(out.authored_locator);
    case 8:
      return optional_into(out.owner);
    default:
      return optional_into(out.layer);
  }
}

}  // namespace

std::string_view to_text(PcbImportSeverity value) {
  return kSeverityTexts[static_cast<std::size_t>(value)];
}
std::string_view to_text(PcbImportDisposition value) {
  return kDispositionTexts[static_cast<std::size_t>(value)];
}
std::string_view to_text(PcbImportOutcome value) {
  return kOutcomeTexts[static_cast<std::size_t>(value)];
}

base::Result<PcbImportSeverity> parse_import_severity(std::string_view text) {
  return parse_enum<PcbImportSeverity>(text, kSeverityTexts);
}
base::Result<PcbImportDisposition> parse_import_disposition(std::string_view text) {
  return parse_enum<PcbImportDisposition>(text, kDispositionTexts);
}
base::Result<PcbImportOutcome> parse_import_outcome(std::string_view text) {
  return parse_enum<PcbImportOutcome>(text, kOutcomeTexts);
}

base::Status PcbImportDiagnostic::validate() const {
  TARN_TRY_STATUS(check_text(code, 128));
  if (!std::all_of(code.begin(), code.end(), is_code_character) || code[0] < 'A' || code[0] > 'Z') {
    return base::fail("diagnostic code must use uppercase ASCII letters, digits, and underscores");
  }
  TARN_TRY_STATUS(check_text(source_kind, 128));
  TARN_TRY_STATUS(check_text(message, 2048));
  if (source_uuid.has_value() == authored_locator.has_value()) {
    return base::fail("diagnostic requires exactly one source_uuid or authored_locator");
  }
  TARN_TRY_STATUS(check_optional_text(source_uuid, 4096));
  TARN_TRY_STATUS(check_optional_text(authored_locator, 4096));
  TARN_TRY_STATUS(check_optional_text(owner, 256));
  return check_optional_text(layer, 256);
}

base::Status PcbImportDiagnostic::serialize(const ImportDiagnosticSink& sink) const {
  TARN_TRY_STATUS(sink("{"));
  TARN_TRY_STATUS(write_member(sink, true, "code", code));
  TARN_TRY_STATUS(write_member(sink, false, "severity", to_text(severity)));
  TARN_TRY_STATUS(write_member(sink, false, "disposition", to_text(disposition)));
  TARN_TRY_STATUS(write_member(sink, false, "outcome", to_text(outcome)));
  TARN_TRY_STATUS(write_member(sink, false, "source_kind", source_kind));
  TARN_TRY_STATUS(write_member(sink, false, "message", message));
  const std::pair<std::string_view, const std::optional<std::string>*> optionals[] = {
      {"source_uuid", &source_uuid},
      {"authored_locator", &authored_locator},
      {"owner", &owner},
      {"layer", &layer}};
  for (const auto& [name, value] : optionals) {
    if (*value) TARN_TRY_STATUS(write_member(sink, false, name, **value));
  }
  return sink("}");
}

std::string PcbImportDiagnostic::to_json() const {
  std::string out;
  out.reserve(128);
  // Appending to a string cannot fail, so neither can this write.
  (void)serialize([&out](std::string_view piece) -> base::Status {
    out += piece;
    return base::ok();
  });
  return out;
}

base::Result<PcbImportDiagnostic> deserialize_import_diagnostic(const base::JsonValue& value) {
  PcbImportDiagnostic out;
  if (const base::JsonArray* elements = value.if_array()) {
    if (elements->size() != kMemberNames.size()) {
      return base::fail("invalid length " + std::to_string(elements->size()) +
                        ", expected struct PcbImportDiagnostic with 10 elements");
    }
    for (std::size_t i = 0; i < kMemberNames.size(); ++i) {
      TARN_TRY_STATUS(read_member(out, i, (*elements)[i]));
    }
    return out;
  }
  const base::JsonObject* members = value.if_object();
  if (members == nullptr) return base::fail("invalid type: expected struct PcbImportDiagnostic");
  std::array<bool, kMemberNames.size()> seen{};
  for (const auto& [name, member] : *members) {
    const auto found = std::find(kMemberNames.begin(), kMemberNames.end(), name);
    if (found == kMemberNames.end()) {
      return base::fail("unknown field `" + name + "`, expected one of " +
                        backticked_list(kMemberNames));
    }
    const auto index = static_cast<std::size_t>(found - kMemberNames.begin());
    if (seen[index]) return base::fail("duplicate field `" + name + "`");
    seen[index] = true;
    TARN_TRY_STATUS(read_member(out, index, member));
  }
  for (std::size_t i = 0; i < kRequiredMembers; ++i) {
    if (!seen[i]) return base::fail("missing field `" + std::string(kMemberNames[i]) + "`");
  }
  return out;
}

base::Result<PcbImportDiagnostic> deserialize_import_diagnostic(std::string_view json_text) {
  auto value = base::parse_json(json_text, {});
  if (!value) return base::fail(std::move(value).error());
  return deserialize_import_diagnostic(*value);
}

bool import_diagnostic_less(const PcbImportDiagnostic& a, const PcbImportDiagnostic& b) {
  // std::string_view compares through char_traits<char>, which orders bytes as unsigned values.
  return sort_key(a) < sort_key(b);
}

base::Result<std::vector<PcbImportDiagnostic>> normalize_import_diagnostics(
    std::vector<PcbImportDiagnostic> diagnostics) {
  if (diagnostics.size() > kMaxImportDiagnostics) {
    return base::fail("PCB import diagnostic count exceeds limit");
  }
  for (const PcbImportDiagnostic& diagnostic : diagnostics) {
    TARN_TRY_STATUS(diagnostic.validate());
  }
  std::stable_sort(diagnostics.begin(), diagnostics.end(), import_diagnostic_less);
  diagnostics.erase(std::unique(diagnostics.begin(), diagnostics.end()), diagnostics.end());
  return diagnostics;
}

}  // namespace pcb
