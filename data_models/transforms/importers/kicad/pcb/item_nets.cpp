#include "data_models/transforms/importers/kicad/pcb/item_nets.hpp"

namespace kicad_import {

ImportResult<std::optional<pcb::UuidV7>> resolve_item_net(const kicad::PcbNetRef& reference,
                                                          const NetMaps& nets) {
  // Each present reference says "no net" (nullopt) or names a net.
  std::optional<std::optional<pcb::UuidV7>> by_code;
  if (reference.code) {
    if (*reference.code == 0) {
      by_code.emplace();
    } else {
      if (!nets.by_code || !nets.by_code->contains(*reference.code)) {
        return std::unexpected(KicadImportError::invalid_input("unknown net code"));
      }
      by_code.emplace(nets.by_code->at(*reference.code));
    }
  }
  std::optional<std::optional<pcb::UuidV7>> by_name;
  if (reference.name) {
    if (reference.name->empty()) {
      by_name.emplace();
    } else {
      const pcb::UuidV7* found =
          nets.by_name ? import_hashmap::get_by_string(*nets.by_name, *reference.name) : nullptr;
      if (!found) return std::unexpected(KicadImportError::invalid_input("unknown net name"));
      by_name.emplace(*found);
    }
  }
  if (by_code && by_name && *by_code != *by_name) {
    return std::unexpected(KicadImportError::invalid_input("net code/name disagree"));
  }
  if (by_code) return *by_code;
  if (by_name) return *by_name;
  return std::optional<pcb::UuidV7>();
}

}  // namespace kicad_import
