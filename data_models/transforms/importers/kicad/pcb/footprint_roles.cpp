#include "data_models/transforms/importers/kicad/pcb/footprint_roles.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>

#include "base/json_parse.hpp"
#include "data_models/data_models/pcb/contracts/contract_catalog.hpp"

namespace kicad_import::footprint_reuse {

namespace {

using base::JsonValue;
using DeclarationIndex = std::unordered_map<std::string_view, const JsonValue*>;

std::string_view text_member(const JsonValue* value, std::string_view name) {
  if (!value) return {};
  const JsonValue* member = value->find(name);
  const std::string* text = member ? member->if_string() : nullptr;
  return text ? std::string_view(*text) : std::string_view();
}

bool has_text_member(const JsonValue* value, std::string_view name) {
  if (!value) return false;
  const JsonValue* member = value->find(name);
  return member && member->is_string();
}

// The elements of an array member; none when it is absent or of another kind.
std::span<const JsonValue> array_member(const JsonValue* value, std::string_view name) {
  if (!value) return {};
  const JsonValue* member = value->find(name);
  const base::JsonArray* elements = member ? member->if_array() : nullptr;
  return elements ? std::span<const JsonValue>(*elements) : std::span<const JsonValue>();
}

const JsonValue* object_member(const JsonValue* value, std::string_view name) {
  if (!value) return nullptr;
  const JsonValue* member = value->find(name);
  return member && member->is_object() ? member : nullptr;
}

const JsonValue* lookup(const DeclarationIndex& index, std::string_view name) {
  const auto found = index.find(name);
  return found == index.end() ? nullptr : found->second;
}

bool is_identity_reference_type(const JsonValue* type, const DeclarationIndex& index,
                                std::set<std::string_view>& visited) {
  while (type && text_member(type, "kind") == "array") type = object_member(type, "element");
  if (!type || text_member(type, "kind") != "reference" || !has_text_member(type, "target")) {
    return false;
  }
  const std::string_view target = text_member(type, "target");
  if (target.ends_with(".UuidV7")) return true;
  if (!visited.insert(target).second) return false;
  const JsonValue* declaration = lookup(index, target);
  if (!declaration) return false;
  if (text_member(declaration, "kind") == "union") {
    for (const JsonValue& variant : array_member(declaration, "variants")) {
      if (is_identity_reference_type(object_member(&variant, "type"), index, visited)) return true;
    }
    return false;
  }
  return is_identity_reference_type(object_member(declaration, "base"), index, visited);
}

bool is_json_value_type(const JsonValue* type, const DeclarationIndex& index,
                        std::set<std::string_view>& visited) {
  if (!type || text_member(type, "kind") != "reference" || !has_text_member(type, "target")) {
    return false;
  }
  const std::string_view target = text_member(type, "target");
  if (target.ends_with(".JsonValue")) return true;
  if (!visited.insert(target).second) return false;
  const JsonValue* declaration = lookup(index, target);
  if (!declaration) return false;
  return is_json_value_type(object_member(declaration, "base"), index, visited);
}

class CatalogWalker {
 public:
  explicit CatalogWalker(const DeclarationIndex& index) : index_(index) {}

  void walk_declaration(std::string_view name, std::vector<std::string>& path) {
    if (std::find(stack_.begin(), stack_.end(), name) != stack_.end()) return;
    stack_.push_back(name);
    const JsonValue* declaration = lookup(index_, name);
    const std::string_view kind = text_member(declaration, "kind");
    if (kind == "union") {
      for (const JsonValue& variant : array_member(declaration, "variants")) {
        walk_type(object_member(&variant, "type"), path);
      }
    } else if (kind == "model") {
      for (const JsonValue& property : array_member(declaration, "properties")) {
        if (!has_text_member(&property, "name")) continue;
        const std::string_view member = text_member(&property, "name");
        const JsonValue* type = object_member(&property, "type");
        path.emplace_back(member);
        std::set<std::string_view> visited;
        if (is_identity_reference_type(type, index_, visited)) {
          std::vector<std::string> role_path = path;
          if (text_member(type, "kind") == "array") role_path.emplace_back("*");
          walk_.roles.push_back({std::move(role_path), std::string(name), member != "id"});
        } else if (member == "passthrough" || member == "native_ctx" || member == "metadata") {
          walk_.opaque.push_back(path);
        } else {
          walk_type(type, path);
        }
        path.pop_back();
      }
    }
    stack_.pop_back();
  }

  void walk_type(const JsonValue* type, std::vector<std::string>& path) {
    const std::string_view kind = text_member(type, "kind");
    if (kind == "reference" && has_text_member(type, "target")) {
      walk_declaration(text_member(type, "target"), path);
    } else if (kind == "record") {
      const JsonValue* value = object_member(type, "value");
      std::set<std::string_view> visited;
      if (is_json_value_type(value, index_, visited)) return;
      path.emplace_back("*");
      walk_type(value, path);
      path.pop_back();
    } else if (kind == "array") {
      path.emplace_back("*");
      walk_type(object_member(type, "element"), path);
      path.pop_back();
    }
  }

