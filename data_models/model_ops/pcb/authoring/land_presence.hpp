#pragma once

#include <optional>
#include <vector>

#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"

// A request that a pad or via member has lands exactly on the given copper layers: made by the
// import where the source decides land presence per layer (unused-layer removal, non-plated holes)
// and resolved into the board's `land_presence` when the import finishes.
namespace pcb::authoring {

enum class LandPresenceKind { Pad, Via };

struct LandPresenceRequest {
  LandPresenceKind kind = LandPresenceKind::Pad;
  // Canonical copper layer references, in the order the source states them.
  std::vector<UuidV7> layer_refs{};
  UuidV7 member_ref{};
  std::optional<UuidV7> component_ref{};
  friend bool operator==(const LandPresenceRequest&, const LandPresenceRequest&) = default;
};

}  // namespace pcb::authoring
