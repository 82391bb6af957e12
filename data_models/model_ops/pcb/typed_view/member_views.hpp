#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"
#include "data_models/model_ops/pcb/snapshot/native_snapshot.hpp"
#include "data_models/model_ops/pcb/typed_view/row_views.hpp"

// Views of single members of an admitted board: components with their footprint, the placement
// of a member, the materialization provenance of a board member copied from a footprint, and the
// pads and vias of the board and of placed footprints.
namespace pcb::typed_view {

// ---- Components and placement ---------------------------------------------------------------

// The component's placement record with its footprint definition; the component's cell is filled
// on first use and shared afterwards. Fails with "source index out of range" or "component
// footprint mismatch".
std::expected<ComponentFootprintView, TypedViewError> resolve_component_footprint(
    const NativePcbSnapshot& snapshot, std::size_t component, std::size_t footprint);

// Rotation by `rotation` degrees about the origin, then translation to `position`. Fails with
// "member position is absent" or "rotation angle is not finite".
base::Result<geom::GeomAffine2D> member_placement(const std::optional<geom::Coordinate2D>& position,
                                                  std::optional<double> rotation);

// Top or bottom from a placement side text, trimmed and compared without ASCII case; any other
// text fails with "unsupported component placement_side " and the text in quoted form.
enum class BoardSide : std::uint8_t { top, bottom };
base::Result<BoardSide> component_placement_side(std::string_view side);

// The construction profile's identity text when the board has a profile record.
std::optional<std::string> profile_id(const NativePcbSnapshot& snapshot);

// ---- Materialization provenance --------------------------------------------------------------

// The footprint list a materialized member was copied from.
enum class MemberKind : std::uint8_t { pad, via, hole, graphic, realization, feature };

// The three provenance texts of a board member copied from a footprint member, borrowed from its
// metadata: component, footprint, member.
struct MaterializedProvenance {
  std::string_view component{};
  std::string_view footprint{};
  std::string_view member{};
  friend bool operator==(const MaterializedProvenance&, const MaterializedProvenance&) = default;
};

// A provenance member: nothing when absent or null, its text when a string, else "materialization
// provenance must be a string".
base::Result<std::optional<std::string_view>> provenance_text(const JsonMap& metadata,
                                                              std::string_view name);

// Nothing when the member is not a materialized copy (or names a component or footprint the board
// does not have); the provenance when it resolves to exactly one footprint member; else its error.
base::Result<std::optional<MaterializedProvenance>> resolve_member_provenance(
    const NativePcbSnapshot& snapshot, const std::optional<JsonMap>& metadata,
    const std::optional<UuidV7>& owner, MemberKind kind);

// ---- Pads ------------------------------------------------------------------------------------

// One pad, board or footprint: its identities as texts, its owner, its provenance (board pads
// only) and its placement from `position` and `rot_deg`.
struct PadView {
  std::string id{};
  std::string padstack_ref{};
  std::optional<std::string> net_ref{};
  std::optional<std::string> hole_ref{};
  std::optional<std::string> owner{};
  std::optional<MaterializedProvenance> provenance{};
  geom::GeomAffine2D placement{};
};

// A board pad: fails with "source index out of range", "pad comp_ref conflicts with owner_ref",
// a provenance error or a placement error.
base::Result<PadView> resolve_pad_owner(const NativePcbSnapshot& snapshot, std::size_t pad);

// A pad of a footprint definition, without owner and provenance.
base::Result<PadView> footprint_pad_view(const PcbLocalPad& pad);

// How a component assigns one of its pads to a net.
struct NetAssignment {
  enum class Kind : std::uint8_t { not_assigned, unconnected, connected };
  Kind kind = Kind::not_assigned;
  std::string net{};  // connected only
  friend bool operator==(const NetAssignment&, const NetAssignment&) = default;
};

// One footprint pad seen through a placed component.
struct OccurrencePad {
  PadView pad_view{};  // owner: the component's identity
  ComponentFootprintView component_view{};
  NetAssignment net_assignment{};
  bool assignment_conflict = false;
  std::size_t pad_position = 0;
};

// Fails with "occurrence pad index out of range", "source index out of range" or the component
// view's message.
base::Result<OccurrencePad> resolve_occurrence_pad(const NativePcbSnapshot& snapshot,
                                                   std::size_t occurrence);

// ---- Vias ------------------------------------------------------------------------------------

struct ViaSourceView {
  std::string id{};
  std::string via_stack_ref{};
  std::optional<std::string> hole_ref{};
  std::optional<std::string> net_ref{};
  std::optional<std::string> owner{};
  std::optional<MaterializedProvenance> ownership{};
  std::optional<std::string> footprint_id{};
  std::optional<ComponentFootprintView> component{};
  bool occurrence = false;
  std::size_t source_row = 0;
  geom::GeomAffine2D placement{};
  // The span selectors a view may carry; both views of this module leave them absent.
  std::optional<LayerEndpoint> start_layer{};
  std::optional<LayerEndpoint> stop_layer{};
};

// A board via: "source index out of range", "via comp_ref conflicts with owner_ref", a provenance
// error or a placement error.
base::Result<ViaSourceView> board_via_view(const NativePcbSnapshot& snapshot, std::size_t via);
// A via of a placed footprint: "occurrence via index out of range", "source index out of range",
// the component view's message or a placement error.
base::Result<ViaSourceView> occurrence_via_view(const NativePcbSnapshot& snapshot,
                                                std::size_t occurrence);

// The names the board queries use for the two via views.
inline base::Result<ViaSourceView> resolve_via_owner(const NativePcbSnapshot& snapshot,
                                                     std::size_t via) {
  return board_via_view(snapshot, via);
}
inline base::Result<ViaSourceView> resolve_occurrence_via(const NativePcbSnapshot& snapshot,
                                                          std::size_t occurrence) {
  return occurrence_via_view(snapshot, occurrence);
}

}  // namespace pcb::typed_view
