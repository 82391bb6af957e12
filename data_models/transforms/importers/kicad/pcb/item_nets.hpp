#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/document.hpp"
#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_error.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_json.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_order.hpp"

namespace kicad_import {

// The canonical net of a board item from the net code and name it carries: code 0 or an empty
// name mean no net, an unknown code or name is "unknown net code" / "unknown net name" (the code
// looked up first), and two references that disagree are "net code/name disagree".
ImportResult<std::optional<pcb::UuidV7>> resolve_item_net(
    const kicad::PcbNetRef& net, const std::map<std::int64_t, pcb::UuidV7>& by_code,
    const import_hashmap::TextKeyedMap<pcb::UuidV7>& by_name);

// The board's nets as the nets stage indexed them.
struct NetMaps {
  const std::map<std::int64_t, pcb::UuidV7>* by_code = nullptr;
  const import_hashmap::TextKeyedMap<pcb::UuidV7>* by_name = nullptr;
};

ImportResult<std::optional<pcb::UuidV7>> resolve_item_net(const kicad::PcbNetRef& reference,
                                                          const NetMaps& nets);

// The rank of a copper layer key in board stack order (copper.all, copper.top, copper.inner.all,
// copper.inner.N by N, copper.bottom); the one ordering rule of copper selectors.
inline import_order::CopperSelectorKey copper_layer_order_key(std::string_view key) {
  return import_order::parse_copper_layer_selector(key);
}

}  // namespace kicad_import
