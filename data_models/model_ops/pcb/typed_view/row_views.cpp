#include "data_models/model_ops/pcb/typed_view/row_views.hpp"

#include <variant>

namespace pcb::typed_view {

namespace {

base::Status out_of_range() { return base::fail(std::string(kSourceIndexOutOfRange)); }

// The entry at `position` of an optional list, or null when the list is absent or too short.
template <class T>
const T* entry(const std::optional<std::vector<T>>& list, std::size_t position) {
  if (!list || position >= list->size()) return nullptr;
  return &(*list)[position];
}

std::vector<std::string> uuid_texts(const std::optional<std::vector<UuidV7>>& ids) {
  std::vector<std::string> out{};
  if (!ids) return out;
  out.reserve(ids->size());
  for (const UuidV7& id : *ids) out.push_back(uuid_text(id));
  return out;
}

// Nullable members read the same whether left out or given as the explicit absent value.
template <class T>
std::optional<T> folded(const std::optional<std::variant<T, serialization::JsonNull>>& value) {
  if (!value) return std::nullopt;
  if (const T* held = std::get_if<T>(&*value)) return *held;
  return std::nullopt;
}

std::optional<std::string_view> view_of(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return std::string_view(*text);
}

template <class E>
std::string_view enum_or_empty(const std::optional<E>& value) {
  return value ? enum_text(*value) : std::string_view();
}

const PcbFootprintDefinition* footprint_at(const PcbBoard& board, std::size_t position) {
  return entry(board.footprints, position);
}

}  // namespace

PcbQueryError typed_key_from_display(std::string message) {
  return {.path = "pcb", .message = std::move(message), .kind = 5};
}

TypedViewError typed_error(std::string message) {
  return {.context = "pcb", .message = std::move(message), .error_class = 5};
}

std::string uuid_text(const UuidV7& id) { return id.format_lower_hyphenated(); }

std::optional<std::string> uuid_text(const std::optional<UuidV7>& id) {
  if (!id) return std::nullopt;
  return id->format_lower_hyphenated();
}

base::Result<std::string> component_id(const NativePcbSnapshot& snapshot, std::size_t position) {
  const PcbComponent* component = entry(snapshot.board().components, position);
  if (!component) return std::unexpected(out_of_range().error());
  return uuid_text(component->id);
}

base::Result<std::string> footprint_id(const NativePcbSnapshot& snapshot, std::size_t position) {
  const PcbFootprintDefinition* footprint = footprint_at(snapshot.board(), position);
  if (!footprint) return std::unexpected(out_of_range().error());
  return uuid_text(footprint->id);
}

base::Result<std::string_view> component_refdes(const NativePcbSnapshot& snapshot,
                                                std::size_t position) {
  const PcbComponent* component = entry(snapshot.board().components, position);
  if (!component) return std::unexpected(out_of_range().error());
  return component->refdes ? std::string_view(*component->refdes) : std::string_view();
}

std::expected<std::optional<std::string>, PcbQueryError> component_footprint_ref(
    const NativePcbSnapshot& snapshot, std::size_t position) {
  const PcbComponent* component = entry(snapshot.board().components, position);
  if (!component) {
    return std::unexpected(typed_key_from_display(std::string(kSourceIndexOutOfRange)));
  }
  return uuid_text(component->footprint_ref);
}

base::Result<std::string> net_id(const NativePcbSnapshot& snapshot, std::size_t position) {
  const PcbNet* net = entry(snapshot.board().nets, position);
  if (!net) return std::unexpected(out_of_range().error());
  return uuid_text(net->id);
}

base::Result<LandPresenceRow> land_presence_row(const NativePcbSnapshot& snapshot,
                                                std::size_t position) {
  const PcbLandPresence* row = entry(snapshot.board().land_presence, position);
  if (!row) return std::unexpected(out_of_range().error());
  LandPresenceRow out{.member_ref = uuid_text(row->member_ref),
                      .component_ref = uuid_text(row->component_ref)};
  out.layer_refs.reserve(row->layer_refs.size());
  for (const UuidV7& layer : row->layer_refs) out.layer_refs.push_back(uuid_text(layer));
  return out;
}

std::vector<std::string> via_treatment_capping_sides(
    const std::optional<PcbViaTreatment>& treatment) {
  std::vector<std::string> sides{};
  if (!treatment || !treatment->features) return sides;
  for (const PcbViaTreatmentFeature& feature : *treatment->features) {
    if (const auto* capping = std::get_if<PcbViaCapping>(&feature.as_variant())) {
      sides.emplace_back(enum_text(capping->side));
    }
  }
  return sides;
}

namespace {

// The via stack a flattened-list position names, with its owner footprint position.
struct ViaStackEntry {
  const PcbBoardViaStack* board = nullptr;
  const PcbLocalViaStack* local = nullptr;
  std::optional<std::size_t> footprint{};
};

base::Result<ViaStackEntry> via_stack_entry(const NativePcbSnapshot& snapshot,
                                            std::size_t position) {
  if (position >= snapshot.via_stack_addresses.size()) {
    return base::fail("via stack index out of range");
  }
  const BoardMemberAddress& address = snapshot.via_stack_addresses[position];
  const PcbBoard& board = snapshot.board();
  if (!address.footprint) {
    const PcbBoardViaStack* stack = entry(board.via_stacks, address.index);
    if (!stack) return std::unexpected(out_of_range().error());
    return ViaStackEntry{.board = stack};
  }
  const PcbFootprintDefinition* footprint = footprint_at(board, *address.footprint);
  if (!footprint) return std::unexpected(out_of_range().error());
  const PcbLocalViaStack* stack = entry(footprint->via_stacks, address.index);
  if (!stack) return std::unexpected(out_of_range().error());
  return ViaStackEntry{.local = stack, .footprint = address.footprint};
}

}  // namespace

base::Result<ViaStackRow> via_stack_row(const NativePcbSnapshot& snapshot, std::size_t position) {
  auto found = via_stack_entry(snapshot, position);
  if (!found) return std::unexpected(std::move(found).error());
  if (found->board) {
    const PcbBoardViaStack& stack = *found->board;
    return ViaStackRow{.capping_sides = via_treatment_capping_sides(stack.treatment),
                       .id = uuid_text(stack.id),
                       .padstack_ref = uuid_text(stack.padstack_ref),
                       .via_span_ref = uuid_text(stack.via_span_ref)};
  }
  const PcbLocalViaStack& stack = *found->local;
  return ViaStackRow{.capping_sides = via_treatment_capping_sides(stack.treatment),
                     .id = uuid_text(stack.id),
                     .padstack_ref = uuid_text(stack.padstack_ref),
                     .local_span = std::pair(stack.local_span.start_layer_key.text(),
                                             stack.local_span.stop_layer_key.text())};
}

base::Result<std::optional<std::string>> via_stack_owner_footprint_id(
    const NativePcbSnapshot& snapshot, std::size_t position) {
  if (position >= snapshot.via_stack_addresses.size()) {
    return base::fail("via stack index out of range");
  }
  const BoardMemberAddress& address = snapshot.via_stack_addresses[position];
  if (!address.footprint) return std::optional<std::string>();
  const PcbFootprintDefinition* footprint = footprint_at(snapshot.board(), *address.footprint);
  if (!footprint) return std::unexpected(out_of_range().error());
  return std::optional<std::string>(uuid_text(footprint->id));
}

base::Result<ViaSpanRow> via_span_row(const NativePcbSnapshot& snapshot, std::size_t position) {
  if (position >= snapshot.via_span_addresses.size()) {
    return base::fail("via span index out of range");
  }
  const ViaSpanAddress& address = snapshot.via_span_addresses[position];
  const PcbStackup* stackup =
      entry(snapshot.board().construction.stackup_registry, address.stackup);
  if (!stackup) return std::unexpected(out_of_range().error());
  const PcbViaSpan* span = entry(stackup->via_spans, address.index);
  if (!span) return std::unexpected(out_of_range().error());
  ViaSpanRow row{.id = uuid_text(span->id)};
  if (!span->start_layer_ref) return base::fail("via span start layer is absent");
  if (!span->stop_layer_ref) return base::fail("via span stop layer is absent");
  row.start.layer_ref = uuid_text(*span->start_layer_ref);
  row.stop.layer_ref = uuid_text(*span->stop_layer_ref);
  return row;
}

namespace {

struct PadstackEntry {
  UuidV7 id{};
  std::optional<UuidV7> owner{};
};

base::Result<PadstackEntry> padstack_entry(const NativePcbSnapshot& snapshot,
                                           std::size_t position) {
  if (position >= snapshot.padstack_addresses.size()) {
    return base::fail("padstack index out of range");
  }
  const BoardMemberAddress& address = snapshot.padstack_addresses[position];
  const PcbBoard& board = snapshot.board();
  if (!address.footprint) {
    const PcbBoardPadstack* padstack = entry(board.padstacks, address.index);
    if (!padstack) return base::fail("padstack index out of range");
    return PadstackEntry{.id = padstack->id};
  }
  const PcbFootprintDefinition* footprint = footprint_at(board, *address.footprint);
  const PcbLocalPadstack* padstack =
      footprint ? entry(footprint->padstacks, address.index) : nullptr;
  if (!padstack) return base::fail("padstack index out of range");
  return PadstackEntry{.id = padstack->id, .owner = footprint->id};
}

}  // namespace

base::Result<std::string> padstack_at(const NativePcbSnapshot& snapshot, std::size_t position) {
  auto found = padstack_entry(snapshot, position);
  if (!found) return std::unexpected(std::move(found).error());
  return uuid_text(found->id);
}

base::Result<std::optional<std::string>> padstack_entry_id(const NativePcbSnapshot& snapshot,
                                                           std::size_t position) {
  auto found = padstack_entry(snapshot, position);
  if (!found) return std::unexpected(std::move(found).error());
  return uuid_text(found->owner);
}

const std::vector<PcbPadstackLayer>& padstack_layers(const PcbBoard& board,
                                                     const BoardMemberAddress& address) {
  static const std::vector<PcbPadstackLayer> kNone;
  const std::optional<std::vector<PcbPadstackLayer>>* layers = nullptr;
  if (!address.footprint) {
    if (const PcbBoardPadstack* padstack = entry(board.padstacks, address.index)) {
      layers = &padstack->layers;
    }
  } else if (const PcbFootprintDefinition* footprint = footprint_at(board, *address.footprint)) {
    if (const PcbLocalPadstack* padstack = entry(footprint->padstacks, address.index)) {
      layers = &padstack->layers;
    }
  }
  return layers && *layers ? **layers : kNone;
}

base::Result<StackupLayerView> resolve_stackup_registry_layer(const NativePcbSnapshot& snapshot,
                                                              std::size_t stackup,
                                                              std::size_t layer) {
  const PcbStackup* found = entry(snapshot.board().construction.stackup_registry, stackup);
  if (!found) return std::unexpected(out_of_range().error());
  const PcbStackupLayer* row = entry(found->layers, layer);
  if (!row) return std::unexpected(out_of_range().error());
  return StackupLayerView{.layer_ref = uuid_text(row->layer_ref)};
}

base::Result<LayerRowView> source_row_record(const NativePcbSnapshot& snapshot,
                                             std::size_t position) {
  const PcbLayerDefinition* layer = entry(snapshot.board().construction.layer_registry, position);
  if (!layer) return std::unexpected(out_of_range().error());
  LayerRowView view{.sequence_number = folded(layer->sequence_number),
                    .copper_order = folded(layer->copper_order),
                    .id = uuid_text(layer->id),
                    .layer_key = layer->layer_key.text(),
                    .kind = enum_or_empty(layer->kind),
                    .family = enum_or_empty(layer->family),
                    .side = enum_or_empty(layer->side),
                    .name = view_of(layer->name),
                    .stackup_layer_ref = uuid_text(layer->stackup_layer_ref),
                    .paired_layer_ref = uuid_text(layer->paired_layer_ref),
                    .is_enabled = folded(layer->is_enabled),
                    .is_copper = folded(layer->is_copper)};
  if (layer->roles) {
    for (const std::string& role : *layer->roles) view.roles.push_back(role);
  }
  return view;
}

base::Result<InstanceStackupView> resolve_instance_stackup(const NativePcbSnapshot& snapshot,
                                                           std::size_t position) {
  const PcbStackupInstance* instance =
      entry(snapshot.board().construction.stackup_instances, position);
  if (!instance) return std::unexpected(out_of_range().error());
  InstanceStackupView view{.id = uuid_text(instance->id)};
  if (!instance->stackup_key) return base::fail("instance stackup_key is absent");
  view.stackup_key = *instance->stackup_key;
  view.zone_ref = uuid_text(instance->zone_ref);
  view.role = view_of(instance->role);
  return view;
}

base::Result<ZoneStackupView> resolve_zone_stackup(const NativePcbSnapshot& snapshot,
                                                   std::size_t position) {
  const PcbStackupZone* zone = entry(snapshot.board().construction.stackup_zones, position);
  if (!zone) return std::unexpected(out_of_range().error());
  ZoneStackupView view{.id = uuid_text(zone->id)};
  if (!zone->stackup_key) return base::fail("zone stackup_key is absent");
  view.zone_layer_refs = uuid_texts(zone->zone_layer_refs);
  view.stackup_key = *zone->stackup_key;
  view.name = view_of(zone->name);
  return view;
}

base::Result<ConstructionZoneView> resolve_construction_zone(const NativePcbSnapshot& snapshot,
                                                             std::size_t position) {
  const PcbConstructionZone* zone =
      entry(snapshot.board().construction.construction_zones, position);
  if (!zone) return std::unexpected(out_of_range().error());
  return ConstructionZoneView{.priority = zone->priority,
                              .zone_layer_refs = uuid_texts(zone->zone_layer_refs),
                              .id = uuid_text(zone->id),
                              .name = view_of(zone->name),
                              .flag = static_cast<std::uint8_t>(zone->locked_3d.value_or(false))};
}

base::Result<RegistryStackupView> resolve_registry_stackup(const NativePcbSnapshot& snapshot,
                                                           std::size_t position) {
  const PcbStackup* stackup = entry(snapshot.board().construction.stackup_registry, position);
  if (!stackup) return std::unexpected(out_of_range().error());
  RegistryStackupView view{.id = uuid_text(stackup->id)};
  if (!stackup->stackup_key) return base::fail("stackup_key is absent");
  view.stackup_key = *stackup->stackup_key;
  view.name = view_of(stackup->name);
  view.stackup_role = view_of(stackup->stackup_role);
  view.stackup_type = view_of(stackup->stackup_type);
  return view;
}

base::Result<std::string> board_hole_id_text(const NativePcbSnapshot& snapshot,
                                             std::size_t position) {
  const PcbBoardHole* hole = entry(snapshot.board().holes, position);
  if (!hole) return std::unexpected(out_of_range().error());
  return uuid_text(hole->id);
}

base::Result<MaterialView> material_registry_record(const NativePcbSnapshot& snapshot,
                                                    std::size_t position) {
  const PcbMaterial* material = entry(snapshot.board().construction.materials_registry, position);
  if (!material) return std::unexpected(out_of_range().error());
  MaterialView view{.material_key = material->material_key};
  if (material->kind) view.kind = enum_text(*material->kind);
  return view;
}

}  // namespace pcb::typed_view
