#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json_value.hpp"
#include "data_models/model_ops/pcb/authoring/context.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_error.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_json.hpp"
#include "data_models/transforms/importers/pcb_support/import_diagnostics.hpp"

// The net settings of the KiCad project file: net classes with their settings as evidence, the
// explicit net class assignments and the netclass patterns of the literal/star subset.
namespace kicad_import::project {

struct ProjectNetclassOutcome {
  std::vector<std::string> limitations;
  std::vector<pcb::PcbImportDiagnostic> diagnostics;
};

// Maps the project's net settings into net classes and each board net's class selection; called
// once every net of the board exists. Without a project the board is left as it is.
ImportResult<ProjectNetclassOutcome> import_project_netclasses(
    pcb::authoring::PcbBoardBuilder& board, std::optional<std::string_view> project_text);

struct QualifiedNetclassPatterns {
  // (pattern, class name) exactly as written, each pair once, in order of first occurrence.
  std::vector<std::pair<std::string, std::string>> accepted;
  // One per omitted entry, in entry order.
  std::vector<pcb::PcbImportDiagnostic> diagnostics;
};

// Checks the entries of "netclass_patterns": honoured patterns are accepted, the others omitted
// with a diagnostic; a malformed entry fails the check.
ImportResult<QualifiedNetclassPatterns> import_netclass_patterns(
    std::span<const base::JsonValue> elements);

// Whether a net name matches an honoured pattern: as a wildcard, else (for a pattern that neither
// begins with a star nor holds two stars in a row) as a run of repeated bytes.
bool netclass_pattern_matches(std::string_view pattern, std::string_view net_name);

}  // namespace kicad_import::project
