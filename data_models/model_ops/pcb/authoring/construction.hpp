#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "data_models/model_ops/pcb/authoring/context.hpp"

// Construction authoring: logical layers, the pairs of top and bottom twins, materials and the
// physical occurrences of the primary stackup. The operations keep the cross-references of the
// construction consistent: a logical layer names its physical occurrence and its twin, copper
// layers get their physical order, and the primary stackup knows its outermost copper layers.
// A refused request leaves the construction unchanged and allocates nothing.
namespace pcb::construction {

using authoring::AuthoringResult;
using authoring::AuthoringStatus;
using authoring::PcbConstructionBuilder;

// The request to register one logical layer.
struct LogicalLayerDeclaration {
  PcbLayerKey layer_key;
  std::vector<std::string> roles{};
  std::optional<std::string> name{};
  bool is_enabled = true;
  PcbLayerSide side = PcbLayerSide::other;
  PcbLayerFamily family = PcbLayerFamily::other;
  PcbLayerKind kind = PcbLayerKind::other;
};

// Refuses a key already registered ("logical layer key is already registered"); otherwise appends
// the layer with its sequence number and returns its identity.
AuthoringResult<UuidV7> register_logical_layer(PcbConstructionBuilder& builder,
                                               LogicalLayerDeclaration declaration);

// Links two layers as twins; with a role also appends a layer pair record and returns its
// identity.
AuthoringResult<std::optional<UuidV7>> pair_layers(PcbConstructionBuilder& builder,
                                                   const UuidV7& first, const UuidV7& second,
                                                   std::optional<PcbLayerPairRole> role);

AuthoringStatus register_material(PcbConstructionBuilder& builder, PcbMaterial material);

struct PhysicalOccurrenceRequest {
  std::optional<std::int64_t> thickness_nm{};
  std::optional<std::string> name{};
  std::optional<std::string> role{};
  std::optional<std::string> material_key{};
  std::optional<UuidV7> layer_ref{};
};

// Appends one stackup layer to the primary stackup; a copper logical layer gets the next copper
// order and becomes the stackup's bottom (and, the first time, its top) copper layer.
AuthoringResult<UuidV7> add_physical_occurrence(PcbConstructionBuilder& builder,
                                                PhysicalOccurrenceRequest request);

void set_primary_copper_finish(PcbConstructionBuilder& builder, std::optional<std::string> text);
void set_primary_edge_connector(PcbConstructionBuilder& builder, std::optional<std::string> text);

// Layer identity to layer key text, one entry per registered layer.
void index_layer_keys(const std::vector<PcbLayerDefinition>& registry,
                      std::unordered_map<UuidV7, std::string, authoring::UuidHash>& out);

}  // namespace pcb::construction
