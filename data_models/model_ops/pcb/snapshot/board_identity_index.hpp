#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/model_ops/pcb/authoring/context.hpp"

// The identity index of a canonical board: every identity of the main collections is unique within
// its collection, and maps to the position of its record. Built once when a board is admitted;
// lookups afterwards are single hash probes.
namespace pcb::canonical_board {

using IdPositions = std::unordered_map<UuidV7, std::size_t, authoring::UuidHash>;

struct BoardIdentityIndex {
  // The board the positions refer to; the index keeps it alive.
  std::shared_ptr<const PcbBoard> board{};
  IdPositions components{};
  IdPositions footprints{};
  IdPositions layer_registry{};
  IdPositions nets{};
  IdPositions padstacks{};
  IdPositions via_stacks{};
  IdPositions features{};
  IdPositions pads{};
  IdPositions vias{};
  // Layer identity to the ascending positions in `features` of the features on that layer.
  std::unordered_map<UuidV7, std::vector<std::size_t>, authoring::UuidHash> features_by_layer{};

  // The registry's layer definition with this identity, or null.
  const PcbLayerDefinition* layer_definition(const UuidV7& layer) const;
  // The footprint definition the component's `footprint_ref` names, or null.
  const PcbFootprintDefinition* component_footprint(const UuidV7& component) const;
};

// A footprint parameter key that cannot be used: blank (by its position) or repeated (by its text).
struct FootprintParameterError {
  enum class Kind : std::uint8_t { BlankKey, DuplicateKey };
  Kind kind = Kind::BlankKey;
  std::uint64_t index = 0;
  std::string key{};
  friend bool operator==(const FootprintParameterError&, const FootprintParameterError&) = default;
};

// Why a board could not be indexed.
struct BoardIndexError {
  enum class Kind : std::uint8_t { DuplicateIdentity, FootprintParameters };
  Kind kind = Kind::DuplicateIdentity;
  // DuplicateIdentity: the collection and the repeated identity.
  std::string collection{};
  // DuplicateIdentity: the repeated identity; FootprintParameters: the footprint's.
  UuidV7 id{};
  FootprintParameterError parameter{};

  // "duplicate identity {id} in {collection}", or "footprint {id}: {parameter text}".
  std::string to_string() const;
  friend bool operator==(const BoardIndexError&, const BoardIndexError&) = default;
};

// The message text of an index failure.
std::string board_index_error_text(const BoardIndexError& error);

// "footprint parameter key at index {index} is blank", or "duplicate exact footprint parameter key
// " and the key as a quoted string literal.
std::string footprint_parameter_error_text(const FootprintParameterError& error);

// Indexes the nine collections in the order components, footprints, construction.layer_registry,
// nets, padstacks, via_stacks, features, pads, vias; the first identity met twice in one collection
// fails the build. Then files every feature under its layer (keepouts under every layer they name,
// or every registered layer for "all_layers").
std::expected<BoardIdentityIndex, BoardIndexError> build_board_identity_index(
    std::shared_ptr<const PcbBoard> board);

// The parameter keys of every footprint definition, footprints in board order: a key that is empty
// or only white space, or one equal byte for byte to an earlier key of the same footprint, fails.
std::expected<void, BoardIndexError> check_footprint_parameters(const PcbBoard& board);

// ---- Object identities of texts, code marks and features --------------------------------------

enum class ObjectIndexKind : std::uint8_t { text, code_mark, feature, keepout, repeated };

struct ObjectIndexEntry {
  ObjectIndexKind kind = ObjectIndexKind::text;
  std::size_t index = 0;
  // "text", "code_marks" or "features".
  std::string_view member_collection{};
  // "pcb.text" or "pcb.code_mark"; absent for features.
  std::optional<std::string_view> type_tag{};
  // The feature's kind ("copper_path" ... "keepout"); absent for texts and code marks.
  std::optional<std::string_view> feature_kind{};
};

using ObjectIndex = std::unordered_map<UuidV7, ObjectIndexEntry, authoring::UuidHash>;

// The texts, then the code marks, then the features of the board, by identity. An identity met a
// second time turns the entry into `repeated` and the later record is not entered.
ObjectIndex build_board_object_index(const PcbBoard& board);

// The same over one footprint definition, with the footprint's position as its owner.
struct FootprintArtworkIdentities {
  std::size_t footprint_position = 0;
  ObjectIndex entries{};
};
FootprintArtworkIdentities index_footprint_artwork(const PcbFootprintDefinition& footprint,
                                                   std::size_t position);

}  // namespace pcb::canonical_board
