#include "data_models/transforms/importers/kicad/pcb/footprint_identity_graph.hpp"

#include <algorithm>
#include <array>

#include "base/uuid_v7.hpp"
#include "data_models/transforms/importers/kicad/pcb/footprint_roles.hpp"

namespace kicad_import::footprint_reuse {

namespace {

KicadImportError invalid(std::string text) {
  return KicadImportError::invalid_input(std::move(text));
}

bool is_decimal(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

IdentityNode* owner_node(IdentityGraph& graph, const IdentityOwner& owner) {
  const std::size_t* position = import_hashmap::get_by_str(graph.index, owner.id);
  return position ? &graph.nodes[*position] : nullptr;
}

// An identity object's "id" when its role node declares one and it is a text.
const std::string* identity_of(const base::JsonValue& value, const FootprintRoleNode* node) {
  const FootprintRoleNode* id_node = role_child(node, "id");
  if (!id_node || !id_node->role || id_node->is_reference) return nullptr;
  const base::JsonValue* id = value.find("id");
  return id ? id->if_string() : nullptr;
}

}  // namespace

bool is_unordered_collection(std::span<const std::string> prefix) {
  static constexpr std::array<std::string_view, 8> kCollections = {
      "embedded_files", "holes",     "models_3d",    "parameters",
      "pads",           "padstacks", "realizations", "text"};
  return prefix.size() == 1 &&
         std::find(kCollections.begin(), kCollections.end(), prefix.front()) != kCollections.end();
}

std::string relative_path_text(std::span<const std::string> path, std::size_t depth) {
  std::string text;
  for (std::size_t i = depth; i < path.size(); ++i) {
    if (i > depth) text.push_back('/');
    const bool element_of_unordered =
        i == 1 && is_decimal(path[i]) && is_unordered_collection(path.subspan(0, 1));
    text += element_of_unordered ? "*" : path[i];
  }
  return text;
}

ImportStatus collect_identity_graph(const base::JsonValue& value, const FootprintRoleNode* node,
                                    std::vector<std::string>& path,
                                    std::optional<IdentityOwner> owner, IdentityGraph& graph) {
  if (node && node->role && node->is_reference && value.is_string()) {
    if (!owner) return {};
    IdentityNode* holder = owner_node(graph, *owner);
    if (!holder) return std::unexpected(invalid("reference owner identity is absent"));
    holder->outgoing.push_back(
        {"ref:" + relative_path_text(path, owner->depth), value.as_string()});
    ++graph.edges;
    return {};
  }
  if (const base::JsonArray* elements = value.if_array()) {
    for (std::size_t i = 0; i < elements->size(); ++i) {
      path.push_back(std::to_string(i));
      const ImportStatus walked =
          collect_identity_graph((*elements)[i], role_child(node, path.back()), path, owner, graph);
      path.pop_back();
      if (!walked) return walked;
    }
    return {};
  }
  const base::JsonObject* members = value.if_object();
  if (!members) return {};
  if (const std::string* id = identity_of(value, node)) {
    if (!base::UuidV7::parse(*id)) {
      return std::unexpected(
          invalid("invalid footprint identity: " + std::string(base::UuidV7TextRefusal::kMessage)));
    }
    std::optional<base::JsonValue> payload = fingerprint_value(value, node, path);
    if (!payload) return std::unexpected(invalid("identity object was removed by evidence policy"));
    if (import_hashmap::get_by_str(graph.index, *id)) {
      return std::unexpected(invalid("duplicate identity in reusable footprint"));
    }
    graph.index.emplace(*id, graph.nodes.size());
    const FootprintRoleNode* id_node = role_child(node, "id");
    graph.nodes.push_back({*id, *id_node->role, {}, std::move(*payload)});
    if (owner) {
      IdentityNode* holder = owner_node(graph, *owner);
      if (!holder) return std::unexpected(invalid("containment owner identity is absent"));
      holder->outgoing.push_back({"contains:" + relative_path_text(path, owner->depth), *id});
      ++graph.edges;
    }
    owner = IdentityOwner{*id, path.size()};
  }
  for (const auto& [name, member] : *members) {
    const FootprintRoleNode* child = role_child(node, name);
    if (child && child->excluded) continue;
    path.push_back(name);
    const ImportStatus walked = collect_identity_graph(member, child, path, owner, graph);
    path.pop_back();
    if (!walked) return walked;
  }
  return {};
}

}  // namespace kicad_import::footprint_reuse
