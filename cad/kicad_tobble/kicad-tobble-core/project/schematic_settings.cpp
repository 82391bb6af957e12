#include "cad/kicad_tobble/kicad-tobble-core/project/schematic_settings.hpp"

#include <algorithm>
#include <limits>

#include "cad/kicad_tobble/kicad-tobble-core/unicode_space.hpp"

namespace kicad {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

std::unexpected<KicadSourceIssue> project_issue(KicadSourceIssueKind kind, const std::string& path,
                                                std::string message) {
  return std::unexpected(KicadSourceIssue::with_owned_message(kind, path, std::move(message)));
}

KicadSourceIssueKind issue_kind_of(const ProjectSourceError& error) {
  return error.kind == ProjectErrorKind::LimitExceeded ? KicadSourceIssueKind::ResourceLimit
                                                       : KicadSourceIssueKind::Project;
}

// An optional unsigned 32-bit setting; `fallback` when absent or null.
std::expected<std::uint32_t, std::string> read_uint32_setting(const ProjectDocument& document,
                                                              const std::string& path,
                                                              std::uint32_t fallback) {
  const base::JsonValue* value = document.get_path(path);
  if (value == nullptr || value->is_null()) return fallback;
  const auto integer = project_integer(*value);
  if (!integer) return std::unexpected(path + " must be an integer");
  if (*integer < 0 || *integer > 4'294'967'295LL) {
    return std::unexpected(path + " is outside the uint32 range");
  }
  return static_cast<std::uint32_t>(*integer);
}

}  // namespace

namespace project {

ProjectResult<std::vector<BusAlias>> read_schematic_bus_aliases(const ProjectDocument& document) {
  std::vector<BusAlias> out;
  const base::JsonValue* schematic = document.root.find("schematic");
  if (schematic == nullptr || !schematic->is_object()) return out;
  const base::JsonValue* aliases = schematic->find("bus_aliases");
  if (aliases == nullptr || !aliases->is_object()) return out;

  const ProjectLimits& limits = document.limits;
  std::uint64_t alias_count = 0;
  std::uint64_t member_count = 0;
  TypedStringBudget budget{0, limits.max_typed_string_bytes};
  for (const auto& [raw_name, value] : aliases->as_object()) {
    const auto* elements = value.if_array();
    if (elements == nullptr) continue;
    const std::string_view name = trim_unicode_whitespace(raw_name);
    if (name.empty()) continue;
    if (alias_count == kMax) {
      return std::unexpected(project_overflow_error("project bus alias count overflows"));
    }
    ++alias_count;
    if (alias_count > limits.max_bus_aliases) {
      return std::unexpected(project_limit_error("bus aliases"));
    }
    if (auto charged = charge_typed_string_bytes(budget, name.size()); !charged) {
      return std::unexpected(std::move(charged).error());
    }
    BusAlias alias{std::string(name), {}};
    for (const auto& element : *elements) {
      const std::string* text = element.if_string();
      if (text == nullptr) continue;
      const std::string_view member = trim_unicode_whitespace(*text);
      if (member.empty()) continue;
      if (member_count == kMax) {
        return std::unexpected(project_overflow_error("project bus alias member count overflows"));
      }
      ++member_count;
      if (member_count > limits.max_bus_alias_members) {
        return std::unexpected(project_limit_error("bus alias members"));
      }
      if (auto charged = charge_typed_string_bytes(budget, member.size()); !charged) {
        return std::unexpected(std::move(charged).error());
      }
      alias.members.emplace_back(member);
    }
    std::erase_if(out, [&](const BusAlias& earlier) { return earlier.name == alias.name; });
    out.push_back(std::move(alias));
  }
  return out;
}

}  // namespace project

std::expected<SchematicProjectSettings, KicadSourceIssue> read_project_schematic_settings(
    const std::optional<ProjectSource>& source, const SchematicBundleLimits& limits) {
  SchematicProjectSettings settings;
  if (!source) return settings;
  ProjectLimits project_limits;
  project_limits.max_source_bytes = source->bytes.size();
  project_limits.reserved_byte_limit = source->bytes.size();
  project_limits.max_bus_aliases = limits.max_bus_aliases_per_source;
  project_limits.max_bus_alias_members = limits.max_bus_alias_members_per_source;
  project_limits.max_typed_string_bytes = limits.max_decoded_string_bytes;

  auto document = parse_project_source_json(source->bytes, project_limits);
  if (!document) {
    return project_issue(issue_kind_of(document.error()), source->path,
                         "project schematic settings are invalid: " + document.error().message);
  }
  if (const base::JsonValue* schematic = document->root.find("schematic");
      schematic != nullptr && !schematic->is_object()) {
    return project_issue(KicadSourceIssueKind::Project, source->path,
                         "project schematic settings container must be a JSON object");
  }
  auto aliases = project::read_schematic_bus_aliases(*document);
  if (!aliases) {
    return project_issue(issue_kind_of(aliases.error()), source->path,
                         "project schematic bus aliases are invalid: " + aliases.error().message);
  }
  settings.bus_aliases = std::move(*aliases);
  auto first_id = read_uint32_setting(*document, "schematic.subpart_first_id", 65);
  if (!first_id) {
    return project_issue(KicadSourceIssueKind::Project, source->path, std::move(first_id).error());
  }
  settings.subpart_first_id = *first_id;
  auto separator = read_uint32_setting(*document, "schematic.subpart_id_separator", 0);
  if (!separator) {
    return project_issue(KicadSourceIssueKind::Project, source->path, std::move(separator).error());
  }
  settings.subpart_id_separator = *separator;
  return settings;
}

}  // namespace kicad
