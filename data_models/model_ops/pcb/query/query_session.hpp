#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "data_models/model_ops/pcb/snapshot/native_snapshot.hpp"
#include "data_models/model_ops/pcb/typed_view/row_views.hpp"

// The query session: the validated, indexed view of one admitted snapshot through which board
// queries and land presence see the board. Creating it checks the identities and cross-references
// later queries rely on and keeps the result as immutable tables keyed by identity text.
namespace pcb {

// Exact-text hashing that also takes string views, so lookups need not build a string.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const {
    return std::hash<std::string_view>{}(text);
  }
};
template <class V>
using TextMap = std::unordered_map<std::string, V, TextHash, std::equal_to<>>;
using TextSet = std::unordered_set<std::string, TextHash, std::equal_to<>>;

// The key of a table whose entries belong to the board or to one footprint definition (padstacks,
// via stacks) or to the board or one component (land presence): the owner's identity text, when
// there is one, followed by the item's. Identity texts are 36 characters long, so the two forms
// never meet.
std::string owned_key(std::optional<std::string_view> owner, std::string_view id);

// How a component's `footprint_ref` resolved when the session was made.
struct ComponentFootprintEntry {
  enum class Kind : std::uint8_t { none, resolved, failed };
  Kind kind = Kind::none;
  std::string footprint_ref{};
  std::size_t footprint_row = 0;
  typed_view::PcbQueryError error{};
};

struct SessionViaStack {
  std::string padstack_ref{};
  // A board via stack's span reference, or a footprint via stack's local span keys.
  std::optional<std::string> via_span_ref{};
  std::optional<std::pair<std::string, std::string>> local_span{};
  // "top", "bottom" or "both", no side twice, in feature order.
  std::vector<std::string> capping_sides{};
};

// A via span end: the layer as written (by identity or by key) and the layer it designates.
struct SpanEndpoint {
  std::optional<std::string> layer_ref{};
  std::optional<std::string> layer_key{};
  std::string layer_id{};
};

struct SessionViaSpan {
  SpanEndpoint start{};
  SpanEndpoint stop{};
};

struct SessionCounts {
  std::uint64_t layers = 0;
  std::uint64_t nets = 0;
  std::uint64_t components = 0;
  std::uint64_t footprints = 0;
  std::uint64_t component_footprints = 0;
  std::uint64_t land_presence = 0;
  std::uint64_t padstacks = 0;
  std::uint64_t via_stacks = 0;
  std::uint64_t via_spans = 0;
};

struct PcbQuerySession {
  NativeSnapshotIdentity identity{};
  // The snapshot's board; keeps it alive and ties the session to that allocation.
  std::shared_ptr<const PcbBoard> board{};
  TextSet layer_ids{};
  TextMap<std::string> layer_id_by_key{};
  TextMap<std::string> layer_key_by_id{};
  // "copper" ... "other", or the empty text for a layer without family.
  TextMap<std::string> layer_family_by_id{};
  TextMap<std::size_t> layer_row_by_id{};
  TextMap<std::string> paired_layer_by_id{};
  // Copper layer identity to its position, from the top, in the primary physical stackup.
  TextMap<std::uint64_t> primary_copper_order{};
  TextSet net_ids{};
  std::vector<std::string> component_ids{};
  TextSet component_id_set{};
  TextMap<std::size_t> component_row_by_id{};
  std::vector<ComponentFootprintEntry> component_footprints{};
  // owned_key(owner footprint, padstack) to the position in the snapshot's padstack list.
  TextMap<std::size_t> padstack_rows{};
  // owned_key(owner footprint, via stack).
  TextMap<SessionViaStack> via_stacks{};
  TextMap<SessionViaSpan> via_spans{};
  // owned_key(component, member) of each land presence entry to its layers.
  TextMap<TextSet> land_presence_layers{};
  SessionCounts counts{};

  // Creates the session of a snapshot, or the first problem met.
  static base::Result<PcbQuerySession> create(const NativePcbSnapshot& snapshot);

  // The primary physical copper order as (layer identity, position), by position.
  std::vector<std::pair<std::string, std::uint64_t>> sorted_copper_order() const;
};

// Refuses a session of another snapshot allocation ("Native PCB snapshot allocation changed;
// recreate the query session") or of another board revision ("PCB revision changed; recreate the
// query session").
base::Status check_query_session_snapshot(const PcbQuerySession& session,
                                          const NativePcbSnapshot& snapshot);

// The board identity must be UUIDv7 text ("board identity must be a UUIDv7") and the revision
// must not be empty ("PCB revision receipt must not be empty").
base::Result<NativeSnapshotIdentity> check_pcb_revision_receipt(NativeSnapshotIdentity identity);

// The family of an exact local layer key ("copper", "soldermask" ... "board_outline", "drill");
// nothing for any other text, the copper wildcards included.
std::optional<std::string_view> classify_layer_key(std::string_view key);

// Each pair must resolve, be reciprocal and keep the layer family.
base::Result<TextMap<std::string>> check_paired_layer_refs(TextMap<std::string> mirror,
                                                           const TextSet& layers,
                                                           const TextMap<std::string>& families);

// The copper layers of the primary physical stackup, numbered from the top; empty when the
// primary stackup cannot be identified, and the single copper layer when no stackup names one.
base::Result<TextMap<std::uint64_t>> build_primary_copper_order(const NativePcbSnapshot& snapshot,
                                                                const TextSet& layers,
                                                                const TextSet& copper);

base::Result<TextSet> collect_net_identities(std::size_t count, const NativePcbSnapshot& snapshot);

// A via span end given by identity or by key, resolved against the session's layers.
base::Result<SpanEndpoint> resolve_span_endpoint(const TextSet& layers,
                                                 const TextMap<std::string>& keys,
                                                 const typed_view::LayerEndpoint& endpoint);

// The smaller and larger position of two layers in the copper order; none when either is not in
// it.
std::optional<std::pair<std::uint64_t, std::uint64_t>> copper_order_span(
    std::string_view first, std::string_view second, const TextMap<std::uint64_t>& order);

}  // namespace pcb
