#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data_models/model_ops/pcb/authoring/context.hpp"

// Copper pours: the authored intent (boundary, layer, net, pour policy) and the realizations that
// hold a fill the source CAD program computed for it.
namespace pcb::pours {

using authoring::AuthoringResult;
using authoring::AuthoringStatus;
using authoring::PcbBoardBuilder;

// The one check of a copper area: the area unchanged when the geometry kernel accepts it, else the
// invalid-geometry refusal "invalid copper area" (the kernel's own text is dropped).
AuthoringResult<geom::GeomArea2D> validate_copper_area(geom::GeomArea2D area);

struct CopperPourRequest {
  UuidV7 layer_ref{};
  std::optional<UuidV7> net_ref{};
  geom::GeomArea2D boundary{};
  std::optional<PcbPourPolicy> pour_policy{};
  std::optional<PcbPrimitiveMaskPastePolicy> mask_paste_policy{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
};

// Appends a board-owned copper pour after checking its copper layer, its net and its boundary;
// returns its identity.
AuthoringResult<UuidV7> add_copper_pour(PcbBoardBuilder& board, CopperPourRequest request);

enum class PourInputKind : std::uint8_t { pour, cutout };

struct PourInput {
  PourInputKind kind = PourInputKind::pour;
  UuidV7 id{};
};

// One fill fragment: a copper area fragment whose identity, coordinate frame and purpose the
// realization gives it.
using PourFragmentRequest = PcbBoardCopperAreaFragment;

struct PourRealizationRequest {
  std::vector<PourInput> inputs{};
  std::string gen_key{};
  std::optional<std::string> generator_version{};
  std::vector<PourFragmentRequest> fragments{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
};

// Records a fill realization of pours (and the cutouts that affect them) sharing one copper layer
// and net; every refusal comes before any identity is drawn. Returns the realization's identity.
AuthoringResult<UuidV7> realize_pour(PcbBoardBuilder& board, PourRealizationRequest request);

}  // namespace pcb::pours
