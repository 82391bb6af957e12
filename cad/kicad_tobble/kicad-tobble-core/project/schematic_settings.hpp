#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/project/project_document.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/schematic_bundle_limits.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/source_issue.hpp"

namespace kicad {

struct BusAlias {
  std::string name;
  std::vector<std::string> members;
  friend bool operator==(const BusAlias&, const BusAlias&) = default;
};

struct SchematicProjectSettings {
  std::vector<BusAlias> bus_aliases;
  std::uint32_t subpart_first_id = 65;
  std::uint32_t subpart_id_separator = 0;
};

// The project file of a source bundle: its path (the context of every issue) and its bytes.
struct ProjectSource {
  std::string path;
  std::string bytes;
};

std::expected<SchematicProjectSettings, KicadSourceIssue> read_project_schematic_settings(
    const std::optional<ProjectSource>& source, const SchematicBundleLimits& limits);

namespace project {

// Bus aliases of "schematic.bus_aliases"; a name defined twice keeps its last definition.
ProjectResult<std::vector<BusAlias>> read_schematic_bus_aliases(const ProjectDocument& document);

}  // namespace project

}  // namespace kicad
