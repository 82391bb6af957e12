#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "data_models/model_ops/pcb/query/layer_selectors.hpp"

// The pads and vias that land presence entries address, and the check that each entry addresses
// exactly one member and only layers on which that member can have a land.
namespace pcb::query {

// A land presence entry's key: the owning component (none for a board member) and the member.
struct LandPresenceKey {
  std::optional<std::string> component_ref{};
  std::string member_ref{};
  std::string text() const { return owned_key(component_ref, member_ref); }
};

// One pad or via occurrence: a board pad or via by its position in the board's list, or a pad or
// via of a placed footprint by its position in the snapshot's occurrence table.
enum class OccurrenceKind : std::uint8_t {
  board_pad = 0,
  board_via = 1,
  occurrence_pad = 2,
  occurrence_via = 3
};
struct OccurrenceRef {
  OccurrenceKind kind = OccurrenceKind::board_pad;
  std::size_t row = 0;
  friend bool operator==(const OccurrenceRef&, const OccurrenceRef&) = default;
};

// Key text to the occurrences carrying it, in the order found (board pads, board vias, occurrence
// pads, occurrence vias, each by row). Keys that nothing carries have no entry.
using OccurrenceMap = TextMap<std::vector<OccurrenceRef>>;

// Board members are read only when a key without component exists, placed footprint members only
// when a key with one exists; a member that cannot be resolved ends the collection.
base::Result<OccurrenceMap> collect_pad_and_via_occurrences(const NativePcbSnapshot& snapshot,
                                                            std::span<const LandPresenceKey> keys);

// Every key must address exactly one member, and every layer of its entry must be one on which
// that member has a land.
base::Status validate_land_presence_occurrences(const PcbQuerySession& session,
                                                const NativePcbSnapshot& snapshot,
                                                std::span<const LandPresenceKey> keys);

// Whether a via has a land on the layer: the layer lies within the via's copper span (in the
// primary physical copper order) and the via's padstack wins a land there.
base::Result<bool> via_land_present_on_layer(const PcbQuerySession& session,
                                             const NativePcbSnapshot& snapshot,
                                             const typed_view::ViaSourceView& via,
                                             std::string_view layer_id);

}  // namespace pcb::query
