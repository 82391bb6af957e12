#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_json.hpp"

// Small one-pass collection steps of the pad import, footprint reuse and the project net-class
// import. Every walk keeps the input order: a later duplicate key replaces an earlier value in a
// map and is ignored by a set.
namespace kicad_import::import_iter {

using JsonTextMap = import_hashmap::TextKeyedMap<base::JsonValue>;

// Moves every entry of `source` into `target`, replacing the value of a key already there.
void extend_map(JsonTextMap&& source, JsonTextMap& target);

// Appends each name with surrounding white space removed and A-Z lowered; other characters stay.
void lowercase_trimmed_names(std::span<const std::string> names, std::vector<std::string>& out);

// One outgoing edge of an identity node: its label and the id text of its target.
struct IdentityEdge {
  std::string label;
  std::string target_id;
};

// A resolved edge: its label and the class of its target when the target is a node of the graph,
// else the target's id text. Rows borrow the edges' texts.
struct Internal {
  std::uint64_t target_class = 0;
  friend bool operator==(const Internal&, const Internal&) = default;
};
struct External {
  std::string_view target_id;
  friend bool operator==(const External&, const External&) = default;
};
struct IndexedPair {
  std::string_view label;
  std::variant<Internal, External> target;
  friend bool operator==(const IndexedPair&, const IndexedPair&) = default;
};

// One row per edge, in edge order. `node_index` maps node id text to node index; `classes` holds
// the current class of every node by index.
std::vector<IndexedPair> resolve_indexed_pairs(
    std::span<const IdentityEdge> edges,
    const import_hashmap::TextKeyedMap<std::size_t>& node_index,
    std::span<const std::uint64_t> classes);

// "unique:" followed by the identity in its hyphenated lower-case form.
std::string unique_key_text(const pcb::UuidV7& id);

// For every local pad (none when the list is absent): pad id to unique_key_text(pad id).
void unique_keys(const std::optional<std::vector<pcb::PcbLocalPad>>& pads,
                 import_hashmap::TextKeyedMap<std::string>& out);

// An identity node's id text and declaration name.
struct IdentityNode {
  std::string id;
  std::string declaration;
};

// Walks nodes and labels together up to the shorter: node id to "@" declaration ":" label.
void format_pairs_into_map(std::span<const IdentityNode> nodes, std::span<const std::string> labels,
                           import_hashmap::TextKeyedMap<std::string>& out);

// Inserts every layer key text longer than six characters that begins with "copper.";
// `key_of(part)` reads the key from wherever the part's shape keeps it.
template <class Part, class KeyOf>
void collect_copper_keys(std::span<const Part> parts, KeyOf key_of, std::set<std::string>& out) {
  for (const Part& part : parts) {
    const std::string_view key = key_of(part);
    if (key.size() > 6 && key.starts_with("copper.")) out.emplace(key);
  }
}

}  // namespace kicad_import::import_iter

namespace kicad_import::project {

// The net identities at `indices`, in index-list order. Every index must lie within `nets`.
std::vector<pcb::UuidV7> gather_net_refs_by_index(std::vector<std::size_t> indices,
                                                  std::span<const pcb::UuidV7> nets);

}  // namespace kicad_import::project

namespace kicad_import {

// A decimal integer text without leading zeros, with an optional minus ("0", "-0", "120").
class RetainedCoordinateText {
 public:
  // The value must be a JSON string matching ^-?(?:0|[1-9][0-9]*)$; another string fails with
  // "doesn't match pattern \"^-?(?:0|[1-9][0-9]*)$\"", another type with "invalid type: expected
  // a string".
  static base::Result<RetainedCoordinateText> from_json_value(const base::JsonValue& value);
  const std::string& text() const { return text_; }

 private:
  explicit RetainedCoordinateText(std::string text) : text_(std::move(text)) {}
  std::string text_;
};

}  // namespace kicad_import
