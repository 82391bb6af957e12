#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "data_models/model_ops/pcb/snapshot/native_snapshot.hpp"

// Index-checked views of single rows of an admitted board: each view checks the position, then
// copies out the few fields its callers need, identities as 36-character lower-case text.
namespace pcb::typed_view {

inline constexpr std::string_view kSourceIndexOutOfRange = "source index out of range";

// A located board error: the member path or relation that failed, the message and a kind code (2
// for an unresolved relation, 5 for an index failure).
struct PcbQueryError {
  std::string path{};
  std::string message{};
  std::uint32_t kind = 0;
  friend bool operator==(const PcbQueryError&, const PcbQueryError&) = default;
};

// A message as an index failure: path "pcb", kind 5.
PcbQueryError typed_key_from_display(std::string message);

// The structured error of the typed views: context "pcb" (or a member path a caller gives), the
// message and the class byte 5.
struct TypedViewError {
  std::string context{};
  std::string message{};
  std::uint8_t error_class = 5;
  friend bool operator==(const TypedViewError&, const TypedViewError&) = default;
};

TypedViewError typed_error(std::string message);

std::string uuid_text(const UuidV7& id);
std::optional<std::string> uuid_text(const std::optional<UuidV7>& id);

// ---- Board rows ------------------------------------------------------------------------------

base::Result<std::string> component_id(const NativePcbSnapshot& snapshot, std::size_t position);
base::Result<std::string> footprint_id(const NativePcbSnapshot& snapshot, std::size_t position);
// The component's `refdes`, empty when absent.
base::Result<std::string_view> component_refdes(const NativePcbSnapshot& snapshot,
                                                std::size_t position);
std::expected<std::optional<std::string>, PcbQueryError> component_footprint_ref(
    const NativePcbSnapshot& snapshot, std::size_t position);
base::Result<std::string> net_id(const NativePcbSnapshot& snapshot, std::size_t position);

struct LandPresenceRow {
  std::vector<std::string> layer_refs{};
  std::string member_ref{};
  std::optional<std::string> component_ref{};
};
base::Result<LandPresenceRow> land_presence_row(const NativePcbSnapshot& snapshot,
                                                std::size_t position);

// The side texts ("top", "bottom", "both") of the capping features of a via treatment, in feature
// order; empty without a treatment.
std::vector<std::string> via_treatment_capping_sides(
    const std::optional<PcbViaTreatment>& treatment);

struct ViaStackRow {
  std::vector<std::string> capping_sides{};
  std::string id{};
  std::string padstack_ref{};
  // A board via stack's span reference; a footprint via stack's local span keys.
  std::optional<std::string> via_span_ref{};
  std::optional<std::pair<std::string, std::string>> local_span{};
};
base::Result<ViaStackRow> via_stack_row(const NativePcbSnapshot& snapshot, std::size_t position);
// The identity of the footprint definition owning the via stack; none for a board via stack.
base::Result<std::optional<std::string>> via_stack_owner_footprint_id(
    const NativePcbSnapshot& snapshot, std::size_t position);

// A layer named by identity or by key, as written.
struct LayerEndpoint {
  std::optional<std::string> layer_ref{};
  std::optional<std::string> layer_key{};
};

struct ViaSpanRow {
  std::string id{};
  LayerEndpoint start{};
  LayerEndpoint stop{};
};
base::Result<ViaSpanRow> via_span_row(const NativePcbSnapshot& snapshot, std::size_t position);

// The padstack at a position of the flattened padstack list, and the footprint definition that
// owns it (none for a board padstack); "padstack index out of range" past the end.
base::Result<std::string> padstack_at(const NativePcbSnapshot& snapshot, std::size_t position);
base::Result<std::optional<std::string>> padstack_entry_id(const NativePcbSnapshot& snapshot,
                                                           std::size_t position);
// The padstack record a flattened-list address names (the address comes from the snapshot).
const std::vector<PcbPadstackLayer>& padstack_layers(const PcbBoard& board,
                                                     const BoardMemberAddress& address);

struct StackupLayerView {
  std::optional<std::string> layer_ref{};
};
// One stackup layer of `construction.stackup_registry`.
base::Result<StackupLayerView> resolve_stackup_registry_layer(const NativePcbSnapshot& snapshot,
                                                              std::size_t stackup,
                                                              std::size_t layer);

// ---- Construction rows -----------------------------------------------------------------------

struct LayerRowView {
  std::optional<std::int64_t> sequence_number{};
  std::optional<std::int64_t> copper_order{};
  std::vector<std::string_view> roles{};
  std::string id{};
  std::string_view layer_key{};
  std::string_view kind{};
  std::string_view family{};
  std::string_view side{};
  std::optional<std::string_view> name{};
  std::optional<std::string> stackup_layer_ref{};
  std::optional<std::string> paired_layer_ref{};
  std::optional<bool> is_enabled{};
  std::optional<bool> is_copper{};
};
base::Result<LayerRowView> source_row_record(const NativePcbSnapshot& snapshot,
                                             std::size_t position);

struct InstanceStackupView {
  std::string id{};
  std::string_view stackup_key{};
  std::optional<std::string> zone_ref{};
  std::optional<std::string_view> role{};
};
base::Result<InstanceStackupView> resolve_instance_stackup(const NativePcbSnapshot& snapshot,
                                                           std::size_t position);

struct ZoneStackupView {
  std::vector<std::string> zone_layer_refs{};
  std::string id{};
  std::string_view stackup_key{};
  std::optional<std::string_view> name{};
};
base::Result<ZoneStackupView> resolve_zone_stackup(const NativePcbSnapshot& snapshot,
                                                   std::size_t position);

struct ConstructionZoneView {
  std::optional<std::int64_t> priority{};
  std::vector<std::string> zone_layer_refs{};
  std::string id{};
  std::optional<std::string_view> name{};
  // 1 when the zone's `locked_3d` is true, else 0.
  std::uint8_t flag = 0;
};
base::Result<ConstructionZoneView> resolve_construction_zone(const NativePcbSnapshot& snapshot,
                                                             std::size_t position);

struct RegistryStackupView {
  std::string id{};
  std::string_view stackup_key{};
  std::optional<std::string_view> name{};
  std::optional<std::string_view> stackup_role{};
  std::optional<std::string_view> stackup_type{};
};
base::Result<RegistryStackupView> resolve_registry_stackup(const NativePcbSnapshot& snapshot,
                                                           std::size_t position);

base::Result<std::string> board_hole_id_text(const NativePcbSnapshot& snapshot,
                                             std::size_t position);

struct MaterialView {
  std::string_view material_key{};
  // Always absent in this view.
  std::optional<std::string_view> unnamed{};
  std::optional<std::string_view> kind{};
};
base::Result<MaterialView> material_registry_record(const NativePcbSnapshot& snapshot,
                                                    std::size_t position);

}  // namespace pcb::typed_view
