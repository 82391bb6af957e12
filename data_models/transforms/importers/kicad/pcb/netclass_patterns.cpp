#include <set>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/unicode_space.hpp"
#include "data_models/transforms/importers/kicad/pcb/project.hpp"

namespace kicad_import::project {

namespace {

bool nonempty_text(const base::JsonValue* value) {
  return value && value->is_string() && !kicad::trim_unicode_whitespace(value->as_string()).empty();
}

// Printable ASCII without ? [ \ ], and a leading star or plus sign, two stars in a row, or none
// of the other operator bytes.
bool in_literal_star_subset(std::string_view pattern) {
  for (const char ch : pattern) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x20 || byte > 0x7E) return false;
    if (ch == '?' || ch == '[' || ch == '\\' || ch == ']') return false;
  }
  if (pattern.starts_with('*') || pattern.starts_with('+')) return true;
  if (pattern.find("**") != std::string_view::npos) return true;
  return pattern.find_first_of("$()+.?[\\]^{|}") == std::string_view::npos;
}

pcb::PcbImportDiagnostic omitted_pattern(std::size_t position) {
  pcb::PcbImportDiagnostic diagnostic;
  diagnostic.code = "KICAD_NETCLASS_PATTERN_OMITTED";
  diagnostic.severity = pcb::PcbImportSeverity::Warning;
  diagnostic.disposition = pcb::PcbImportDisposition::Recovered;
  diagnostic.outcome = pcb::PcbImportOutcome::Omitted;
  diagnostic.source_kind = "kicad.project.netclass_pattern";
  diagnostic.message =
      "Netclass pattern was omitted because its expression syntax is outside the qualified "
      "literal/star subset.";
  diagnostic.authored_locator = "net_settings.netclass_patterns[" + std::to_string(position) + "]";
  return diagnostic;
}

bool wildcard_match(std::string_view pattern, std::string_view name) {
  std::size_t p = 0;
  std::size_t n = 0;
  bool star = false;
  std::size_t star_p = 0;
  std::size_t star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == name[n]) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = true;
      star_p = p;
      star_n = n;
      ++p;
    } else if (star) {
      n = ++star_n;
      p = star_p + 1;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// Items: a byte followed by "*" (zero or more of that byte) or a single byte; the name matches
// when the items in order use up all of it.
bool repetition_match(std::string_view pattern, std::string_view name) {
  std::vector<bool> reachable(name.size() + 1, false);
  reachable[0] = true;
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char byte = pattern[i];
    const bool repeated = i + 1 < pattern.size() && pattern[i + 1] == '*';
    std::vector<bool> next(name.size() + 1, false);
    for (std::size_t pos = 0; pos <= name.size(); ++pos) {
      if (repeated) {
        if (reachable[pos] || (pos > 0 && next[pos - 1] && name[pos - 1] == byte)) next[pos] = true;
      } else if (pos > 0 && reachable[pos - 1] && name[pos - 1] == byte) {
        next[pos] = true;
      }
    }
    reachable = std::move(next);
    i += repeated ? 2 : 1;
  }
  return reachable[name.size()];
}

}  // namespace

ImportResult<QualifiedNetclassPatterns> import_netclass_patterns(
    std::span<const base::JsonValue> elements) {
  QualifiedNetclassPatterns out;
  std::set<std::pair<std::string, std::string>> seen;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const base::JsonValue& element = elements[i];
    if (!element.is_object()) {
      return std::unexpected(
          KicadImportError::invalid_input("project netclass pattern must be an object"));
    }
    const base::JsonValue* pattern = element.find("pattern");
    if (!nonempty_text(pattern)) {
      return std::unexpected(
          KicadImportError::invalid_input("project netclass pattern must be a nonempty string"));
    }
    const base::JsonValue* netclass = element.find("netclass");
    if (!nonempty_text(netclass)) {
      return std::unexpected(
          KicadImportError::invalid_input("project pattern netclass must be a nonempty string"));
    }
    if (!in_literal_star_subset(pattern->as_string())) {
      out.diagnostics.push_back(omitted_pattern(i));
      continue;
    }
    std::pair<std::string, std::string> pair{pattern->as_string(), netclass->as_string()};
    if (seen.insert(pair).second) out.accepted.push_back(std::move(pair));
  }
  return out;
}

bool netclass_pattern_matches(std::string_view pattern, std::string_view net_name) {
  if (wildcard_match(pattern, net_name)) return true;
  if (!pattern.empty() &&
      (pattern.starts_with('*') || pattern.find("**") != std::string_view::npos)) {
    return false;
  }
  return repetition_match(pattern, net_name);
}

}  // namespace kicad_import::project
