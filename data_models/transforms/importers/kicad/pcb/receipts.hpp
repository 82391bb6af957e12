#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"

// The receipts an import hands to its companion: which canonical record each source layer, pad
// and via became.
namespace kicad_import {

// A KiCad layer name as written in the source and the layer definition registered for it.
struct LayerReceipt {
  std::string source_name;
  pcb::UuidV7 layer_ref;
  friend bool operator==(const LayerReceipt&, const LayerReceipt&) = default;
};

struct PadReceipt {
  std::optional<std::string> source_uuid;
  pcb::UuidV7 component_ref;
  pcb::UuidV7 member_ref;
  friend bool operator==(const PadReceipt&, const PadReceipt&) = default;
};

struct ViaReceipt {
  std::optional<std::string> source_uuid;
  std::int64_t source_index = 0;
  std::int64_t source_start = 0;
  std::int64_t source_end = 0;
  pcb::UuidV7 member_ref;
  friend bool operator==(const ViaReceipt&, const ViaReceipt&) = default;
};

}  // namespace kicad_import
