#pragma once

#include <utility>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/document.hpp"

namespace kicad {

// The net reference of a typed board item and its completion from the board's net table live
// with the typed board document; these names read better where readers complete nets.
using TypedNetRef = PcbNetRef;

inline TypedNetRef resolve_pcb_net_ref(TypedNetRef reference, const PcbNetTable& table) {
  return resolve_pcb_net_ref(table, std::move(reference));
}

}  // namespace kicad
