#include "cad/kicad_tobble/kicad-tobble-core/source_issue.hpp"

#include <utility>

namespace kicad {

std::string_view issue_kind_name(KicadSourceIssueKind kind) {
  switch (kind) {
    case KicadSourceIssueKind::Contract:
      return "Contract";
    case KicadSourceIssueKind::ResourceLimit:
      return "ResourceLimit";
    case KicadSourceIssueKind::Path:
      return "Path";
    case KicadSourceIssueKind::Slot:
      return "Slot";
    case KicadSourceIssueKind::MissingSource:
      return "MissingSource";
    case KicadSourceIssueKind::SourceKind:
      // The enumerator's own name says what kind is meant; the printed name is the short one.
      return "Kind";
    case KicadSourceIssueKind::Utf8:
      return "Utf8";
    case KicadSourceIssueKind::Project:
      return "Project";
    case KicadSourceIssueKind::Schematic:
      return "Schematic";
    case KicadSourceIssueKind::HierarchyCycle:
      return "HierarchyCycle";
  }
  return "Contract";
}

KicadSourceIssue KicadSourceIssue::make(KicadSourceIssueKind kind,
                                        std::optional<std::string_view> context,
                                        std::string_view message) {
  KicadSourceIssue issue;
  issue.kind = kind;
  if (context) issue.context = std::string(*context);
  issue.message = std::string(message);
  return issue;
}

KicadSourceIssue KicadSourceIssue::with_owned_message(KicadSourceIssueKind kind,
                                                      std::optional<std::string> context,
                                                      std::string message) {
  return KicadSourceIssue{std::move(message), std::move(context), kind};
}

KicadSourceIssue issue_from_source_error(const KicadSourceError& error,
                                         std::optional<std::string> context) {
  const auto kind = error.kind == source_kind::kLimit ? KicadSourceIssueKind::ResourceLimit
                                                      : KicadSourceIssueKind::Schematic;
  return KicadSourceIssue{error.to_string(), std::move(context), kind};
}

}  // namespace kicad
