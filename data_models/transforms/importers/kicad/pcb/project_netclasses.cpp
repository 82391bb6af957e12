#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>
#include <unordered_set>
#include <utility>

#include "cad/kicad_tobble/kicad-tobble-core/project/net_settings.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/project/project_document.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/unicode_space.hpp"
#include "data_models/model_ops/pcb/authoring/netclasses.hpp"
#include "data_models/transforms/importers/kicad/pcb/project.hpp"

namespace kicad_import::project {

namespace {

using base::JsonValue;
using pcb::UuidV7;

constexpr std::string_view kDefault = "Default";
constexpr std::int64_t kDeclaredPriority = -1;
constexpr std::int64_t kDefaultPriority = 2147483647;
constexpr std::int64_t kCreatedPriority = 2147483646;

KicadImportError invalid(std::string text) {
  return KicadImportError::invalid_input(std::move(text));
}

bool nonempty_text(const JsonValue* value) {
  return value && value->is_string() && !kicad::trim_unicode_whitespace(value->as_string()).empty();
}

// The class list while it is worked out: drafts, priorities, names and memberships by index.
struct ClassTable {
  std::vector<pcb::netclasses::NetClassDraft> drafts;
  std::vector<std::int64_t> priorities;
  std::vector<std::unordered_set<UuidV7, pcb::authoring::UuidHash>> members;
  import_hashmap::TextKeyedMap<std::size_t> by_name;

  std::size_t append(pcb::netclasses::NetClassDraft draft, std::int64_t priority) {
    const std::size_t index = drafts.size();
    by_name.emplace(*draft.name, index);
    drafts.push_back(std::move(draft));
    priorities.push_back(priority);
    members.emplace_back();
    return index;
  }

  // The class of that name, created with no members and no metadata when it does not exist.
  std::size_t find_or_create(const std::string& name) {
    if (const std::size_t* found = import_hashmap::get_by_string(by_name, name)) return *found;
    return append({.members = {}, .name = name, .class_kind = pcb::PcbNetClassKind::net},
                  name == kDefault ? kDefaultPriority : kCreatedPriority);
  }

