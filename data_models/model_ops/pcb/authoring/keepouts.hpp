#pragma once

#include <optional>
#include <vector>

#include "data_models/model_ops/pcb/authoring/context.hpp"

// Board keepouts: an area on a set of board layers inside which some kinds of objects may not be
// placed.
namespace pcb::authoring {

struct BoardKeepoutRequest {
  PcbKeepoutGeometry geom{};
  std::vector<PcbKeepoutTarget> restricted_targets{};
  std::vector<UuidV7> layer_refs{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
};

// Checks the layer scope (not empty, no repeat, every layer registered, in scope order), then the
// targets (no repeat), then the geometry; appends a board-owned keepout and returns its identity.
AuthoringResult<UuidV7> add_board_keepout(PcbBoardBuilder& board, BoardKeepoutRequest request);

}  // namespace pcb::authoring
