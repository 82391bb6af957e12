#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/project/project_document.hpp"

namespace kicad {

// One net class of "net_settings.classes", numbers as written (no unit conversion).
struct ProjectNetClass {
  std::string name;
  std::string description;
  std::optional<double> track_width;
  std::optional<double> clearance;
  std::optional<double> diff_pair_gap;
  std::optional<double> diff_pair_width;
  std::optional<double> diff_pair_via_gap;
  std::optional<double> via_diameter;
  std::optional<double> via_drill;
  std::optional<double> microvia_diameter;
  std::optional<double> microvia_drill;
  std::optional<double> bus_width;
  std::optional<double> wire_width;
  std::string pcb_color;
  std::string schematic_color;
  std::optional<std::int64_t> line_style;
  std::optional<std::int64_t> priority;
  std::string tuning_profile;

  friend bool operator==(const ProjectNetClass&, const ProjectNetClass&) = default;
};

struct NetclassAssignment {
  std::string net;
  std::vector<std::string> classes;
  friend bool operator==(const NetclassAssignment&, const NetclassAssignment&) = default;
};

struct NetclassPattern {
  std::string pattern;
  std::string netclass;
  friend bool operator==(const NetclassPattern&, const NetclassPattern&) = default;
};

struct ProjectTextPair {
  std::string name;
  std::string value;
  friend bool operator==(const ProjectTextPair&, const ProjectTextPair&) = default;
};

struct ProjectNetSettings {
  std::vector<ProjectNetClass> classes;
  std::vector<NetclassAssignment> assignments;
  std::vector<NetclassPattern> patterns;
  std::vector<ProjectTextPair> colors;
};

ProjectResult<ProjectNetSettings> read_project_net_settings(const ProjectDocument& document);

ProjectResult<ProjectNetClass> read_project_net_class(const base::JsonValue& object,
                                                      TypedStringBudget& budget);
ProjectResult<NetclassPattern> read_project_netclass_pattern(const base::JsonValue& object,
                                                             TypedStringBudget& budget);
ProjectResult<ProjectTextPair> read_project_text_pair(const base::JsonMember& member,
                                                      TypedStringBudget& budget);

}  // namespace kicad