  void add_member(std::size_t index, const UuidV7& net) {
    if (members[index].insert(net).second) drafts[index].members.push_back(net);
  }
};

struct DimensionMember {
  std::string_view source;
  std::string_view metadata;
};
constexpr DimensionMember kDimensions[] = {
    {"track_width", "track_width_mm"},
    {"clearance", "clearance_mm"},
    {"diff_pair_gap", "diff_pair_gap_mm"},
    {"diff_pair_width", "diff_pair_width_mm"},
    {"diff_pair_via_gap", "diff_pair_via_gap_mm"},
    {"via_diameter", "via_diameter_mm"},
    {"via_drill", "via_drill_mm"},
    {"microvia_diameter", "microvia_diameter_mm"},
    {"microvia_drill", "microvia_drill_mm"},
};

// One declared class (element `position` of "classes"), checked against its typed row.
ImportStatus declare_class(const JsonValue& element, std::size_t position,
                           const kicad::ProjectNetSettings& typed, ClassTable& table,
                           std::vector<std::string>& limitations) {
  if (!element.is_object()) return std::unexpected(invalid("project class must be an object"));
  const JsonValue* name_value = element.find("name");
  if (!nonempty_text(name_value)) {
    return std::unexpected(invalid("project class name must be a nonempty string"));
  }
  const std::string& name = name_value->as_string();
  if (table.by_name.contains(name)) return std::unexpected(invalid("duplicate project class name"));
  if (position >= typed.classes.size()) {
    return std::unexpected(invalid("project class typed/raw rows disagree"));
  }
  if (typed.classes[position].name != name) {
    return std::unexpected(invalid("project class typed/raw name disagrees"));
  }

  pcb::netclasses::NetClassDraft draft{
      .members = {}, .name = name, .class_kind = pcb::PcbNetClassKind::net};
  if (const JsonValue* description = element.find("description");
      description && !description->is_null()) {
    if (!description->is_string()) {
      return std::unexpected(invalid("project class description must be a string or null"));
    }
    draft.description = description->as_string();
  }
  pcb::JsonMap metadata;
  for (const DimensionMember& dimension : kDimensions) {
    const JsonValue* value = element.find(dimension.source);
    if (!value) continue;
    if (!value->is_null() && !kicad::project_finite_number(*value)) {
      return std::unexpected(invalid("project class " + name + " " + std::string(dimension.source) +
                                     " must be numeric or null"));
    }
    metadata.insert_or_assign(std::string(dimension.metadata), *value);
  }
  std::int64_t priority = name == kDefault ? kDefaultPriority : kDeclaredPriority;
  if (const JsonValue* value = element.find("priority")) {
    if (!value->is_null()) {
      const std::optional<std::int64_t> integer = kicad::project_integer(*value);
      if (!integer)
        return std::unexpected(invalid("project class priority must be an integer or null"));
      if (*integer < std::numeric_limits<std::int32_t>::min() ||
          *integer > std::numeric_limits<std::int32_t>::max()) {
        return std::unexpected(invalid("project class priority must fit KiCad's 32-bit range"));
      }
      priority = *integer;
    }
    metadata.insert_or_assign("priority", *value);
  }
  for (const std::string_view member : {"tuning_profile", "pcb_color", "schematic_color"}) {
    const JsonValue* value = element.find(member);
    if (!value) continue;
    if (!value->is_null() && !value->is_string()) {
      return std::unexpected(
          invalid("project class " + std::string(member) + " must be a string or null"));
    }
    metadata.insert_or_assign(std::string(member), *value);
  }
  for (const std::string_view member : {"bus_width", "wire_width", "line_style"}) {
    if (element.find(member)) {
      limitations.push_back("Project netclass " + name + " setting " + std::string(member) +
                            " is not represented by this bounded mapping.");
    }
  }
  if (!metadata.empty()) draft.metadata = std::move(metadata);
  table.append(std::move(draft), priority);
  return {};
}

// Whether class `a` wins the primary choice over `b`: a lower priority, or an equal priority and
// a name lower in byte order.
bool beats(const ClassTable& table, std::size_t a, std::size_t b) {
  if (table.priorities[a] != table.priorities[b]) return table.priorities[a] < table.priorities[b];
  return *table.drafts[a].name < *table.drafts[b].name;
}

void add_to_selection(std::vector<std::size_t>& selection, std::size_t index) {
  if (std::find(selection.begin(), selection.end(), index) == selection.end()) {
    selection.push_back(index);
  }
}

}  // namespace

ImportResult<ProjectNetclassOutcome> import_project_netclasses(
    pcb::authoring::PcbBoardBuilder& board, std::optional<std::string_view> project_text) {
  ProjectNetclassOutcome out;
  if (!project_text) {
    out.limitations.emplace_back(
        "Project context was not supplied; no project netclasses or memberships were inferred.");
    return out;
  }
  auto document = kicad::parse_project_source_json(*project_text, kicad::ProjectLimits{});
  if (!document) return std::unexpected(KicadImportError::source_read(document.error().message));
  const JsonValue* settings = document->root.find("net_settings");
  if (!settings || settings->is_null()) {
    out.limitations.emplace_back(
        "Supplied project has no net_settings object; no netclasses or memberships were "
        "inferred.");
    return out;
  }
  if (!settings->is_object()) {
    return std::unexpected(invalid("project net_settings must be an object or null"));
  }
  const base::JsonObject& net_settings = settings->as_object();

  auto pattern_elements = optional_array_member(net_settings, "netclass_patterns");
  if (!pattern_elements) return std::unexpected(std::move(pattern_elements).error());
  auto patterns = import_netclass_patterns(*pattern_elements);
  if (!patterns) return std::unexpected(std::move(patterns).error());
  if (board.board.net_classes && !board.board.net_classes->empty()) {
    return std::unexpected(invalid("project netclasses require a board without existing classes"));
  }
  auto typed = kicad::read_project_net_settings(*document);
  if (!typed) return std::unexpected(KicadImportError::source_read(typed.error().message));

  ClassTable table;
  auto class_elements = optional_array_member(net_settings, "classes");
  if (!class_elements) return std::unexpected(std::move(class_elements).error());
  for (std::size_t i = 0; i < class_elements->size(); ++i) {
    TARN_TRY_STATUS(declare_class((*class_elements)[i], i, *typed, table, out.limitations));
  }

  const std::vector<pcb::PcbNet> no_nets;
  const std::vector<pcb::PcbNet>& nets = board.board.nets ? *board.board.nets : no_nets;
  import_hashmap::TextKeyedMap<std::size_t> net_by_name;
  for (std::size_t i = 0; i < nets.size(); ++i) {
    if (nets[i].name) net_by_name.insert_or_assign(*nets[i].name, i);
  }
  if (net_by_name.size() != nets.size()) {
    return std::unexpected(invalid("project membership requires uniquely named board nets"));
  }

  std::vector<std::vector<std::size_t>> selections(nets.size());
  const JsonValue* assignments = base::find_member(net_settings, "netclass_assignments");
  if (assignments && !assignments->is_null()) {
    if (!assignments->is_object()) {
      return std::unexpected(invalid("project netclass assignments must be an object or null"));
    }
    for (const auto& [net_name, value] : assignments->as_object()) {
      // Projects written before multiple classes per net name the one class as a bare string;
      // it reads as a list of that one name.
      if (!value.is_array() && !value.is_null() && !value.is_string()) {
        return std::unexpected(invalid("project netclass assignment must be an array or null"));
      }
      std::vector<std::string> classes;
      const JsonValue single_list =
          value.is_string() ? JsonValue::array({value}) : JsonValue::array();
      const JsonValue& list = value.is_string() ? single_list : value;
      if (list.is_array()) {
        std::set<std::string_view> seen;
        for (const JsonValue& element : list.as_array()) {
          if (!nonempty_text(&element)) {
            return std::unexpected(invalid("assigned class name must be a nonempty string"));
          }
          if (!seen.insert(element.as_string()).second) {
            return std::unexpected(invalid("duplicate class in project netclass assignment"));
          }
          classes.push_back(element.as_string());
        }
      }
      const std::size_t* net = import_hashmap::get_by_string(net_by_name, net_name);
      if (!net) {
        out.limitations.push_back("Project netclass assignment for absent board net " + net_name +
                                  " was not imported; no net was synthesized.");
        continue;
      }
      if (classes.empty()) {
        out.limitations.push_back("Empty/null explicit netclass assignment for " + net_name +
                                  " has no selected class; only an available Default fallback is "
                                  "applied. The empty declaration is not retained.");
        continue;
      }
      std::vector<std::size_t> selection;
      for (const std::string& class_name : classes) {
        const std::size_t index = table.find_or_create(class_name);
        table.add_member(index, nets[*net].id);
        selection.push_back(index);
      }
      selections[*net] = std::move(selection);
    }
  }

  for (const auto& [pattern, class_name] : patterns->accepted) {
    const std::size_t index = table.find_or_create(class_name);
    for (std::size_t i = 0; i < nets.size(); ++i) {
      if (!netclass_pattern_matches(pattern, *nets[i].name)) continue;
      add_to_selection(selections[i], index);
      table.add_member(index, nets[i].id);
    }
  }

  std::optional<std::size_t> default_index;
  if (const std::size_t* found = import_hashmap::get_by_str(table.by_name, kDefault)) {
    default_index = *found;
    pcb::netclasses::NetClassDraft& draft = table.drafts[*found];
    draft.members.clear();
    for (const pcb::PcbNet& net : nets) draft.members.push_back(net.id);
  }

  std::vector<std::optional<std::size_t>> primaries(nets.size());
  for (std::size_t i = 0; i < nets.size(); ++i) {
    std::vector<std::size_t>& selection = selections[i];
    if (selection.empty()) {
      if (default_index) {
        selection = {*default_index};
        primaries[i] = *default_index;
      }
      continue;
    }
    std::size_t primary = selection.front();
    for (const std::size_t candidate : selection) {
      if (beats(table, candidate, primary)) primary = candidate;
    }
    primaries[i] = primary;
  }

  std::vector<UuidV7> class_ids;
  class_ids.reserve(table.drafts.size());
  for (pcb::netclasses::NetClassDraft& draft : table.drafts) {
    auto id = pcb::netclasses::add_net_class(board, std::move(draft));
    if (!id) return std::unexpected(KicadImportError::authoring(std::move(id).error()));
    class_ids.push_back(*id);
  }
  for (std::size_t i = 0; i < selections.size(); ++i) {
    std::vector<UuidV7> selected;
    selected.reserve(selections[i].size());
    for (const std::size_t index : selections[i]) selected.push_back(class_ids[index]);
    const std::optional<UuidV7> primary =
        primaries[i] ? std::optional(class_ids[*primaries[i]]) : std::nullopt;
    const UuidV7 net = (*board.board.nets)[i].id;
    if (auto selection_set = pcb::netclasses::select_net_classes(board, net, selected, primary);
        !selection_set) {
      return std::unexpected(KicadImportError::authoring(std::move(selection_set).error()));
    }
  }

  out.diagnostics = std::move(patterns->diagnostics);
  if (!out.diagnostics.empty()) {
    out.limitations.emplace_back(
        "One or more project netclass expressions were outside the qualified literal/star subset "
        "and were omitted with structured diagnostics.");
  }
  out.limitations.emplace_back(
      "Project mapping covers declared netclass settings, exact/default memberships and bounded "
      "literal/star netclass patterns. Rich regex/bus pattern evaluation, project rule "
      "evaluation, tuning/preset effects, net colors and source-complete companion round trips "
      "are not qualified.");
  return out;
}

}  // namespace kicad_import::project
