#pragma once

#include <algorithm>
#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json_value.hpp"

// The fixed orders of the importer's sorted outputs. Texts order by their UTF-8 bytes as unsigned
// values, the shorter of two texts first when one is a prefix of the other; there is no case
// folding, locale or numeric awareness ("a10" before "a9").
namespace kicad_import::import_order {

// Byte order of two texts (std::string_view compares through char_traits<char>, which orders
// bytes as unsigned values).
inline bool text_less(std::string_view a, std::string_view b) { return a < b; }

// Text, then index ascending: records with equal texts keep their input order.
void sort_text_index_pairs(std::vector<std::pair<std::string, std::size_t>>& pairs);

// First text, then second text.
void sort_text_pairs(std::vector<std::pair<std::string, std::string>>& pairs);

// The sort key of a canonical copper selector: "copper.all" (0, 0), "copper.top" (1, 0),
// "copper.inner.all" (2, 0), "copper.inner.N" with N decimal (an optional "+", value within 32
// bits) (3, N), "copper.bottom" (4, 0); any other text (3, 0).
struct CopperSelectorKey {
  std::uint8_t group = 3;
  std::uint32_t inner = 0;
  friend auto operator<=>(const CopperSelectorKey&, const CopperSelectorKey&) = default;
};
CopperSelectorKey parse_copper_layer_selector(std::string_view selector);

// Stable sort of records by the key of the copper selector `selector_of(record)` gives.
template <class T, class SelectorOf>
void sort_by_copper_selector(std::vector<T>& records, SelectorOf selector_of) {
  std::stable_sort(records.begin(), records.end(), [&](const T& a, const T& b) {
    return parse_copper_layer_selector(selector_of(a)) <
           parse_copper_layer_selector(selector_of(b));
  });
}

// The IEEE 754 total order of doubles as a signed integer: -NaN < -inf < ... < -0 < +0 < ... <
// +inf < +NaN.
inline std::int64_t total_order_key(double value) {
  const auto bits = std::bit_cast<std::int64_t>(value);
  return bits < 0 ? bits ^ std::numeric_limits<std::int64_t>::max() : bits;
}

// Stable sort, largest key first under the total order.
template <class T, class KeyOf>
void sort_by_key_descending(std::vector<T>& records, KeyOf key_of) {
  std::stable_sort(records.begin(), records.end(), [&](const T& a, const T& b) {
    return total_order_key(key_of(a)) > total_order_key(key_of(b));
  });
}

// The members of one object by key; keys are unique, so the order is total.
void sort_object_members(base::JsonObject& members);

// The resource names of a limitation text.
void sort_resource_names(std::vector<std::string>& names);

// A board STEP file remembered by the model append step.
template <class Handle>
struct RememberedStepFile {
  std::string digest;
  std::string name;
  Handle handle;
};

// Digest, then name; equal keys keep their order.
template <class Handle>
void sort_remembered_step_files(std::vector<RememberedStepFile<Handle>>& files) {
  std::stable_sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
    if (a.digest != b.digest) return text_less(a.digest, b.digest);
    return text_less(a.name, b.name);
  });
}

}  // namespace kicad_import::import_order
