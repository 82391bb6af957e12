#include "data_models/model_ops/pcb/authoring/construction.hpp"

#include <algorithm>
#include <utility>

namespace pcb::construction {

namespace {

using authoring::BoardAuthoringError;
using Kind = BoardAuthoringError::Kind;

constexpr std::string_view kPairRefusal =
    "layer pair must be distinct, unpaired and within one family";

std::unexpected<BoardAuthoringError> refuse(std::string_view text) {
  return std::unexpected(BoardAuthoringError::refused(text));
}

std::unexpected<BoardAuthoringError> not_registered(const UuidV7& id) {
  return std::unexpected(BoardAuthoringError::about(Kind::LayerNotRegistered, id));
}

bool pairable(const PcbLayerDefinition& a, const PcbLayerDefinition& b,
              std::optional<PcbLayerPairRole> role) {
  if (a.id == b.id || a.family != b.family) return false;
  if (a.paired_layer_ref || b.paired_layer_ref) return false;
  if (!role) return true;
  return a.family && json::enum_text(*a.family) == json::enum_text(*role);
}

}  // namespace

AuthoringResult<UuidV7> register_logical_layer(PcbConstructionBuilder& builder,
                                               LogicalLayerDeclaration declaration) {
  std::vector<PcbLayerDefinition>& layers = builder.layers();
  for (const PcbLayerDefinition& layer : layers) {
    if (layer.layer_key == declaration.layer_key) {
      return refuse("logical layer key is already registered");
    }
  }
  const UuidV7 id = builder.allocator().next();
  const auto sequence = static_cast<std::int64_t>(layers.size());
  PcbLayerDefinition definition{
      .family = declaration.family,
      .id = id,
      .is_copper = PcbNullableFlag(declaration.family == PcbLayerFamily::copper),
      .is_enabled = PcbNullableFlag(declaration.is_enabled),
      .kind = declaration.kind,
      .layer_key = std::move(declaration.layer_key),
      .name = std::move(declaration.name),
      .sequence_number = PcbNullableIndex(sequence),
      .side = declaration.side,
  };
  if (!declaration.roles.empty()) definition.roles = std::move(declaration.roles);
  layers.push_back(std::move(definition));
  return id;
}

AuthoringResult<std::optional<UuidV7>> pair_layers(PcbConstructionBuilder& builder,
                                                   const UuidV7& first, const UuidV7& second,
                                                   std::optional<PcbLayerPairRole> role) {
  PcbLayerDefinition* a = builder.find_layer(first);
  if (!a) return not_registered(first);
  PcbLayerDefinition* b = builder.find_layer(second);
  if (!b) return not_registered(second);
  if (!pairable(*a, *b, role)) return refuse(kPairRefusal);
  a->paired_layer_ref = second;
  b->paired_layer_ref = first;
  if (!role) return std::optional<UuidV7>();
  const UuidV7 id = builder.allocator().next();
  builder.construction.layer_pairs->push_back(PcbLayerPair{
      .bottom_layer_ref = second, .id = id, .pair_role = *role, .top_layer_ref = first});
  return std::optional<UuidV7>(id);
}

AuthoringStatus register_material(PcbConstructionBuilder& builder, PcbMaterial material) {
  std::vector<PcbMaterial>& materials = *builder.construction.materials_registry;
  for (const PcbMaterial& existing : materials) {
    if (existing.material_key == material.material_key) {
      return refuse("material key is already registered");
    }
  }
  materials.push_back(std::move(material));
  return {};
}

AuthoringResult<UuidV7> add_physical_occurrence(PcbConstructionBuilder& builder,
                                                PhysicalOccurrenceRequest request) {
  if (request.thickness_nm && *request.thickness_nm < 0) {
    return refuse("physical thickness cannot be negative");
  }
  if (request.material_key) {
    const std::vector<PcbMaterial>& materials = *builder.construction.materials_registry;
    const bool known = std::any_of(materials.begin(), materials.end(), [&](const PcbMaterial& m) {
      return m.material_key == *request.material_key;
    });
    if (!known) return refuse("physical material key is not registered");
  }
  PcbLayerDefinition* logical = nullptr;
  if (request.layer_ref) {
    logical = builder.find_layer(*request.layer_ref);
    if (!logical) return not_registered(*request.layer_ref);
    if (logical->stackup_layer_ref) {
      return refuse("logical layer already has a physical occurrence in this stackup");
    }
  }
  const auto copper_ordered =
      std::count_if(builder.layers().begin(), builder.layers().end(),
                    [](const PcbLayerDefinition& layer) { return layer.copper_order.has_value(); });
  const UuidV7 id = builder.allocator().next();
  PcbStackup& stackup = builder.primary_stackup();
  if (logical) {
    logical->stackup_layer_ref = id;
    if (authoring::layer_counts_as_copper(*logical)) {
      logical->copper_order = PcbNullableIndex(static_cast<std::int64_t>(copper_ordered));
      if (!stackup.top_layer_ref) stackup.top_layer_ref = logical->id;
      stackup.bottom_layer_ref = logical->id;
    }
  }
  stackup.layers->push_back(PcbStackupLayer{.id = id,
                                            .layer_ref = request.layer_ref,
                                            .material_key = std::move(request.material_key),
                                            .name = std::move(request.name),
                                            .role = std::move(request.role),
                                            .thickness_nm = request.thickness_nm});
  return id;
}

void set_primary_copper_finish(PcbConstructionBuilder& builder, std::optional<std::string> text) {
  builder.primary_stackup().copper_finish = std::move(text);
}

void set_primary_edge_connector(PcbConstructionBuilder& builder, std::optional<std::string> text) {
  builder.primary_stackup().edge_connector = std::move(text);
}

void index_layer_keys(const std::vector<PcbLayerDefinition>& registry,
                      std::unordered_map<UuidV7, std::string, authoring::UuidHash>& out) {
  out.reserve(registry.size());
  for (const PcbLayerDefinition& layer : registry) out.emplace(layer.id, layer.layer_key.text());
}

}  // namespace pcb::construction
