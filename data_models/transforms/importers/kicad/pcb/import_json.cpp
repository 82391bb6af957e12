#include "data_models/transforms/importers/kicad/pcb/import_json.hpp"

#include <atomic>
#include <random>
#include <vector>

namespace kicad_import::import_json {

namespace {

// Objects up to this size are compared by scanning; larger ones through an index of `b`.
constexpr std::size_t kScanLimit = 8;

bool object_eq(const base::JsonObject& a, const base::JsonObject& b) {
  if (a.size() != b.size()) return false;
  if (a.size() <= kScanLimit) {
    for (const auto& [key, value] : a) {
      const base::JsonValue* other = base::find_member(b, key);
      if (other == nullptr || !value_eq(value, *other)) return false;
    }
    return true;
  }
  std::unordered_map<std::string_view, const base::JsonValue*> index;
  index.reserve(b.size());
  for (const auto& [key, value] : b) index.emplace(key, &value);
  for (const auto& [key, value] : a) {
    const auto found = index.find(key);
    if (found == index.end() || !value_eq(value, *found->second)) return false;
  }
  return true;
}

}  // namespace

bool value_eq(const base::JsonValue& a, const base::JsonValue& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case base::JsonValue::Kind::null:
      return true;
    case base::JsonValue::Kind::boolean:
      return a.as_bool() == b.as_bool();
    case base::JsonValue::Kind::number:
      return a.number_text() == b.number_text();
    case base::JsonValue::Kind::string:
      return a.as_string() == b.as_string();
    case base::JsonValue::Kind::array: {
      const base::JsonArray& x = a.as_array();
      const base::JsonArray& y = b.as_array();
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i) {
        if (!value_eq(x[i], y[i])) return false;
      }
      return true;
    }
    case base::JsonValue::Kind::object:
      break;
  }
  return object_eq(a.as_object(), b.as_object());
}

base::JsonArray value_array_clone(std::span<const base::JsonValue> values) {
  return base::JsonArray(values.begin(), values.end());
}

}  // namespace kicad_import::import_json

namespace kicad_import::project {

ImportResult<std::span<const base::JsonValue>> optional_array_member(
    const base::JsonObject& net_settings, std::string_view key) {
  const base::JsonValue* member = base::find_member(net_settings, key);
  if (member == nullptr || member->is_null()) return std::span<const base::JsonValue>();
  if (const base::JsonArray* elements = member->if_array()) {
    return std::span<const base::JsonValue>(*elements);
  }
  return std::unexpected(
      KicadImportError::invalid_input("project " + std::string(key) + " must be an array or null"));
}

}  // namespace kicad_import::project

namespace kicad_import::import_hashmap {

namespace {

std::uint64_t next_seed() {
  static const std::uint64_t process_seed = [] {
    std::random_device device;
    return (std::uint64_t(device()) << 32) ^ device();
  }();
  static std::atomic<std::uint64_t> counter{0};
  // A splitmix step spreads consecutive counters over the whole word.
  std::uint64_t z = process_seed + 0x9e3779b97f4a7c15ULL * (counter.fetch_add(1) + 1);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

}  // namespace

SeededTextHash::SeededTextHash() : seed_(next_seed()) {}

std::size_t SeededTextHash::operator()(std::string_view text) const {
  std::uint64_t h = std::hash<std::string_view>{}(text) ^ seed_;
  h = (h ^ (h >> 33)) * 0xff51afd7ed558ccdULL;
  return static_cast<std::size_t>(h ^ (h >> 33));
}

}  // namespace kicad_import::import_hashmap
