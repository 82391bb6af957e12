#include "data_models/transforms/importers/kicad/pcb/item_nets.hpp"

namespace kicad_import {

ImportResult<std::optional<pcb::UuidV7>> resolve_item_net(
    const kicad::PcbNetRef& net, const std::map<std::int64_t, pcb::UuidV7>& by_code,
    const import_hashmap::TextKeyedMap<pcb::UuidV7>& by_name) {
  // Each reference: nothing said, "no net", or a net.
  std::optional<std::optional<pcb::UuidV7>> from_code;
  if (net.code) {
    if (*net.code == 0) {
      from_code.emplace();
    } else {
      const auto found = by_code.find(*net.code);
      if (found == by_code.end())
        return std::unexpected(KicadImportError::invalid_input("unknown net code"));
      from_code.emplace(found->second);
    }
  }
  std::optional<std::optional<pcb::UuidV7>> from_name;
  if (net.name) {
    if (net.name->empty()) {
      from_name.emplace();
    } else {
      const pcb::UuidV7* found = import_hashmap::get_by_str(by_name, *net.name);
      if (!found) return std::unexpected(KicadImportError::invalid_input("unknown net name"));
      from_name.emplace(*found);
    }
  }
  if (from_code && from_name && *from_code != *from_name) {
    return std::unexpected(KicadImportError::invalid_input("net code/name disagree"));
  }
  if (from_code) return *from_code;
  if (from_name) return *from_name;
  return std::optional<pcb::UuidV7>();
}

}  // namespace kicad_import

namespace kicad_import {

ImportResult<std::optional<pcb::UuidV7>> resolve_item_net(const kicad::PcbNetRef& reference,
                                                          const NetMaps& nets) {
  static const std::map<std::int64_t, pcb::UuidV7> no_codes;
  static const import_hashmap::TextKeyedMap<pcb::UuidV7> no_names;
  return resolve_item_net(reference, nets.by_code ? *nets.by_code : no_codes,
                          nets.by_name ? *nets.by_name : no_names);
}

}  // namespace kicad_import
