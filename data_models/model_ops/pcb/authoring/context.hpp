#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"
#include "data_models/model_ops/pcb/authoring/authoring_error.hpp"
#include "data_models/model_ops/pcb/authoring/uuid_allocator.hpp"

// The three authoring contexts of an import (construction, board, footprint definition), the
// handles they issue and the operations that only allocate an identity and append one record.
// Every record an import adds is made here or by the other authoring operations, which check the
// request against what the context already holds, give the record a fresh identity and append it.
namespace pcb::authoring {

// The one rule by which a layer counts as copper, wherever board authoring or the importer asks:
// an explicit `is_copper` of false says no; otherwise the family decides when there is one; without
// a family an explicit true says yes, and with neither the key must name one copper layer. An
// imported layer carries both its family and a matching flag; a saved board may carry either.
bool layer_counts_as_copper(const PcbLayerDefinition& layer);

// Whether a layer key text is a canonical copper layer key: "copper.top", "copper.bottom" or
// "copper.inner." and a positive decimal in canonical form (no sign, no leading zero) that fits
// an unsigned 64-bit number.
bool is_copper_layer_key(std::string_view key);

// Hash of an identity for lookups (never for an order).
struct UuidHash {
  std::size_t operator()(const UuidV7& id) const;
};

// The construction under authoring. Its registries, its primary stackup (the first of
// `stackup_registry`, with a present `layers` list) and its profile are present from the start;
// a construction without them is a programming fault.
class PcbConstructionBuilder {
 public:
  PcbConstructionBuilder(PcbConstruction construction, UuidV7Allocator& allocator);

  PcbConstruction construction;

  UuidV7Allocator& allocator() const { return *allocator_; }
  std::vector<PcbLayerDefinition>& layers() { return *construction.layer_registry; }
  const std::vector<PcbLayerDefinition>& layers() const { return *construction.layer_registry; }
  PcbStackup& primary_stackup() { return construction.stackup_registry->front(); }
  PcbProfile& profile();

  // The layer definition with this identity, or null.
  PcbLayerDefinition* find_layer(const UuidV7& id);

 private:
  UuidV7Allocator* allocator_{};
};

// The board under authoring. `board.id` is the board identity and the owner identity of every
// handle the builder issues. Nets and net classes are added through the net operations, which keep
// the lookups below in step with the board's lists.
class PcbBoardBuilder {
 public:
  PcbBoardBuilder(PcbBoard board, UuidV7 top_copper_ref, UuidV7 bottom_copper_ref,
                  UuidV7Allocator& allocator);

  PcbBoard board;
  UuidV7 top_copper_ref;
  UuidV7 bottom_copper_ref;

  const UuidV7& board_id() const { return board.id; }
  UuidV7Allocator& allocator() const { return *allocator_; }

  // Position of a net, or of a net class, in the board's list.
  std::optional<std::size_t> net_position(const UuidV7& id);
  std::optional<std::size_t> net_class_position(const UuidV7& id);
  // Whether the class at `class_position` lists the net.
  bool class_contains(std::size_t class_position, const UuidV7& net);

  // Appends to `nets` or `net_classes` (creating the list) and keeps the lookups in step; the net
  // operations call these after their checks.
  void append_net(PcbNet net);
  void append_net_class(PcbNetClass net_class);

  // The board feature with this identity: its position, or none; `ambiguous` when several
  // features carry it. Features are only appended during an import, so the index catches up with
  // the list on each call instead of scanning it.
  struct FeatureMatch {
    std::optional<std::size_t> position;
    bool ambiguous = false;
  };
  FeatureMatch find_feature(const UuidV7& id);

  // Position of a footprint definition, or of a component, in the board's list.
  std::optional<std::size_t> footprint_position(const UuidV7& id);
  std::optional<std::size_t> component_position(const UuidV7& id);
  // Appends to `footprints` or `components` (creating the list) and keeps the lookups in step.
  void append_footprint(PcbFootprintDefinition footprint);
  void append_component(PcbComponent component);

