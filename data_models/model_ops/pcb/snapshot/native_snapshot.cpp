#include "data_models/model_ops/pcb/snapshot/native_snapshot.hpp"

#include <utility>

namespace pcb {

namespace {

template <class T>
std::size_t size_of(const std::optional<std::vector<T>>& list) {
  return list ? list->size() : 0;
}

// Board-level entries first, then each footprint's entries, footprints in board order.
template <class BoardList, class FootprintList>
std::vector<BoardMemberAddress> board_then_footprints(const PcbBoard& board, const BoardList& own,
                                                      FootprintList footprint_list) {
  std::vector<BoardMemberAddress> out{};
  std::size_t total = size_of(own);
  if (board.footprints) {
    for (const PcbFootprintDefinition& footprint : *board.footprints) {
      total += size_of(footprint_list(footprint));
    }
  }
  out.reserve(total);
  for (std::size_t i = 0; i < size_of(own); ++i) out.push_back({.index = i});
  if (board.footprints) {
    for (std::size_t f = 0; f < board.footprints->size(); ++f) {
      const std::size_t count = size_of(footprint_list((*board.footprints)[f]));
      for (std::size_t i = 0; i < count; ++i) out.push_back({.footprint = f, .index = i});
    }
  }
  return out;
}

template <class FootprintList>
std::vector<FootprintMemberAddress> footprint_members(const PcbBoard& board,
                                                      FootprintList footprint_list) {
  std::vector<FootprintMemberAddress> out{};
  if (!board.footprints) return out;
  for (std::size_t f = 0; f < board.footprints->size(); ++f) {
    const std::size_t count = size_of(footprint_list((*board.footprints)[f]));
    for (std::size_t i = 0; i < count; ++i) out.push_back({.footprint = f, .index = i});
  }
  return out;
}

// The position of each component's footprint definition, or nothing when the component has no
// `footprint_ref` or it names no definition.
std::vector<std::optional<std::size_t>> component_footprints(
    const PcbBoard& board, const canonical_board::IdPositions& footprints) {
  std::vector<std::optional<std::size_t>> out(size_of(board.components));
  for (std::size_t c = 0; c < out.size(); ++c) {
    const std::optional<UuidV7>& ref = (*board.components)[c].footprint_ref;
    if (!ref) continue;
    if (const auto found = footprints.find(*ref); found != footprints.end()) out[c] = found->second;
  }
  return out;
}

// One entry per member of the footprint definition of every placed component, components in
// board order, members in footprint order.
template <class FootprintList>
std::vector<OccurrenceAddress> occurrences(const PcbBoard& board,
                                           const std::vector<std::optional<std::size_t>>& placed,
                                           FootprintList footprint_list) {
  std::size_t total = 0;
  for (const std::optional<std::size_t>& f : placed) {
    if (f) total += size_of(footprint_list((*board.footprints)[*f]));
  }
  std::vector<OccurrenceAddress> out{};
  out.reserve(total);
  for (std::size_t c = 0; c < placed.size(); ++c) {
    if (!placed[c]) continue;
    const std::size_t count = size_of(footprint_list((*board.footprints)[*placed[c]]));
    for (std::size_t i = 0; i < count; ++i) {
      out.push_back({.component = c, .footprint = *placed[c], .index = i});
    }
  }
  return out;
}

}  // namespace

NativeSnapshotIdentity NativePcbSnapshot::identity() const {
  return {.board_ref = board_handle->id.format_lower_hyphenated(),
          .board_revision = board_revision};
}

const PcbFootprintDefinition* NativePcbSnapshot::component_footprint(
    const UuidV7& component) const {
  return identity_index.component_footprint(component);
}

namespace canonical_board {

ArtworkTables build_artwork_tables(const PcbBoard& board, const IdPositions& footprints) {
  ArtworkTables tables{};
  const std::vector<std::optional<std::size_t>> placed = component_footprints(board, footprints);
  tables.artwork_members = occurrences(
      board, placed, [](const PcbFootprintDefinition& f) -> const auto& { return f.graphics; });
  tables.text_occurrences = occurrences(
      board, placed, [](const PcbFootprintDefinition& f) -> const auto& { return f.text; });
  for (std::size_t c = 0; c < placed.size(); ++c) {
    if (!placed[c]) continue;
    const PcbComponent& component = (*board.components)[c];
    for (std::size_t i = 0; i < size_of(component.occurrence_realizations); ++i) {
      tables.realization_occurrences.push_back(
          {.source = 0, .component = c, .footprint = *placed[c], .index = i});
    }
    for (std::size_t i = 0; i < size_of((*board.footprints)[*placed[c]].realizations); ++i) {
      tables.realization_occurrences.push_back(
          {.source = 1, .component = c, .footprint = *placed[c], .index = i});
    }
  }
  tables.board_objects = build_board_object_index(board);
  if (board.footprints) {
    tables.footprint_objects.reserve(board.footprints->size());
    for (std::size_t f = 0; f < board.footprints->size(); ++f) {
      tables.footprint_objects.push_back(index_footprint_artwork((*board.footprints)[f], f));
    }
  }
  return tables;
}

std::expected<NativePcbSnapshot, CanonicalIndexError> build_index(PcbBoard board,
                                                                  std::string_view label) {
  auto handle = std::make_shared<PcbBoard>(std::move(board));
  auto index = build_board_identity_index(handle);
  if (!index) return std::unexpected(std::move(index).error());
  TARN_TRY_STATUS(check_footprint_parameters(*handle));

  const PcbBoard& b = *handle;
  NativePcbSnapshot snapshot{};
  snapshot.padstack_addresses = board_then_footprints(
      b, b.padstacks, [](const PcbFootprintDefinition& f) -> const auto& { return f.padstacks; });
  snapshot.footprint_pad_addresses = footprint_members(
      b, [](const PcbFootprintDefinition& f) -> const auto& { return f.pads; });
  const std::vector<std::optional<std::size_t>> placed = component_footprints(b, index->footprints);
  snapshot.component_pad_occurrences = occurrences(
      b, placed, [](const PcbFootprintDefinition& f) -> const auto& { return f.pads; });
  snapshot.footprint_via_addresses = footprint_members(
      b, [](const PcbFootprintDefinition& f) -> const auto& { return f.vias; });
  snapshot.component_via_occurrences = occurrences(
      b, placed, [](const PcbFootprintDefinition& f) -> const auto& { return f.vias; });
  snapshot.via_stack_addresses = board_then_footprints(
      b, b.via_stacks, [](const PcbFootprintDefinition& f) -> const auto& { return f.via_stacks; });
  if (b.construction.stackup_registry) {
    for (std::size_t s = 0; s < b.construction.stackup_registry->size(); ++s) {
      const std::size_t count = size_of((*b.construction.stackup_registry)[s].via_spans);
      for (std::size_t i = 0; i < count; ++i) {
        snapshot.via_span_addresses.push_back({.stackup = s, .index = i});
      }
    }
  }
  snapshot.component_hole_occurrences = occurrences(
      b, placed, [](const PcbFootprintDefinition& f) -> const auto& { return f.holes; });

  snapshot.board_revision = std::string(label);
  snapshot.component_cells =
      std::make_unique<OnceCell<ComponentFootprintView>[]>(size_of(b.components));
  snapshot.realization_cells =
      std::make_unique<OnceCell<RealizationCheck>[]>(size_of(b.realizations));
  snapshot.artwork = build_artwork_tables(b, index->footprints);
  snapshot.component_feature_occurrences = occurrences(
      b, placed, [](const PcbFootprintDefinition& f) -> const auto& { return f.features; });
  if (b.rules) {
    for (std::size_t r = 0; r < b.rules->size(); ++r) {
      for (std::size_t i = 0; i < size_of((*b.rules)[r].constraints); ++i) {
        snapshot.rule_constraint_addresses.push_back({.rule = r, .constraint = i});
      }
    }
  }
  snapshot.board_handle = std::move(handle);
  snapshot.identity_index = std::move(*index);
  return snapshot;
}

}  // namespace canonical_board

std::variant<PcbBoard, std::shared_ptr<const PcbBoard>> into_board(NativePcbSnapshot snapshot) {
  std::shared_ptr<PcbBoard> handle = std::move(snapshot.board_handle);
  // Everything the snapshot derived goes first, the index's share of the board with it.
  snapshot = NativePcbSnapshot();
  if (handle.use_count() == 1) return std::move(*handle);
  return std::shared_ptr<const PcbBoard>(std::move(handle));
}

}  // namespace pcb
