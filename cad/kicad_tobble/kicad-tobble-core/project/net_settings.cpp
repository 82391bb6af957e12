#include "cad/kicad_tobble/kicad-tobble-core/project/net_settings.hpp"

#include <algorithm>
#include <limits>

namespace kicad {
namespace {

std::string member_text(const base::JsonValue& object, std::string_view name) {
  const base::JsonValue* value = object.find(name);
  return value ? project_value_text(*value) : std::string();
}

std::optional<double> member_number(const base::JsonValue& object, std::string_view name) {
  const base::JsonValue* value = object.find(name);
  return value ? project_finite_number(*value) : std::nullopt;
}

std::optional<std::int64_t> member_integer(const base::JsonValue& object, std::string_view name) {
  const base::JsonValue* value = object.find(name);
  return value ? project_integer(*value) : std::nullopt;
}

std::size_t count_objects(const base::JsonArray& elements) {
  return static_cast<std::size_t>(std::count_if(
      elements.begin(), elements.end(), [](const base::JsonValue& v) { return v.is_object(); }));
}

}  // namespace

ProjectResult<ProjectNetClass> read_project_net_class(const base::JsonValue& object,
                                                      TypedStringBudget& budget) {
  ProjectNetClass out;
  out.name = member_text(object, "name");
  out.description = member_text(object, "description");
  out.track_width = member_number(object, "track_width");
  out.clearance = member_number(object, "clearance");
  out.diff_pair_gap = member_number(object, "diff_pair_gap");
  out.diff_pair_width = member_number(object, "diff_pair_width");
  out.diff_pair_via_gap = member_number(object, "diff_pair_via_gap");
  out.via_diameter = member_number(object, "via_diameter");
  out.via_drill = member_number(object, "via_drill");
  out.microvia_diameter = member_number(object, "microvia_diameter");
  out.microvia_drill = member_number(object, "microvia_drill");
  out.bus_width = member_number(object, "bus_width");
  out.wire_width = member_number(object, "wire_width");
  out.pcb_color = member_text(object, "pcb_color");
  out.schematic_color = member_text(object, "schematic_color");
  out.line_style = member_integer(object, "line_style");
  out.priority = member_integer(object, "priority");
  out.tuning_profile = member_text(object, "tuning_profile");
  for (const std::string* text :
       {&out.name, &out.description, &out.pcb_color, &out.schematic_color, &out.tuning_profile}) {
    if (auto charged = charge_typed_string_bytes(budget, text->size()); !charged) {
      return std::unexpected(std::move(charged).error());
    }
  }
  return out;
}

ProjectResult<NetclassPattern> read_project_netclass_pattern(const base::JsonValue& object,
                                                             TypedStringBudget& budget) {
  NetclassPattern out{member_text(object, "pattern"), member_text(object, "netclass")};
  if (auto charged = charge_typed_string_bytes(budget, out.pattern.size(), out.netclass.size());
      !charged) {
    return std::unexpected(std::move(charged).error());
  }
  return out;
}

ProjectResult<ProjectTextPair> read_project_text_pair(const base::JsonMember& member,
                                                      TypedStringBudget& budget) {
  ProjectTextPair out{member.first, project_value_text(member.second)};
  if (auto charged = charge_typed_string_bytes(budget, out.name.size(), out.value.size());
      !charged) {
    return std::unexpected(std::move(charged).error());
  }
  return out;
}

ProjectResult<ProjectNetSettings> read_project_net_settings(const ProjectDocument& document) {
  const ProjectLimits& limits = document.limits;
  ProjectNetSettings out;
  const base::JsonValue* settings = document.root.find("net_settings");
  if (settings == nullptr || !settings->is_object()) return out;
  TypedStringBudget budget{0, limits.max_typed_string_bytes};

  if (const base::JsonValue* classes = settings->find("classes"); classes && classes->is_array()) {
    if (count_objects(classes->as_array()) > limits.max_net_classes) {
      return std::unexpected(project_limit_error("net classes"));
    }
    for (const auto& element : classes->as_array()) {
      if (!element.is_object()) continue;
      auto net_class = read_project_net_class(element, budget);
      if (!net_class) return std::unexpected(std::move(net_class).error());
      out.classes.push_back(std::move(*net_class));
    }
  }

  if (const base::JsonValue* assignments = settings->find("netclass_assignments");
      assignments && assignments->is_object()) {
    if (assignments->as_object().size() > limits.max_netclass_assignments) {
      return std::unexpected(project_limit_error("netclass assignments"));
    }
    std::uint64_t references = 0;
    for (const auto& [net, value] : assignments->as_object()) {
      NetclassAssignment assignment;
      if (const auto* elements = value.if_array()) {
        for (const auto& element : *elements) {
          std::string text = project_value_text(element);
          if (text.empty()) continue;
          if (references == std::numeric_limits<std::uint64_t>::max()) {
            return std::unexpected(project_overflow_error("assignment reference count overflows"));
          }
          ++references;
          if (references > limits.max_netclass_assignment_references) {
            return std::unexpected(project_limit_error("netclass assignment references"));
          }
          if (auto charged = charge_typed_string_bytes(budget, text.size()); !charged) {
            return std::unexpected(std::move(charged).error());
          }
          assignment.classes.push_back(std::move(text));
        }
      }
      if (auto charged = charge_typed_string_bytes(budget, net.size()); !charged) {
        return std::unexpected(std::move(charged).error());
      }
      assignment.net = net;
      out.assignments.push_back(std::move(assignment));
    }
  }

  if (const base::JsonValue* patterns = settings->find("netclass_patterns");
      patterns && patterns->is_array()) {
    if (count_objects(patterns->as_array()) > limits.max_netclass_patterns) {
      return std::unexpected(project_limit_error("netclass patterns"));
    }
    for (const auto& element : patterns->as_array()) {
      if (!element.is_object()) continue;
      auto pattern = read_project_netclass_pattern(element, budget);
      if (!pattern) return std::unexpected(std::move(pattern).error());
      out.patterns.push_back(std::move(*pattern));
    }
  }

  if (const base::JsonValue* colors = settings->find("net_colors"); colors && colors->is_object()) {
    if (colors->as_object().size() > limits.max_net_colors) {
      return std::unexpected(project_limit_error("net colors"));
    }
    for (const auto& member : colors->as_object()) {
      auto pair = read_project_text_pair(member, budget);
      if (!pair) return std::unexpected(std::move(pair).error());
      out.colors.push_back(std::move(*pair));
    }
  }
  return out;
}

}  // namespace kicad
