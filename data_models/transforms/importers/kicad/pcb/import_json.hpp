#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/json_value.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_error.hpp"

namespace kicad_import::import_json {

// Structural equality: same kind; numbers and strings by their exact text ("1" and "1.0"
// differ); arrays pairwise in order; objects by member count and, whatever the member order, each
// key of `a` found in `b` with an equal value.
bool value_eq(const base::JsonValue& a, const base::JsonValue& b);

// A deep copy of a list of values.
base::JsonArray value_array_clone(std::span<const base::JsonValue> values);

}  // namespace kicad_import::import_json

namespace kicad_import::project {

// The elements of an optional array member of the project's "net_settings" object: none when the
// member is absent or null; any other kind fails with the invalid input "project KEY must be an
// array or null".
ImportResult<std::span<const base::JsonValue>> optional_array_member(
    const base::JsonObject& net_settings, std::string_view key);

}  // namespace kicad_import::project

namespace kicad_import::import_hashmap {

// Hashes text with a seed drawn for each map when it is made, so that nothing can come to depend
// on the iteration order of one run; an output that needs an order sorts.
class SeededTextHash {
 public:
  using is_transparent = void;
  SeededTextHash();
  std::size_t operator()(std::string_view text) const;

 private:
  std::uint64_t seed_;
};

// A map from owned text to a value, looked up by exact bytes (no case or Unicode folding).
template <class V>
using TextKeyedMap = std::unordered_map<std::string, V, SeededTextHash, std::equal_to<>>;

template <class V>
const V* get_by_str(const TextKeyedMap<V>& map, std::string_view key) {
  if (map.empty()) return nullptr;
  const auto found = map.find(key);
  return found == map.end() ? nullptr : &found->second;
}

template <class V>
const V* get_by_string(const TextKeyedMap<V>& map, const std::string& key) {
  return get_by_str(map, std::string_view(key));
}

}  // namespace kicad_import::import_hashmap
