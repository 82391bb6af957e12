#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/model_ops/pcb/snapshot/board_identity_index.hpp"

// The admitted, immutable form of one canonical board: the board behind a shared handle, its
// identity index, and address tables that let every later operation walk pads, vias, holes,
// features, padstacks, via stacks, via spans and placed footprint members by plain positions.
namespace pcb {

// A board-level list entry (no footprint) or an entry of one footprint definition's list.
struct BoardMemberAddress {
  std::optional<std::size_t> footprint{};
  std::size_t index = 0;
  friend bool operator==(const BoardMemberAddress&, const BoardMemberAddress&) = default;
};

struct FootprintMemberAddress {
  std::size_t footprint = 0;
  std::size_t index = 0;
  friend bool operator==(const FootprintMemberAddress&, const FootprintMemberAddress&) = default;
};

// One member of a footprint definition seen through one placed component. `footprint` is the
// position of the definition the component's `footprint_ref` names.
struct OccurrenceAddress {
  std::size_t component = 0;
  std::size_t footprint = 0;
  std::size_t index = 0;
  friend bool operator==(const OccurrenceAddress&, const OccurrenceAddress&) = default;
};

struct ViaSpanAddress {
  std::size_t stackup = 0;
  std::size_t index = 0;
  friend bool operator==(const ViaSpanAddress&, const ViaSpanAddress&) = default;
};

struct RuleConstraintAddress {
  std::size_t rule = 0;
  std::size_t constraint = 0;
  friend bool operator==(const RuleConstraintAddress&, const RuleConstraintAddress&) = default;
};

// The board identity and the admission label, carried by every session and result made from a
// snapshot.
struct NativeSnapshotIdentity {
  std::string board_ref{};
  std::string board_revision{};
  friend bool operator==(const NativeSnapshotIdentity&, const NativeSnapshotIdentity&) = default;
};

// The placement record of one component with its footprint definition, made once per component.
struct ComponentFootprintView {
  std::string component_id{};
  std::string footprint_id{};
  // "top", "bottom", "internal", "both", "none" or "other".
  std::string_view placement_side{};
  std::vector<PcbComponentLayerBinding> layer_bindings{};
  std::int64_t x = 0;
  std::int64_t y = 0;
  double rotation = 0.0;
};

// Where a realization of a placed footprint comes from: the component's own occurrence
// realizations (0) or the footprint definition's realizations (1).
struct RealizationOccurrenceRow {
  std::uint8_t source = 0;
  std::size_t component = 0;
  std::size_t footprint = 0;
  std::size_t index = 0;
  friend bool operator==(const RealizationOccurrenceRow&,
                         const RealizationOccurrenceRow&) = default;
};

// The artwork of the board and of its placed footprints, by position and by identity.
struct ArtworkTables {
  // Graphics, texts and realizations of placed footprints, by component, then by position.
  std::vector<OccurrenceAddress> artwork_members{};
  std::vector<OccurrenceAddress> text_occurrences{};
  std::vector<RealizationOccurrenceRow> realization_occurrences{};
  canonical_board::ObjectIndex board_objects{};
  // One per footprint definition, in footprint order.
  std::vector<canonical_board::FootprintArtworkIdentities> footprint_objects{};
};

// A slot filled at most once, by the first reader that needs it; later readers share the value.
template <class T>
class OnceCell {
 public:
  template <class Fill>
  const T& get_or_init(Fill&& fill) const {
    std::call_once(flag_, [&] { value_.emplace(fill()); });
    return *value_;
  }
  bool filled() const { return value_.has_value(); }

 private:
  mutable std::once_flag flag_{};
  mutable std::optional<T> value_{};
};

// The outcome of the acquired pour cache check of one realization: nothing when it passes.
using RealizationCheck = std::optional<std::string>;

struct NativePcbSnapshot {
  NativePcbSnapshot() = default;
  NativePcbSnapshot(NativePcbSnapshot&&) noexcept = default;
  NativePcbSnapshot& operator=(NativePcbSnapshot&&) noexcept = default;

  ArtworkTables artwork{};
  // The admission label.
  std::string board_revision{};
  // One cell per entry of `components` and of `realizations`, empty at admission.
  std::unique_ptr<OnceCell<ComponentFootprintView>[]> component_cells {};
  std::unique_ptr<OnceCell<RealizationCheck>[]> realization_cells {};
  // Board padstacks first, then every footprint's padstacks (footprints in order).
  std::vector<BoardMemberAddress> padstack_addresses{};
  std::vector<FootprintMemberAddress> footprint_pad_addresses{};
  std::vector<OccurrenceAddress> component_pad_occurrences{};
  std::vector<FootprintMemberAddress> footprint_via_addresses{};
  std::vector<OccurrenceAddress> component_via_occurrences{};
  // Board via stacks first, then every footprint's via stacks.
  std::vector<BoardMemberAddress> via_stack_addresses{};
  std::vector<ViaSpanAddress> via_span_addresses{};
  std::vector<OccurrenceAddress> component_hole_occurrences{};
  std::vector<OccurrenceAddress> component_feature_occurrences{};
  std::vector<RuleConstraintAddress> rule_constraint_addresses{};
  // The admitted board; every position above is a position in its lists.
  std::shared_ptr<PcbBoard> board_handle{};
  // The identity maps of the main collections; holds its own share of the board.
  canonical_board::BoardIdentityIndex identity_index{};

  const PcbBoard& board() const { return *board_handle; }
  // The board's `id` as 36-character text and the admission label.
  NativeSnapshotIdentity identity() const;
  // The footprint definition of a component, by the component's identity; null when either does
  // not resolve.
  const PcbFootprintDefinition* component_footprint(const UuidV7& component) const;
};

// The failure of admission: the identity index's error.
using CanonicalIndexError = canonical_board::BoardIndexError;

namespace canonical_board {

// Admits a board under a label: checks the identities and footprint parameter keys, then builds
// the address tables and the artwork tables. Nothing of the board changes.
std::expected<NativePcbSnapshot, CanonicalIndexError> build_index(PcbBoard board,
                                                                  std::string_view label);

// The artwork tables of a board, whose footprint definitions are found through `footprints`.
ArtworkTables build_artwork_tables(const PcbBoard& board, const IdPositions& footprints);

}  // namespace canonical_board

// Ends a snapshot and gives its board back without copying it when nothing else holds the board;
// otherwise the still-shared handle.
std::variant<PcbBoard, std::shared_ptr<const PcbBoard>> into_board(NativePcbSnapshot snapshot);

}  // namespace pcb
