#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "data_models/model_ops/pcb/authoring/land_presence.hpp"
#include "data_models/model_ops/pcb/query/land_presence_rows.hpp"

// The last decision an import makes about copper: the land-presence requests of pads and vias,
// with the entries the board already carries, become the board's sparse `land_presence` list,
// narrowed to the layers of the primary physical copper order on which each member's recipe
// really has a land. Members outside the simple model (materialized copies, square or routed cuts,
// advanced drilling, blind or buried cuts and holes, recipe layers off the primary stack) are
// refused with a message rather than approximated.
namespace pcb::land_presence {

using query::ComponentContext;

// The label under which the board is admitted for the pass.
inline constexpr std::string_view kSnapshotLabel = "authoring-land-presence";
inline constexpr std::string_view kSnapshotOwnerError =
    "land-presence snapshot retained an unexpected board owner";

// ---- Per-member operations -------------------------------------------------------------------

// A plain board pad whose padstack lies in the primary copper order and whose cuts and hole are
// simple through holes; its padstack's position in the snapshot's padstack list.
base::Result<std::size_t> check_board_pad_member(const NativePcbSnapshot& snapshot,
                                                 const PcbQuerySession& session, std::size_t pad);

// The candidate layers (in their order) on which the padstack's winning recipe layer is a land.
base::Result<std::vector<UuidV7>> padstack_land_layers(const NativePcbSnapshot& snapshot,
                                                       const PcbQuerySession& session,
                                                       std::size_t padstack,
                                                       const ComponentContext* component,
                                                       std::span<const std::string> candidates);

// The candidate layers on which the via has copper; none at all is refused.
base::Result<std::vector<UuidV7>> via_copper_layers(const NativePcbSnapshot& snapshot,
                                                    const PcbQuerySession& session,
                                                    const typed_view::ViaSourceView& via,
                                                    std::span<const std::string> candidates);

// A cut or hole from the first to the last layer of the primary copper order, given by layer
// identity (board records) or by layer key for a component (footprint records).
base::Status check_board_through_span(const PcbQuerySession& session,
                                      const std::optional<UuidV7>& start,
                                      const std::optional<UuidV7>& stop);
base::Status check_local_through_span(const PcbQuerySession& session,
                                      const ComponentContext* component,
                                      const std::optional<PcbLayerKey>& start,
                                      const std::optional<PcbLayerKey>& stop);

// The board layer a footprint layer key lands on for a component, its bindings validated first.
base::Result<std::string> resolve_component_layer_identity(const PcbQuerySession& session,
                                                           const ComponentContext* component,
                                                           std::string_view key);

// ---- Resolution ------------------------------------------------------------------------------

// A request or an entry the board carries; absent layers ask for no override.
struct LandPresenceRecord {
  std::optional<std::vector<UuidV7>> layer_refs{};
  UuidV7 member_ref{};
  std::optional<UuidV7> component_ref{};
};

// The record's key as texts: the component (absent for a board member), then the member.
struct RequestKeyTexts {
  std::optional<std::string> component{};
  std::string member{};
  std::string text() const { return owned_key(component, member); }
};
RequestKeyTexts request_key_texts(const LandPresenceRecord& record);

// Board members before placed footprint members; components by their position in the board;
// pads before vias; then by position.
struct LandPresenceOrderKey {
  std::uint64_t owner_kind = 0;
  std::uint64_t component_ordinal = 0;
  std::uint64_t member_kind = 0;
  std::uint64_t index = 0;
  friend auto operator<=>(const LandPresenceOrderKey&, const LandPresenceOrderKey&) = default;
};

struct ResolvedLandPresence {
  LandPresenceOrderKey key{};
  PcbLandPresence entry{};
};

// The position of a copper layer in the primary copper order; the layer must be in it.
std::uint64_t copper_ordinal(const PcbQuerySession& session, const UuidV7& layer);

// Appends the record's entry narrowed to the recipe lands `lands` (in copper order): nothing
// without a layer list or when it keeps every land; "present layer is absent from the resolved
// member recipe or span" when it names a layer without a land.
base::Status narrow_to_recipe_lands(std::vector<ResolvedLandPresence>& out,
                                    const LandPresenceOrderKey& key,
                                    const LandPresenceRecord& record,
                                    std::span<const UuidV7> lands);

// Replaces the board's `land_presence` by the resolved entries of the requests and of the
// entries it carried; a failure text otherwise. The board is moved through a snapshot and back.
base::Result<PcbBoard> resolve_land_presence(
    PcbBoard board, std::span<const authoring::LandPresenceRequest> requests);

}  // namespace pcb::land_presence
