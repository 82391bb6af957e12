// Gerber job files: the FilesAttributes rows with their Path, FileFunction and FilePolarity.
#include <map>
#include <set>

#include "cad/kicad_tobble/kicad-tobble-core/bounded_json.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/manufacturing/observation.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/project/project_document.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/source_error.hpp"

namespace kicad {
namespace {

ByteRange range_of(std::size_t base, std::string_view raw, std::size_t offset) {
  return {base + offset, base + offset + raw.size()};
}

void read_row_member(const RawJsonMember& member, std::size_t row_start,
                     const ManufacturingObservationBudgets& budgets, std::set<std::string>& seen,
                     ManufacturingAttributeGroup& group, ManufacturingObservationSet& set) {
  const std::string& key = member.key;
  if (key != "Path" && key != "FileFunction" && key != "FilePolarity") return;
  const ByteRange span = range_of(row_start, member.raw, member.offset);
  if (!seen.insert(key).second) {
    set.push_issue("Duplicate Gerber job " + key + " retained without first/last-wins authority",
                   span);
    group.authoritative = false;
  }
  if (member.raw.size() > budgets.max_string_bytes) {
    set.push_issue("Gerber job " + key + ": declaration exceeds its raw string budget", span);
    group.authoritative = false;
    return;
  }
  auto value = read_json_string(member.raw);
  if (!value) {
    set.push_issue("Gerber job " + key + ": expected a JSON string: " + value.error(), span);
    group.authoritative = false;
    return;
  }
  if (key == "Path") {
    if (!group.path) group.path = std::move(*value);
    return;
  }
  group.attributes.push_back(
      new_manufacturing_attribute(key, *value, span, ManufacturingAttributeOrigin::JobFile, true));
}

}  // namespace

void read_gerber_job_observations(std::string_view text,
                                  const ManufacturingObservationBudgets& budgets,
                                  ManufacturingObservationSet& set) {
  const ByteRange whole{0, text.size()};
  ProjectLimits limits;
  limits.max_json_nodes = budgets.max_json_nodes;
  limits.max_json_depth = 64;
  if (auto scanned = prescan_project_json(text, limits); !scanned) {
    set.push_issue("Gerber job JSON budget: " + scanned.error().message, whole);
    return;
  }
  auto members = read_bounded_json_object(text);
  if (!members) {
    set.push_issue("Invalid Gerber job object: " + members.error(), whole);
    return;
  }
  std::size_t declarations = 0;
  const std::size_t first_group = set.groups.size();
  for (const auto& member : *members) {
    if (member.key != "FilesAttributes") continue;
    ++declarations;
    auto elements = read_bounded_json_array(member.raw);
    if (!elements) {
      set.push_issue("Invalid FilesAttributes array: " + elements.error(),
                     range_of(0, member.raw, member.offset));
      continue;
    }
    for (const auto& element : *elements) {
      const ByteRange row_span = range_of(member.offset, element.raw, element.offset);
      if (set.groups.size() >= budgets.max_records) {
        set.push_issue("Gerber job records exceed their observation budget", row_span);
        break;
      }
      auto row = read_bounded_json_object(element.raw);
      if (!row) {
        set.push_issue("Invalid FilesAttributes object: " + row.error(), row_span);
        continue;
      }
      ManufacturingAttributeGroup group;
      group.span = row_span;
      std::set<std::string> seen;
      for (const auto& row_member : *row) {
        read_row_member(row_member, row_span.start, budgets, seen, group, set);
      }
      if (!group.path || group.path->empty()) {
        set.push_issue("Gerber job row requires an explicit nonempty Path", row_span);
        group.authoritative = false;
      }
      set.groups.push_back(std::move(group));
    }
  }
  if (declarations == 0) set.push_issue("Gerber job has no FilesAttributes declaration", whole);
  if (declarations >= 2) {
    set.push_issue("Duplicate FilesAttributes groups retained without an authoritative join",
                   whole);
    for (std::size_t i = first_group; i < set.groups.size(); ++i) {
      set.groups[i].authoritative = false;
    }
  }
  std::map<std::string, std::size_t> path_counts;
  for (std::size_t i = first_group; i < set.groups.size(); ++i) {
    if (set.groups[i].path) ++path_counts[*set.groups[i].path];
  }
  for (std::size_t i = first_group; i < set.groups.size(); ++i) {
    auto& group = set.groups[i];
    if (!group.path || path_counts[*group.path] < 2) continue;
    group.authoritative = false;
    set.push_issue(
        "Duplicate Gerber job Path " + quote_snippet(*group.path) + " has no unique association",
        group.span);
  }
}

}  // namespace kicad
