#include "data_models/model_ops/pcb/authoring/pours.hpp"

#include <unordered_set>
#include <utility>

#include "base/unicode_space.hpp"
#include "data_models/model_ops/geom/semantic/validate_geometry.hpp"
#include "data_models/model_ops/pcb/authoring/batches.hpp"

namespace pcb::pours {

namespace {

using authoring::BoardAuthoringError;
using Kind = BoardAuthoringError::Kind;

std::unexpected<BoardAuthoringError> refuse(std::string_view text) {
  return std::unexpected(BoardAuthoringError::refused(text));
}

AuthoringStatus require_copper_layer(const PcbBoardBuilder& board, const UuidV7& layer) {
  const auto& registry = board.board.construction.layer_registry;
  if (registry) {
    for (const PcbLayerDefinition& definition : *registry) {
      if (definition.id == layer && authoring::layer_counts_as_copper(definition)) return {};
    }
  }
  return std::unexpected(BoardAuthoringError::about(Kind::LayerNotCopper, layer));
}

AuthoringStatus require_net(PcbBoardBuilder& board, const std::optional<UuidV7>& net) {
  if (!net || board.net_position(*net)) return {};
  return std::unexpected(BoardAuthoringError::about(Kind::NetNotRegistered, *net));
}

}  // namespace

AuthoringResult<geom::GeomArea2D> validate_copper_area(geom::GeomArea2D area) {
  if (!geom::semantic::validate_geometry(geom::GeomValue(area))) {
    return std::unexpected(BoardAuthoringError::invalid_geometry("invalid copper area"));
  }
  return area;
}

AuthoringResult<UuidV7> add_copper_pour(PcbBoardBuilder& board, CopperPourRequest request) {
  TARN_TRY_STATUS(require_copper_layer(board, request.layer_ref));
  TARN_TRY_STATUS(require_net(board, request.net_ref));
  auto boundary = validate_copper_area(std::move(request.boundary));
  if (!boundary) return std::unexpected(std::move(boundary).error());
  const UuidV7 id = board.allocator().next();
  if (!board.board.features) board.board.features.emplace();
  board.board.features->push_back(
      PcbBoardCopperPour{.boundary = std::move(*boundary),
                         .id = id,
                         .layer_ref = request.layer_ref,
                         .mask_paste_policy = std::move(request.mask_paste_policy),
                         .metadata = std::move(request.metadata),
                         .native_ctx = std::move(request.native_ctx),
                         .net_ref = request.net_ref,
                         .owner_type = "board",
                         .passthrough = std::move(request.passthrough),
                         .pour_policy = std::move(request.pour_policy)});
  return id;
}

AuthoringResult<UuidV7> realize_pour(PcbBoardBuilder& board, PourRealizationRequest request) {
  if (base::is_blank(request.gen_key) || request.inputs.empty() ||
      request.inputs.front().kind == PourInputKind::cutout) {
    return refuse("pour realization requires generator identity and a primary pour");
  }
  std::unordered_set<UuidV7, authoring::UuidHash> pours;
  for (const PourInput& input : request.inputs) {
    if (input.kind == PourInputKind::pour) pours.insert(input.id);
  }
  std::unordered_set<UuidV7, authoring::UuidHash> seen;
  UuidV7 shared_layer{};
  std::optional<UuidV7> shared_net;
  for (std::size_t i = 0; i < request.inputs.size(); ++i) {
    const PourInput& input = request.inputs[i];
    if (!seen.insert(input.id).second) return refuse("duplicate pour realization input");
    const PcbBoardBuilder::FeatureMatch match = board.find_feature(input.id);
    const PcbBoardFeature* feature =
        match.position ? &(*board.board.features)[*match.position] : nullptr;
    const auto* pour = feature && input.kind == PourInputKind::pour
                           ? std::get_if<PcbBoardCopperPour>(feature)
                           : nullptr;
    const auto* cutout = feature && input.kind == PourInputKind::cutout
                             ? std::get_if<PcbBoardCopperPourCutout>(feature)
                             : nullptr;
    if (!pour && !cutout)
      return refuse("pour realization input does not resolve with its declared kind");
    if (cutout && cutout->affected_pour_refs && !cutout->affected_pour_refs->empty()) {
      bool affects = false;
      for (const UuidV7& ref : *cutout->affected_pour_refs) affects |= pours.contains(ref);
      if (!affects) return refuse("cutout does not affect any input pour");
    }
    const UuidV7& layer = pour ? pour->layer_ref : cutout->layer_ref;
    if (i == 0) {
      shared_layer = layer;
      shared_net = pour->net_ref;
      continue;
    }
    if (layer != shared_layer || (pour && pour->net_ref != shared_net)) {
      return refuse("pour realization inputs must share layer and net");
    }
  }
  TARN_TRY_STATUS(require_copper_layer(board, shared_layer));
  TARN_TRY_STATUS(require_net(board, shared_net));
  std::vector<PcbBoardCopperAreaFragment> fragments;
  fragments.reserve(request.fragments.size());
  for (PourFragmentRequest& fragment : request.fragments) {
    const bool agrees = fragment.layer_ref == shared_layer &&
                        (!fragment.net_ref || (shared_net && *fragment.net_ref == *shared_net));
    if (!agrees) return refuse("pour fragment layer/net disagrees with its inputs");
    auto area = validate_copper_area(std::move(fragment.geom));
    if (!area) return std::unexpected(std::move(area).error());
    fragment.geom = std::move(*area);
    fragments.push_back(std::move(fragment));
  }

  PcbBoardRealization realization;
  realization.id = board.allocator().next();
  realization.gen_key = std::move(request.gen_key);
  realization.generator_version = std::move(request.generator_version);
  realization.geom.emplace();
  for (PcbBoardCopperAreaFragment& fragment :
       authoring::collect_pour_fill_fragments(board.allocator(), std::move(fragments))) {
    realization.geom->push_back(std::move(fragment));
  }
  realization.input_refs.emplace();
  for (const PourInput& input : request.inputs) realization.input_refs->push_back(input.id);
  realization.metadata = std::move(request.metadata);
  realization.native_ctx = std::move(request.native_ctx);
  realization.passthrough = std::move(request.passthrough);
  const UuidV7 id = realization.id;
  if (!board.board.realizations) board.board.realizations.emplace();
  board.board.realizations->push_back(std::move(realization));
  return id;
}

}  // namespace pcb::pours
