#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kicad {

// A symbol's list position by its name with or without library prefix ("Device:R" or "R");
// when both forms are in the map the earlier position wins.
template <class Map>
std::optional<std::uint64_t> lookup_string_index_entry(const Map& map, std::string_view name) {
  if (name.empty() || map.empty()) return std::nullopt;
  std::optional<std::uint64_t> whole;
  if (const auto found = map.find(std::string(name)); found != map.end()) whole = found->second;
  std::optional<std::uint64_t> bare;
  if (const auto colon = name.rfind(':'); colon != std::string_view::npos) {
    if (const auto found = map.find(std::string(name.substr(colon + 1))); found != map.end()) {
      bare = found->second;
    }
  }
  if (whole && bare) return std::min(*whole, *bare);
  return whole ? whole : bare;
}

}  // namespace kicad