  CatalogWalk take() { return std::move(walk_); }

 private:
  const DeclarationIndex& index_;
  std::vector<std::string_view> stack_;
  CatalogWalk walk_;
};

// The tree while it is built.
struct Building {
  std::optional<std::string> role;
  bool is_reference = false;
  std::map<std::string, std::unique_ptr<Building>, std::less<>> children;
  std::unique_ptr<Building> wildcard;
  bool opaque = false;

  Building& child_or_insert(const std::string& segment) {
    std::unique_ptr<Building>& slot = segment == "*" ? wildcard : children[segment];
    if (!slot) slot = std::make_unique<Building>();
    return *slot;
  }
};

Building& descend(Building& root, const std::vector<std::string>& path) {
  Building* node = &root;
  for (const std::string& segment : path) node = &node->child_or_insert(segment);
  return *node;
}

FootprintRoleNode freeze(const Building& building) {
  FootprintRoleNode node;
  node.role = building.role;
  node.is_reference = building.is_reference;
  node.excluded = building.opaque;
  for (const auto& [segment, child] : building.children) {
    node.children.emplace(segment, std::make_shared<const FootprintRoleNode>(freeze(*child)));
  }
  if (building.wildcard) {
    node.default_child = std::make_shared<const FootprintRoleNode>(freeze(*building.wildcard));
  }
  return node;
}

base::Result<JsonValue> parse_catalog(std::string_view text) {
  base::JsonParseLimits limits;
  limits.max_depth = 128;
  auto parsed = base::parse_json(text, limits);
  if (!parsed) return base::fail("parse catalog: " + parsed.error());
  return std::move(*parsed);
}

[[noreturn]] void catalog_failure(const std::string& error) {
  std::string quoted;
  for (const char c : error) {
    if (c == '"' || c == '\\') quoted.push_back('\\');
    quoted.push_back(c);
  }
  std::fprintf(stderr,
               "tarn: internal error: generated PCB contract catalog must describe footprint A0: "
               "\"%s\"\n",
               quoted.c_str());
  std::abort();
}

}  // namespace

base::Result<CatalogWalk> walk_footprint_catalog(std::string_view catalog_text) {
  auto catalog = parse_catalog(catalog_text);
  if (!catalog) return std::unexpected(std::move(catalog).error());
  const JsonValue* declarations = catalog->find("declarations");
  if (!declarations || !declarations->is_array()) {
    return base::fail("catalog declarations are absent");
  }
  DeclarationIndex index;
  for (const JsonValue& declaration : declarations->as_array()) {
    if (!declaration.is_object() || !has_text_member(&declaration, "name")) continue;
    index.insert_or_assign(text_member(&declaration, "name"), &declaration);
  }
  std::vector<std::string_view> matches;
  for (const auto& [name, declaration] : index) {
    constexpr std::string_view kName = "PcbFootprintDefinition";
    if (name == kName || (name.size() > 22 && name.ends_with(".PcbFootprintDefinition"))) {
      matches.push_back(name);
    }
  }
  if (matches.empty()) return base::fail("catalog has no PcbFootprintDefinition declaration");
  if (matches.size() > 1) {
    return base::fail("catalog has ambiguous PcbFootprintDefinition declarations");
  }
  CatalogWalker walker(index);
  std::vector<std::string> path;
  walker.walk_declaration(matches.front(), path);
  // The walk's texts are copies, so the parsed catalog may go.
  return walker.take();
}

base::Result<FootprintRoleNode> footprint_declaration_from_catalog(std::string_view catalog_text) {
  auto walk = walk_footprint_catalog(catalog_text);
  if (!walk) return std::unexpected(std::move(walk).error());
  if (walk->roles.empty()) return base::fail("footprint catalog traversal found no identity roles");
  Building root;
  for (const RoleEntry& entry : walk->roles) {
    Building& node = descend(root, entry.path);
    if (!node.role) {
      node.role = entry.role;
      node.is_reference = entry.is_reference;
    } else if (node.is_reference != entry.is_reference) {
      return base::fail("catalog role path has conflicting kinds");
    } else if (*node.role != entry.role) {
      node.role = "catalog-variant";
    }
  }
  for (const std::vector<std::string>& path : walk->opaque) descend(root, path).opaque = true;
  return freeze(root);
}

const FootprintRoleNode& role_tree() {
  static const FootprintRoleNode tree = [] {
    auto built = footprint_declaration_from_catalog(pcb::contract_catalog_text());
    if (!built) catalog_failure(built.error());
    return std::move(*built);
  }();
  return tree;
}

const FootprintRoleNode* role_child(const FootprintRoleNode* node, std::string_view segment) {
  if (!node) return nullptr;
  const auto found = node->children.find(segment);
  if (found != node->children.end()) return found->second.get();
  return node->default_child.get();
}

}  // namespace kicad_import::footprint_reuse
