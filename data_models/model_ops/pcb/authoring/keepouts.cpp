#include "data_models/model_ops/pcb/authoring/keepouts.hpp"

#include <set>
#include <unordered_set>
#include <utility>

#include "data_models/model_ops/geom/semantic/validate_geometry.hpp"

namespace pcb::authoring {

AuthoringResult<UuidV7> add_board_keepout(PcbBoardBuilder& board, BoardKeepoutRequest request) {
  if (request.layer_refs.empty()) {
    return std::unexpected(
        BoardAuthoringError::refused("keepout board-layer scope must not be empty"));
  }
  std::unordered_set<UuidV7, UuidHash> registered;
  if (board.board.construction.layer_registry) {
    for (const PcbLayerDefinition& layer : *board.board.construction.layer_registry) {
      registered.insert(layer.id);
    }
  }
  std::unordered_set<UuidV7, UuidHash> seen;
  for (const UuidV7& layer : request.layer_refs) {
    if (!seen.insert(layer).second) {
      return std::unexpected(BoardAuthoringError::refused("duplicate keepout layer reference"));
    }
    if (!registered.contains(layer)) {
      return std::unexpected(
          BoardAuthoringError::about(BoardAuthoringError::Kind::LayerNotRegistered, layer));
    }
  }
  std::set<PcbKeepoutTarget> targets;
  for (const PcbKeepoutTarget target : request.restricted_targets) {
    if (!targets.insert(target).second) {
      return std::unexpected(BoardAuthoringError::refused("duplicate keepout restricted target"));
    }
  }
  const bool valid = std::visit(
      [](const auto& geometry) {
        return geom::semantic::validate_geometry(geom::GeomValue(geometry)).has_value();
      },
      request.geom);
  if (!valid) {
    return std::unexpected(BoardAuthoringError::invalid_geometry("invalid keepout geometry"));
  }
  const UuidV7 id = board.allocator().next();
  if (!board.board.features) board.board.features.emplace();
  board.board.features->push_back(
      PcbBoardKeepout{.geom = std::move(request.geom),
                      .id = id,
                      .keepout_policy = PcbKeepoutPolicy{std::move(request.restricted_targets)},
                      .layer_scope = PcbBoardLayerScope{std::move(request.layer_refs)},
                      .metadata = std::move(request.metadata),
                      .native_ctx = std::move(request.native_ctx),
                      .owner_type = "board",
                      .passthrough = std::move(request.passthrough)});
  return id;
}

}  // namespace pcb::authoring
