#include "data_models/transforms/importers/kicad/pcb/import_iter.hpp"

#include <utility>

#include "cad/kicad_tobble/kicad-tobble-core/unicode_space.hpp"

namespace kicad_import::import_iter {

void extend_map(JsonTextMap&& source, JsonTextMap& target) {
  target.reserve(target.size() + source.size());
  for (auto& [key, value] : source) target.insert_or_assign(key, std::move(value));
  source.clear();
}

void lowercase_trimmed_names(std::span<const std::string> names, std::vector<std::string>& out) {
  out.reserve(out.size() + names.size());
  for (const std::string& name : names) {
    std::string lowered(kicad::trim_unicode_whitespace(name));
    for (char& c : lowered) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    out.push_back(std::move(lowered));
  }
}

std::vector<IndexedPair> resolve_indexed_pairs(
    std::span<const IdentityEdge> edges,
    const import_hashmap::TextKeyedMap<std::size_t>& node_index,
    std::span<const std::uint64_t> classes) {
  std::vector<IndexedPair> rows;
  rows.reserve(edges.size());
  for (const IdentityEdge& edge : edges) {
    if (const std::size_t* index = import_hashmap::get_by_str(node_index, edge.target_id)) {
      rows.push_back({edge.label, Internal{classes[*index]}});
    } else {
      rows.push_back({edge.label, External{edge.target_id}});
    }
  }
  return rows;
}

std::string unique_key_text(const pcb::UuidV7& id) {
  return "unique:" + id.format_lower_hyphenated();
}

void unique_keys(const std::optional<std::vector<pcb::PcbLocalPad>>& pads,
                 import_hashmap::TextKeyedMap<std::string>& out) {
  if (!pads) return;
  out.reserve(out.size() + pads->size());
  for (const pcb::PcbLocalPad& pad : *pads) {
    out.insert_or_assign(pad.id.format_lower_hyphenated(), unique_key_text(pad.id));
  }
}

void format_pairs_into_map(std::span<const IdentityNode> nodes, std::span<const std::string> labels,
                           import_hashmap::TextKeyedMap<std::string>& out) {
  const std::size_t count = std::min(nodes.size(), labels.size());
  out.reserve(out.size() + count);
  for (std::size_t i = 0; i < count; ++i) {
    out.insert_or_assign(nodes[i].id, "@" + nodes[i].declaration + ":" + labels[i]);
  }
}

}  // namespace kicad_import::import_iter

namespace kicad_import::project {

std::vector<pcb::UuidV7> gather_net_refs_by_index(std::vector<std::size_t> indices,
                                                  std::span<const pcb::UuidV7> nets) {
  std::vector<pcb::UuidV7> refs;
  refs.reserve(indices.size());
  for (const std::size_t index : indices) refs.push_back(nets[index]);
  return refs;
}

}  // namespace kicad_import::project

namespace kicad_import {

namespace {

bool is_coordinate_text(std::string_view text) {
  if (text.starts_with('-')) text.remove_prefix(1);
  if (text.empty()) return false;
  if (text == "0") return true;
  if (text.front() < '1' || text.front() > '9') return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

base::Result<RetainedCoordinateText> RetainedCoordinateText::from_json_value(
    const base::JsonValue& value) {
  if (!value.is_string()) return base::fail("invalid type: expected a string");
  if (!is_coordinate_text(value.as_string())) {
    return base::fail("doesn't match pattern \"^-?(?:0|[1-9][0-9]*)$\"");
  }
  return RetainedCoordinateText(value.as_string());
}

}  // namespace kicad_import
