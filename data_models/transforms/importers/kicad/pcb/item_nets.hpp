#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/document.hpp"
#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_json.hpp"

namespace kicad_import {

// The canonical net of a board item from the net code and name it carries: code 0 or an empty
// name mean no net, an unknown code or name is "unknown net code" / "unknown net name" (the code
// looked up first), and two references that disagree are "net code/name disagree".
ImportResult<std::optional<pcb::UuidV7>> resolve_item_net(
    const kicad::PcbNetRef& net, const std::map<std::int64_t, pcb::UuidV7>& by_code,
    const import_hashmap::TextKeyedMap<pcb::UuidV7>& by_name);

}  // namespace kicad_import
