#include "data_models/transforms/importers/kicad/pcb/import_error.hpp"

#include <utility>

namespace kicad_import {

KicadImportError KicadImportError::source_read(std::string text) {
  return KicadImportError(Kind::SourceRead, std::move(text));
}

KicadImportError KicadImportError::unsupported_mapping(std::string text) {
  return KicadImportError(Kind::UnsupportedMapping, std::move(text));
}

KicadImportError KicadImportError::invalid_input(std::string text) {
  return KicadImportError(Kind::InvalidInput, std::move(text));
}

KicadImportError KicadImportError::report_construction(std::string text) {
  return KicadImportError(Kind::ReportConstruction, std::move(text));
}

KicadImportError KicadImportError::authoring(BoardAuthoringError error) {
  return KicadImportError(Kind::Authoring, error.to_string());
}

KicadImportError KicadImportError::located(std::string context, KicadImportError cause) {
  return KicadImportError(Kind::Located, std::move(context),
                          std::make_shared<const KicadImportError>(std::move(cause)));
}

KicadImportError KicadImportError::from_source_error(kicad::KicadSourceError error) {
  return source_read(error.to_string());
}

KicadImportError KicadImportError::net_assigned_non_copper_graphic() {
  return unsupported_mapping("net-assigned non-copper graphic");
}

std::string KicadImportError::to_string() const {
  switch (kind_) {
    case Kind::SourceRead:
      return "KiCad source read failed: " + text_;
    case Kind::UnsupportedMapping:
      return "unsupported native KiCad mapping: " + text_;
    case Kind::InvalidInput:
      return "invalid native KiCad input: " + text_;
    case Kind::ReportConstruction:
      return "PCB import report construction failed: " + text_;
    case Kind::Authoring:
      return text_;
    case Kind::Located:
      break;
  }
  return text_ + ": " + cause_->to_string();
}

std::string debug_quoted(std::string_view text) { return kicad::quote_snippet(text); }

std::string debug_optional(const std::optional<std::string>& text) {
  return text ? "Some(" + debug_quoted(*text) + ")" : "None";
}

std::optional<std::string> KicadImportError::unsupported_mapping_reason() const {
  const KicadImportError* innermost = this;
  while (innermost->kind_ == Kind::Located) innermost = innermost->cause_.get();
  if (innermost->kind_ != Kind::UnsupportedMapping) return std::nullopt;
  return innermost->text_;
}

}  // namespace kicad_import
