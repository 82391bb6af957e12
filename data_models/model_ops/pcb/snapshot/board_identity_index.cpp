#include "data_models/model_ops/pcb/snapshot/board_identity_index.hpp"

#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <variant>

#include "base/json_text.hpp"
#include "base/unicode_space.hpp"

namespace pcb::canonical_board {

namespace {

template <class T>
std::size_t size_of(const std::optional<std::vector<T>>& list) {
  return list ? list->size() : 0;
}

// Fills `map` from the identities of `list`; the first identity met twice is reported.
template <class T, class IdOf>
std::expected<void, BoardIndexError> index_list(const std::optional<std::vector<T>>& list,
                                                std::string_view collection, IdPositions& map,
                                                IdOf id_of) {
  if (!list) return {};
  map.reserve(list->size());
  for (std::size_t i = 0; i < list->size(); ++i) {
    const UuidV7 id = id_of((*list)[i]);
    if (!map.emplace(id, i).second) {
      return std::unexpected(BoardIndexError{.kind = BoardIndexError::Kind::DuplicateIdentity,
                                             .collection = std::string(collection),
                                             .id = id});
    }
  }
  return {};
}

const auto kPlainId = [](const auto& record) { return record.id; };
const auto kVariantId = [](const auto& record) {
  return std::visit([](const auto& variant) { return variant.id; }, record.as_variant());
};

std::optional<UuidV7> feature_layer(const PcbBoardFeature& feature) {
  return std::visit(
      [](const auto& variant) -> std::optional<UuidV7> {
        if constexpr (std::is_same_v<std::decay_t<decltype(variant)>, PcbBoardKeepout>) {
          return std::nullopt;
        } else {
          return variant.layer_ref;
        }
      },
      feature.as_variant());
}

void enter(ObjectIndex& index, const UuidV7& id, ObjectIndexEntry entry) {
  auto [found, inserted] = index.emplace(id, entry);
  if (!inserted) found->second.kind = ObjectIndexKind::repeated;
}

// The feature kind text of a board or footprint feature variant.
template <class Variant>
std::string_view feature_kind_text(const Variant&) {
  using V = std::decay_t<Variant>;
  if constexpr (std::is_same_v<V, PcbBoardCopperPath> || std::is_same_v<V, PcbLocalCopperPath>) {
    return "copper_path";
  } else if constexpr (std::is_same_v<V, PcbBoardCopperArc> ||
                       std::is_same_v<V, PcbLocalCopperArc>) {
    return "copper_arc";
  } else if constexpr (std::is_same_v<V, PcbBoardCopperRegion> ||
                       std::is_same_v<V, PcbLocalCopperRegion>) {
    return "copper_region";
  } else if constexpr (std::is_same_v<V, PcbBoardCopperPour> ||
                       std::is_same_v<V, PcbLocalCopperPour>) {
    return "copper_pour";
  } else if constexpr (std::is_same_v<V, PcbBoardCopperPourCutout> ||
                       std::is_same_v<V, PcbLocalCopperPourCutout>) {
    return "copper_pour_cutout";
  } else {
    return "keepout";
  }
}

// Texts, code marks, then features of one owner, each counted in its own list.
template <class Owner>
ObjectIndex object_index_of(const Owner& owner) {
  ObjectIndex index{};
  index.reserve(size_of(owner.text) + size_of(owner.code_marks) + size_of(owner.features));
  if (owner.text) {
    for (std::size_t i = 0; i < owner.text->size(); ++i) {
      enter(index, (*owner.text)[i].id,
            {.kind = ObjectIndexKind::text,
             .index = i,
             .member_collection = "text",
             .type_tag = "pcb.text"});
    }
  }
  if (owner.code_marks) {
    for (std::size_t i = 0; i < owner.code_marks->size(); ++i) {
      enter(index, (*owner.code_marks)[i].id,
            {.kind = ObjectIndexKind::code_mark,
             .index = i,
             .member_collection = "code_marks",
             .type_tag = "pcb.code_mark"});
    }
  }
  if (owner.features) {
    for (std::size_t i = 0; i < owner.features->size(); ++i) {
      std::visit(
          [&](const auto& variant) {
            const std::string_view kind = feature_kind_text(variant);
            enter(index, variant.id,
                  {.kind = kind == "keepout" ? ObjectIndexKind::keepout : ObjectIndexKind::feature,
                   .index = i,
                   .member_collection = "features",
                   .feature_kind = kind});
          },
          (*owner.features)[i].as_variant());
    }
  }
  return index;
}

}  // namespace

const PcbLayerDefinition* BoardIdentityIndex::layer_definition(const UuidV7& layer) const {
  const auto& registry = board->construction.layer_registry;
  if (!registry || layer_registry.empty()) return nullptr;
  const auto found = layer_registry.find(layer);
  if (found == layer_registry.end() || found->second >= registry->size()) return nullptr;
  return &(*registry)[found->second];
}

const PcbFootprintDefinition* BoardIdentityIndex::component_footprint(
    const UuidV7& component) const {
  const auto found = components.find(component);
  if (found == components.end() || !board->components ||
      found->second >= board->components->size()) {
    return nullptr;
  }
  const std::optional<UuidV7>& ref = (*board->components)[found->second].footprint_ref;
  if (!ref || !board->footprints || footprints.empty()) return nullptr;
  const auto footprint = footprints.find(*ref);
  if (footprint == footprints.end() || footprint->second >= board->footprints->size()) {
    return nullptr;
  }
  return &(*board->footprints)[footprint->second];
}

std::string footprint_parameter_error_text(const FootprintParameterError& error) {
  if (error.kind == FootprintParameterError::Kind::BlankKey) {
    return "footprint parameter key at index " + std::to_string(error.index) + " is blank";
  }
  std::string text = "duplicate exact footprint parameter key ";
  base::append_json_string(text, error.key);
  return text;
}

std::string BoardIndexError::to_string() const {
  if (kind == Kind::DuplicateIdentity) {
    return "duplicate identity " + id.format_lower_hyphenated() + " in " + collection;
  }
  return "footprint " + id.format_lower_hyphenated() + ": " +
         footprint_parameter_error_text(parameter);
}

std::string board_index_error_text(const BoardIndexError& error) { return error.to_string(); }

std::expected<BoardIdentityIndex, BoardIndexError> build_board_identity_index(
    std::shared_ptr<const PcbBoard> board) {
  BoardIdentityIndex index{};
  const PcbBoard& b = *board;
  TARN_TRY_STATUS(index_list(b.components, "components", index.components, kPlainId));
  TARN_TRY_STATUS(index_list(b.footprints, "footprints", index.footprints, kPlainId));
  TARN_TRY_STATUS(index_list(b.construction.layer_registry, "construction.layer_registry",
                             index.layer_registry, kPlainId));
  TARN_TRY_STATUS(index_list(b.nets, "nets", index.nets, kPlainId));
  TARN_TRY_STATUS(index_list(b.padstacks, "padstacks", index.padstacks, kPlainId));
  TARN_TRY_STATUS(index_list(b.via_stacks, "via_stacks", index.via_stacks, kPlainId));
  TARN_TRY_STATUS(index_list(b.features, "features", index.features, kVariantId));
  TARN_TRY_STATUS(index_list(b.pads, "pads", index.pads, kPlainId));
  TARN_TRY_STATUS(index_list(b.vias, "vias", index.vias, kPlainId));

  if (b.features) {
    for (std::size_t i = 0; i < b.features->size(); ++i) {
      const PcbBoardFeature& feature = (*b.features)[i];
      if (const std::optional<UuidV7> layer = feature_layer(feature)) {
        index.features_by_layer[*layer].push_back(i);
        continue;
      }
      const auto& keepout = std::get<PcbBoardKeepout>(feature.as_variant());
      if (std::holds_alternative<PcbAllLayerScope>(keepout.layer_scope.as_variant())) {
        if (!b.construction.layer_registry) continue;
        for (const PcbLayerDefinition& layer : *b.construction.layer_registry) {
          index.features_by_layer[layer.id].push_back(i);
        }
        continue;
      }
      const auto& scope = std::get<PcbBoardLayerScope>(keepout.layer_scope.as_variant());
      std::unordered_set<UuidV7, authoring::UuidHash> seen{};
      for (const UuidV7& layer : scope.layer_refs) {
        if (seen.insert(layer).second) index.features_by_layer[layer].push_back(i);
      }
    }
  }
  index.board = std::move(board);
  return index;
}

std::expected<void, BoardIndexError> check_footprint_parameters(const PcbBoard& board) {
  if (!board.footprints) return {};
  for (const PcbFootprintDefinition& footprint : *board.footprints) {
    if (!footprint.parameters) continue;
    std::unordered_set<std::string_view> keys{};
    keys.reserve(footprint.parameters->size());
    for (std::size_t i = 0; i < footprint.parameters->size(); ++i) {
      const std::string& key = (*footprint.parameters)[i].key;
      FootprintParameterError problem{};
      if (base::is_blank(key)) {
        problem = {.kind = FootprintParameterError::Kind::BlankKey, .index = i};
      } else if (!keys.insert(key).second) {
        problem = {.kind = FootprintParameterError::Kind::DuplicateKey, .index = i, .key = key};
      } else {
        continue;
      }
      return std::unexpected(BoardIndexError{.kind = BoardIndexError::Kind::FootprintParameters,
                                             .id = footprint.id,
                                             .parameter = std::move(problem)});
    }
  }
  return {};
}

ObjectIndex build_board_object_index(const PcbBoard& board) { return object_index_of(board); }

FootprintArtworkIdentities index_footprint_artwork(const PcbFootprintDefinition& footprint,
                                                   std::size_t position) {
  return {.footprint_position = position, .entries = object_index_of(footprint)};
}

}  // namespace pcb::canonical_board
