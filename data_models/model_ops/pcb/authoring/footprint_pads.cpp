#include "data_models/model_ops/pcb/authoring/footprint_pads.hpp"

#include <cmath>
#include <utility>

#include "data_models/model_ops/pcb/authoring/batches.hpp"

namespace pcb::authoring {

AuthoringResult<AuthoringHandle> add_footprint_padstack(PcbFootprintBuilder& footprint,
                                                        PadstackRecipe recipe) {
  TARN_TRY_STATUS(validate_padstack(recipe));
  std::string key = footprint.next_padstack_key();
  const UuidV7 id = footprint.allocator().next();
  PcbLocalPadstack padstack{.id = id,
                            .key = std::move(key),
                            .metadata = std::move(recipe.metadata),
                            .name = std::move(recipe.name),
                            .native_ctx = std::move(recipe.native_ctx),
                            .passthrough = std::move(recipe.passthrough),
                            .plating = recipe.plating};
  if (!recipe.layers.empty()) {
    padstack.layers = collect_padstack_layers_b(footprint.allocator(), std::move(recipe.layers));
  }
  if (!recipe.outer_layers.empty()) padstack.outer_layers = std::move(recipe.outer_layers);
  if (recipe.cut) padstack.cuts.emplace().push_back(build_padstack_cut(*recipe.cut, "cut.k1"));
  footprint.append_padstack(std::move(padstack));
  return AuthoringHandle{.id = id, .owner = footprint.definition.id};
}

AuthoringResult<PadHandle> add_footprint_pad(PcbFootprintBuilder& footprint,
                                             const AuthoringHandle& padstack, PadSpec request) {
  if (!std::isfinite(request.rot_deg)) {
    return std::unexpected(BoardAuthoringError::non_finite_rotation());
  }
  if (!(padstack.owner == footprint.definition.id) || !footprint.padstack_position(padstack.id)) {
    return std::unexpected(
        BoardAuthoringError::refused("padstack handle does not belong to this footprint"));
  }
  const UuidV7 id = footprint.allocator().next();
  PcbLocalPad pad{.id = id,
                  .metadata = std::move(request.metadata),
                  .native_ctx = std::move(request.native_ctx),
                  .padstack_ref = padstack.id,
                  .passthrough = std::move(request.passthrough),
                  .position = request.position,
                  .rot_deg = request.rot_deg};
  if (!request.designator.empty()) pad.designator = request.designator;
  footprint.append_pad(std::move(pad));
  return PadHandle{.designator = std::move(request.designator), .id = id};
}

}  // namespace pcb::authoring

namespace pcb::authoring::holes {

AuthoringResult<UuidV7> attach_pad_hole(PcbFootprintBuilder& footprint, const PadHandle& handle,
                                        HoleSpec request) {
  const std::optional<std::size_t> position = footprint.pad_position(handle.id);
  if (!position) {
    return std::unexpected(
        BoardAuthoringError::about(BoardAuthoringError::Kind::PadNotInFootprint, handle.id));
  }
  if ((*footprint.definition.pads)[*position].hole_ref) {
    return std::unexpected(BoardAuthoringError::refused("pad already has an attached hole"));
  }
  if (!std::isfinite(request.rot_deg)) {
    return std::unexpected(BoardAuthoringError::non_finite_rotation());
  }
  if (!request.start_layer_key.text().starts_with("copper.") ||
      !request.stop_layer_key.text().starts_with("copper.")) {
    return std::unexpected(
        BoardAuthoringError::refused("hole span endpoints must be exact local copper selectors"));
  }
  if (const auto* slot = std::get_if<PcbSlotHoleProfile>(&request.profile);
      slot && slot->geom.width < 1) {
    return std::unexpected(
        BoardAuthoringError::invalid_geometry("physical slot width must be positive"));
  }
  const UuidV7 id = footprint.allocator().next();
  PcbFootprintDefinition& definition = footprint.definition;
  if (!definition.holes) definition.holes.emplace();
  definition.holes->push_back(PcbLocalHole{.id = id,
                                           .metadata = std::move(request.metadata),
                                           .native_ctx = std::move(request.native_ctx),
                                           .owner_ref = handle.id,
                                           .passthrough = std::move(request.passthrough),
                                           .plating = request.plating,
                                           .position = request.position,
                                           .process = request.process,
                                           .profile = std::move(request.profile),
                                           .rot_deg = request.rot_deg,
                                           .start_layer_key = std::move(request.start_layer_key),
                                           .stop_layer_key = std::move(request.stop_layer_key)});
  (*definition.pads)[*position].hole_ref = id;
  return id;
}

}  // namespace pcb::authoring::holes
