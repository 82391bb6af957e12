#include "cad/kicad_tobble/kicad-tobble-core/project/project_values.hpp"

#include <algorithm>

namespace kicad {

ProjectResult<std::vector<ProjectTextPair>> read_project_text_variables(
    const ProjectDocument& document) {
  std::vector<ProjectTextPair> out;
  const base::JsonValue* variables = document.root.find("text_variables");
  if (variables == nullptr || !variables->is_object()) return out;
  if (variables->as_object().size() > document.limits.max_text_variables) {
    return std::unexpected(project_limit_error("text variables"));
  }
  TypedStringBudget budget{0, document.limits.max_typed_string_bytes};
  for (const auto& member : variables->as_object()) {
    auto pair = read_project_text_pair(member, budget);
    if (!pair) return std::unexpected(std::move(pair).error());
    out.push_back(std::move(*pair));
  }
  return out;
}

ProjectResult<ProjectVariant> read_project_variant(const base::JsonValue& object,
                                                   TypedStringBudget& budget) {
  ProjectVariant out;
  if (const base::JsonValue* name = object.find("name")) out.name = project_value_text(*name);
  if (const base::JsonValue* description = object.find("description");
      description != nullptr && !description->is_null()) {
    out.description = project_value_text(*description);
  }
  if (auto charged = charge_typed_string_bytes(budget, out.name.size()); !charged) {
    return std::unexpected(std::move(charged).error());
  }
  if (out.description) {
    if (auto charged = charge_typed_string_bytes(budget, out.description->size()); !charged) {
      return std::unexpected(std::move(charged).error());
    }
  }
  return out;
}

ProjectResult<std::vector<ProjectVariant>> read_project_variants(const ProjectDocument& document) {
  std::vector<ProjectVariant> out;
  const base::JsonValue* schematic = document.root.find("schematic");
  if (schematic == nullptr || !schematic->is_object()) return out;
  const base::JsonValue* variants = schematic->find("variants");
  if (variants == nullptr || !variants->is_array()) return out;
  const auto& elements = variants->as_array();
  const auto objects = static_cast<std::uint64_t>(std::count_if(
      elements.begin(), elements.end(), [](const base::JsonValue& v) { return v.is_object(); }));
  if (objects > document.limits.max_variants) {
    return std::unexpected(project_limit_error("variants"));
  }
  TypedStringBudget budget{0, document.limits.max_typed_string_bytes};
  for (const auto& element : elements) {
    if (!element.is_object()) continue;
    auto variant = read_project_variant(element, budget);
    if (!variant) return std::unexpected(std::move(variant).error());
    out.push_back(std::move(*variant));
  }
  return out;
}

ProjectResult<const base::JsonValue*> find_project_design_rules(const base::JsonValue& root) {
  const base::JsonValue* current = &root;
  std::string path;
  for (const std::string_view name : {"board", "design_settings", "rules"}) {
    if (!path.empty()) path += '.';
    path += name;
    current = current->find(name);
    if (current == nullptr) return nullptr;
    if (!current->is_object()) {
      return std::unexpected(
          ProjectSourceError{path + " must be an object", ProjectErrorKind::InvalidValue});
    }
  }
  return current;
}

ProjectResult<std::optional<double>> read_project_rule_millimetres(const base::JsonValue& rules,
                                                                   std::string_view name) {
  const base::JsonValue* value = rules.find(name);
  if (value == nullptr) return std::nullopt;
  const auto number = project_finite_number(*value);
  if (!number || *number < 0.0) {
    return std::unexpected(ProjectSourceError{"board.design_settings.rules." + std::string(name) +
                                                  " must be a finite nonnegative millimetre value",
                                              ProjectErrorKind::InvalidValue});
  }
  return *number == 0.0 ? 0.0 : *number;
}

ProjectResult<ProjectRuleMinima> read_project_rule_minima(const ProjectDocument& document) {
  ProjectRuleMinima out;
  auto rules = find_project_design_rules(document.root);
  if (!rules) return std::unexpected(std::move(rules).error());
  if (*rules == nullptr) return out;
  const std::pair<std::string_view, std::optional<double>*> fields[] = {
      {"min_clearance", &out.min_clearance},
      {"min_track_width", &out.min_track_width},
      {"min_through_hole_diameter", &out.min_through_hole_diameter},
      {"min_via_diameter", &out.min_via_diameter},
      {"min_via_drill", &out.min_via_drill},
      {"min_via_annular_width", &out.min_via_annular_width},
      {"min_annular_width", &out.min_annular_width},
      {"min_annular_ring", &out.min_annular_ring},
  };
  for (const auto& [name, field] : fields) {
    auto value = read_project_rule_millimetres(**rules, name);
    if (!value) return std::unexpected(std::move(value).error());
    *field = *value;
  }
  return out;
}

}  // namespace kicad
