#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/project/net_settings.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/project/project_document.hpp"

namespace kicad {

struct ProjectVariant {
  std::string name;
  std::optional<std::string> description;
  friend bool operator==(const ProjectVariant&, const ProjectVariant&) = default;
};

// The eight board design-rule minima, in millimetres as written.
struct ProjectRuleMinima {
  std::optional<double> min_clearance;
  std::optional<double> min_track_width;
  std::optional<double> min_through_hole_diameter;
  std::optional<double> min_via_diameter;
  std::optional<double> min_via_drill;
  std::optional<double> min_via_annular_width;
  std::optional<double> min_annular_width;
  std::optional<double> min_annular_ring;
  friend bool operator==(const ProjectRuleMinima&, const ProjectRuleMinima&) = default;
};

ProjectResult<std::vector<ProjectTextPair>> read_project_text_variables(
    const ProjectDocument& document);
ProjectResult<std::vector<ProjectVariant>> read_project_variants(const ProjectDocument& document);
ProjectResult<ProjectVariant> read_project_variant(const base::JsonValue& object,
                                                   TypedStringBudget& budget);
ProjectResult<ProjectRuleMinima> read_project_rule_minima(const ProjectDocument& document);

// "board.design_settings.rules" of the root: null when a member on the way is absent, an
// InvalidValue error when one is present but not an object.
ProjectResult<const base::JsonValue*> find_project_design_rules(const base::JsonValue& root);

// A rules member as a finite, non-negative millimetre value; absent when the member is.
ProjectResult<std::optional<double>> read_project_rule_millimetres(const base::JsonValue& rules,
                                                                   std::string_view name);

}  // namespace kicad
