#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cad/kicad_tobble/kicad-tobble-core/source_error.hpp"

namespace kicad {

// Issue of the bounded KiCad source readers (bundles, project settings, library keys).
enum class KicadSourceIssueKind : std::uint8_t {
  Contract = 0,
  ResourceLimit = 1,
  Path = 2,
  Slot = 3,
  MissingSource = 4,
  SourceKind = 5,
  Utf8 = 6,
  Project = 7,
  Schematic = 8,
  HierarchyCycle = 9,
};

// The name an issue's text form prints for its kind.
std::string_view issue_kind_name(KicadSourceIssueKind kind);

struct KicadSourceIssue {
  std::string message;
  std::optional<std::string> context;
  KicadSourceIssueKind kind = KicadSourceIssueKind::Contract;

  static KicadSourceIssue make(KicadSourceIssueKind kind, std::optional<std::string_view> context,
                               std::string_view message);
  static KicadSourceIssue with_owned_message(KicadSourceIssueKind kind,
                                             std::optional<std::string> context,
                                             std::string message);

  friend bool operator==(const KicadSourceIssue&, const KicadSourceIssue&) = default;
};

// A reader error as an issue: a limit error (kind 9) is a ResourceLimit issue, every other a
// Schematic issue.
KicadSourceIssue issue_from_source_error(const KicadSourceError& error,
                                         std::optional<std::string> context);

}  // namespace kicad