  // Positions of the nets holding a pin link of this component and designator, in net order.
  std::vector<std::size_t> pin_link_nets(const UuidV7& component, std::string_view designator);
  // Appends a link to the net at `net_position` (creating its `pin_links`) and indexes it.
  void append_pin_link(std::size_t net_position, PcbNetPinLink link);

 private:
  void sync_indexes();
  void sync_occurrence_indexes();
  void index_pin_links(std::size_t net_position);
  void sync_feature_index();

  UuidV7Allocator* allocator_{};
  std::unordered_map<UuidV7, std::size_t, UuidHash> net_positions_{};
  std::unordered_map<UuidV7, std::size_t, UuidHash> class_positions_{};
  std::vector<std::unordered_set<UuidV7, UuidHash>> class_members_{};
  // Feature identity to position; a repeated identity maps to kAmbiguous.
  std::unordered_map<UuidV7, std::size_t, UuidHash> feature_positions_{};
  std::size_t indexed_features_ = 0;
  std::unordered_map<UuidV7, std::size_t, UuidHash> footprint_positions_{};
  std::unordered_map<UuidV7, std::size_t, UuidHash> component_positions_{};
  // Component identity and designator text to the nets that link them; built on first use.
  std::unordered_map<std::string, std::vector<std::size_t>> pin_links_{};
  bool pin_links_indexed_ = false;
};

// One reusable footprint definition under authoring; its `definition.id` owns its handles. Local
// records name layers by `layer_key`, never by a board layer identity.
class PcbFootprintBuilder {
 public:
  PcbFootprintBuilder(PcbFootprintDefinition definition, UuidV7Allocator& allocator);

  PcbFootprintDefinition definition;

  UuidV7Allocator& allocator() const { return *allocator_; }

  // Position of a padstack, or of a pad, in the definition's list.
  std::optional<std::size_t> padstack_position(const UuidV7& id);
  std::optional<std::size_t> pad_position(const UuidV7& id);
  // "padstack.p" and the smallest N from 1 that no padstack of the definition has as its key.
  std::string next_padstack_key();
  // Appends to `padstacks` or `pads` (creating the list) and keeps the lookups in step.
  void append_padstack(PcbLocalPadstack padstack);
  void append_pad(PcbLocalPad pad);

 private:
  void sync_indexes();

  UuidV7Allocator* allocator_{};
  std::unordered_map<UuidV7, std::size_t, UuidHash> padstack_positions_{};
  std::unordered_map<UuidV7, std::size_t, UuidHash> pad_positions_{};
  std::unordered_set<std::string> padstack_keys_{};
  // Every key "padstack.pN" with N below this is taken; the search for a free key resumes here.
  std::uint64_t next_key_number_ = 1;
};

// The identity of a record and of the context that issued it.
struct AuthoringHandle {
  UuidV7 id{};
  UuidV7 owner{};
  friend bool operator==(const AuthoringHandle&, const AuthoringHandle&) = default;
};

// Refuses with `refusal` (the handle kind's "belongs to another ..." text) when the handle was
// issued by another context, compared byte for byte.
AuthoringStatus check_handle_owner(const AuthoringHandle& handle, const UuidV7& context,
                                   std::string_view refusal);

struct ReferencePointRequest {
  PcbReferencePointRole role = PcbReferencePointRole::placementOrigin;
  geom::Coordinate2D point{};
  std::optional<bool> generated{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
};

// Appends a reference point with a new identity (creating `reference_geometry`) and returns it.
UuidV7 add_reference_point(PcbBoardBuilder& board, ReferencePointRequest request);

// Checks the area ("invalid graphic area", then nothing is appended and no identity is taken),
// appends a footprint graphic area with a new identity and returns it.
AuthoringResult<UuidV7> add_footprint_graphic_area(PcbFootprintBuilder& footprint,
                                                   PcbLayerKey layer_key, geom::GeomArea2D area,
                                                   std::optional<JsonMap> metadata,
                                                   std::optional<JsonMap> native_ctx,
                                                   std::optional<JsonMap> passthrough);

}  // namespace pcb::authoring
