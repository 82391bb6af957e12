#include "data_models/transforms/importers/kicad/pcb/stage_checks.hpp"

#include <string>

#include "cad/kicad_tobble/kicad-tobble-core/unicode_space.hpp"

namespace kicad_import::pad_import {

namespace {

bool equals_ascii_case_insensitive(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

ImportStatus require_qualified_retention_policy(const RetentionPolicy& policy) {
  if (policy.primary == 1 && policy.secondary != 0 && policy.tertiary != 0) return {};
  return std::unexpected(KicadImportError::unsupported_mapping(
      "board mapping requires the currently qualified canonical retention policy"));
}

ImportResult<bool> classify_model_path(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  const std::string_view extension = dot == std::string_view::npos ? path : path.substr(dot + 1);
  if (equals_ascii_case_insensitive(extension, "wrl") ||
      equals_ascii_case_insensitive(extension, "wrz")) {
    return true;
  }
  if (equals_ascii_case_insensitive(extension, "stp") ||
      equals_ascii_case_insensitive(extension, "step")) {
    return false;
  }
  return std::unexpected(KicadImportError::unsupported_mapping(
      "external model path " + kicad::quote_snippet(path) + " has an unsupported format"));
}

}  // namespace kicad_import::pad_import

namespace kicad_import::pads {

std::string_view footprint_name_from_link(std::string_view link) {
  const std::string_view trimmed = kicad::trim_unicode_whitespace(link);
  const std::size_t colon = trimmed.find(':');
  if (colon == std::string_view::npos) return trimmed;
  const std::string_view name = kicad::trim_unicode_whitespace(trimmed.substr(colon + 1));
  return name.empty() ? trimmed : name;
}

}  // namespace kicad_import::pads
