#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace kicad {

// The net of a typed board item as written: a code, a name, both or neither.
struct TypedNetRef {
  std::optional<std::int64_t> code;
  std::optional<std::string> name;
  friend bool operator==(const TypedNetRef&, const TypedNetRef&) = default;
};

// The board's top-level net declarations, both ways.
struct PcbNetTable {
  std::map<std::int64_t, std::string> names_by_code;
  std::map<std::string, std::int64_t, std::less<>> codes_by_name;
};

// Completes a code-only reference with its non-empty name, or a name-only reference with its
// code. Never fails and never checks that a code and a name agree.
TypedNetRef resolve_pcb_net_ref(TypedNetRef reference, const PcbNetTable& table);

}  // namespace kicad
