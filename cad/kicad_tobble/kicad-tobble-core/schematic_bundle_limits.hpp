#pragma once

#include <cstdint>

namespace kicad {

// Read limits of a project's schematic sources. The project settings reader uses the three
// fields below; the schematic reader's own bounds belong beside them.
struct SchematicBundleLimits {
  std::uint64_t max_source_bytes = 67'108'864;
  std::uint64_t max_depth = 512;
  std::uint64_t max_bus_aliases_per_source = 1'000'000;
  std::uint64_t max_bus_alias_members_per_source = 8'000'000;
  std::uint64_t max_decoded_string_bytes = 67'108'864;
};

}  // namespace kicad
