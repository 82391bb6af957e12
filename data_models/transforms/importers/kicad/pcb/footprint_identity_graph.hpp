#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_value.hpp"
#include "data_models/transforms/importers/kicad/pcb/footprint_reuse_forms.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_iter.hpp"

// A footprint definition as a graph of its identity objects (the definition, its pads, padstacks,
// texts, features ...) joined by containment and reference edges labelled with paths relative to
// their owner, so that two definitions can be compared without their random identities.
namespace kicad_import::footprint_reuse {

struct IdentityNode {
  std::string id;
  std::string declaration;
  std::vector<import_iter::IdentityEdge> outgoing;
  // The object with its identities, generated keys and evidence replaced or left out.
  base::JsonValue payload;
};

struct IdentityGraph {
  // In document order, every object before those it contains.
  std::vector<IdentityNode> nodes;
  import_hashmap::TextKeyedMap<std::size_t> index;  // id text to node
  std::size_t edges = 0;
};

// The nearest enclosing identity object of a value: its id and the length of its path.
struct IdentityOwner {
  std::string_view id;
  std::size_t depth = 0;
};

// Whether a one-segment path names one of the eight collections whose element order means nothing.
bool is_unordered_collection(std::span<const std::string> prefix);

// The path from `depth` on, joined with "/"; an element index right below an unordered top-level
// collection is written "*".
std::string relative_path_text(std::span<const std::string> path, std::size_t depth);

// Adds the identity objects of `value` (at `path`, with role node `node`) and their edges to the
// graph. Failures are invalid input.
ImportStatus collect_identity_graph(const base::JsonValue& value, const FootprintRoleNode* node,
                                    std::vector<std::string>& path,
                                    std::optional<IdentityOwner> owner, IdentityGraph& graph);

}  // namespace kicad_import::footprint_reuse
