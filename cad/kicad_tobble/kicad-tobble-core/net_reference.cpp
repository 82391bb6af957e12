#include "cad/kicad_tobble/kicad-tobble-core/net_reference.hpp"

namespace kicad {

TypedNetRef resolve_pcb_net_ref(TypedNetRef reference, const PcbNetTable& table) {
  if (reference.code && (!reference.name || reference.name->empty())) {
    const auto found = table.names_by_code.find(*reference.code);
    if (found != table.names_by_code.end() && !found->second.empty()) {
      reference.name = found->second;
    }
    return reference;
  }
  if (!reference.code && reference.name) {
    const auto found = table.codes_by_name.find(*reference.name);
    if (found != table.codes_by_name.end()) reference.code = found->second;
  }
  return reference;
}

}  // namespace kicad
