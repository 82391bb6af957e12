#include "data_models/model_ops/pcb/authoring/context.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "data_models/model_ops/pcb/authoring/validators.hpp"

namespace pcb::authoring {

bool layer_counts_as_copper(const PcbLayerDefinition& layer) {
  const std::optional<bool> flag = layer.is_copper && std::holds_alternative<bool>(*layer.is_copper)
                                       ? std::optional<bool>(std::get<bool>(*layer.is_copper))
                                       : std::nullopt;
  if (flag == false) return false;
  if (layer.family) return *layer.family == PcbLayerFamily::copper;
  if (flag == true) return true;
  return is_copper_layer_key(layer.layer_key.text());
}

bool is_copper_layer_key(std::string_view key) {
  if (key == "copper.top" || key == "copper.bottom") return true;
  constexpr std::string_view kInner = "copper.inner.";
  if (!key.starts_with(kInner)) return false;
  const std::string_view digits = key.substr(kInner.size());
  if (digits.empty() || digits.front() == '0') return false;
  std::uint64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return false;
    value = value * 10 + digit;
  }
  return true;
}

std::size_t UuidHash::operator()(const UuidV7& id) const {
  // The low eight bytes are random or counter bits, spread well enough for a table.
  std::uint64_t word = 0;
  std::memcpy(&word, id.bytes.data() + 8, sizeof word);
  std::uint64_t high = 0;
  std::memcpy(&high, id.bytes.data(), sizeof high);
  return static_cast<std::size_t>(word ^ (high * 0x9e3779b97f4a7c15ULL));
}

PcbConstructionBuilder::PcbConstructionBuilder(PcbConstruction construction_in,
                                               UuidV7Allocator& allocator)
    : construction(std::move(construction_in)), allocator_(&allocator) {
  const bool complete = construction.layer_registry && construction.layer_pairs &&
                        construction.materials_registry && construction.stackup_registry &&
                        !construction.stackup_registry->empty() &&
                        construction.stackup_registry->front().layers;
  if (!complete) authoring_invariant_failure("construction builder registries are present");
  if (!construction.profile || !std::holds_alternative<PcbProfile>(*construction.profile)) {
    authoring_invariant_failure("construction builder always owns a profile");
  }
}

PcbProfile& PcbConstructionBuilder::profile() {
  return std::get<PcbProfile>(*construction.profile);
}

PcbLayerDefinition* PcbConstructionBuilder::find_layer(const UuidV7& id) {
  for (PcbLayerDefinition& layer : layers()) {
    if (layer.id == id) return &layer;
  }
  return nullptr;
}

PcbBoardBuilder::PcbBoardBuilder(PcbBoard board_in, UuidV7 top, UuidV7 bottom,
                                 UuidV7Allocator& allocator)
    : board(std::move(board_in)),
      top_copper_ref(top),
      bottom_copper_ref(bottom),
      allocator_(&allocator) {
  sync_indexes();
}

void PcbBoardBuilder::sync_indexes() {
  const std::size_t nets = board.nets ? board.nets->size() : 0;
  if (net_positions_.size() != nets) {
    net_positions_.clear();
    for (std::size_t i = 0; i < nets; ++i) net_positions_.emplace((*board.nets)[i].id, i);
  }
  const std::size_t classes = board.net_classes ? board.net_classes->size() : 0;
  if (class_positions_.size() != classes || class_members_.size() != classes) {
    class_positions_.clear();
    class_members_.assign(classes, {});
    for (std::size_t i = 0; i < classes; ++i) {
      const PcbNetClass& net_class = (*board.net_classes)[i];
      class_positions_.emplace(net_class.id, i);
      if (net_class.net_refs) {
        class_members_[i].insert(net_class.net_refs->begin(), net_class.net_refs->end());
      }
    }
  }
}

std::optional<std::size_t> PcbBoardBuilder::net_position(const UuidV7& id) {
  sync_indexes();
  const auto found = net_positions_.find(id);
  if (found == net_positions_.end()) return std::nullopt;
  return found->second;
}

std::optional<std::size_t> PcbBoardBuilder::net_class_position(const UuidV7& id) {
  sync_indexes();
  const auto found = class_positions_.find(id);
  if (found == class_positions_.end()) return std::nullopt;
  return found->second;
}

bool PcbBoardBuilder::class_contains(std::size_t class_position, const UuidV7& net) {
  sync_indexes();
  return class_position < class_members_.size() && class_members_[class_position].contains(net);
}

void PcbBoardBuilder::append_net(PcbNet net) {
  sync_indexes();
  if (!board.nets) board.nets.emplace();
  net_positions_.emplace(net.id, board.nets->size());
  board.nets->push_back(std::move(net));
  if (pin_links_indexed_) index_pin_links(board.nets->size() - 1);
}

void PcbBoardBuilder::append_net_class(PcbNetClass net_class) {
  sync_indexes();
  if (!board.net_classes) board.net_classes.emplace();
  class_positions_.emplace(net_class.id, board.net_classes->size());
  auto& members = class_members_.emplace_back();
  if (net_class.net_refs) members.insert(net_class.net_refs->begin(), net_class.net_refs->end());
  board.net_classes->push_back(std::move(net_class));
}

namespace {
constexpr std::size_t kAmbiguousFeature = static_cast<std::size_t>(-1);

const UuidV7& feature_id(const PcbBoardFeature& feature) {
  return std::visit([](const auto& record) -> const UuidV7& { return record.id; },
                    feature.as_variant());
}
}  // namespace

void PcbBoardBuilder::sync_feature_index() {
  const std::size_t count = board.features ? board.features->size() : 0;
  if (count < indexed_features_) {
    feature_positions_.clear();
    indexed_features_ = 0;
  }
  // A catch-up that more than doubles the index is sized once rather than grown step by step.
  if (count - indexed_features_ > feature_positions_.size()) feature_positions_.reserve(count);
  for (; indexed_features_ < count; ++indexed_features_) {
    const auto [entry, inserted] = feature_positions_.emplace(
        feature_id((*board.features)[indexed_features_]), indexed_features_);
    if (!inserted) entry->second = kAmbiguousFeature;
  }
}

PcbBoardBuilder::FeatureMatch PcbBoardBuilder::find_feature(const UuidV7& id) {
  sync_feature_index();
  auto found = feature_positions_.find(id);
  // A list replaced behind the index's back: index it afresh once.
  if (found != feature_positions_.end() && found->second != kAmbiguousFeature &&
      feature_id((*board.features)[found->second]) != id) {
    feature_positions_.clear();
    indexed_features_ = 0;
    sync_feature_index();
    found = feature_positions_.find(id);
  }
  if (found == feature_positions_.end()) return {};
  if (found->second == kAmbiguousFeature) return {std::nullopt, true};
  return {found->second, false};
}

namespace {

// The key of the pin-link index: the component's 16 bytes, then the designator's bytes.
std::string pin_link_key(const UuidV7& component, std::string_view designator) {
  std::string key(reinterpret_cast<const char*>(component.bytes.data()), component.bytes.size());
  key.append(designator);
  return key;
}

}  // namespace

void PcbBoardBuilder::sync_occurrence_indexes() {
  const std::size_t footprints = board.footprints ? board.footprints->size() : 0;
  if (footprint_positions_.size() != footprints) {
    footprint_positions_.clear();
    for (std::size_t i = 0; i < footprints; ++i) {
      footprint_positions_.emplace((*board.footprints)[i].id, i);
    }
  }
  const std::size_t components = board.components ? board.components->size() : 0;
  if (component_positions_.size() != components) {
    component_positions_.clear();
    for (std::size_t i = 0; i < components; ++i) {
      component_positions_.emplace((*board.components)[i].id, i);
    }
  }
}

std::optional<std::size_t> PcbBoardBuilder::footprint_position(const UuidV7& id) {
  sync_occurrence_indexes();
  const auto found = footprint_positions_.find(id);
  if (found == footprint_positions_.end()) return std::nullopt;
  return found->second;
}

std::optional<std::size_t> PcbBoardBuilder::component_position(const UuidV7& id) {
  sync_occurrence_indexes();
  const auto found = component_positions_.find(id);
  if (found == component_positions_.end()) return std::nullopt;
  return found->second;
}

void PcbBoardBuilder::append_footprint(PcbFootprintDefinition footprint) {
  sync_occurrence_indexes();
  if (!board.footprints) board.footprints.emplace();
  footprint_positions_.emplace(footprint.id, board.footprints->size());
  board.footprints->push_back(std::move(footprint));
}

void PcbBoardBuilder::append_component(PcbComponent component) {
  sync_occurrence_indexes();
  if (!board.components) board.components.emplace();
  component_positions_.emplace(component.id, board.components->size());
  board.components->push_back(std::move(component));
}

void PcbBoardBuilder::index_pin_links(std::size_t net_position) {
  const PcbNet& net = (*board.nets)[net_position];
  if (!net.pin_links) return;
  for (const PcbNetPinLink& link : *net.pin_links) {
    if (!link.comp_ref || !link.pin_designator) continue;
    std::vector<std::size_t>& nets = pin_links_[pin_link_key(*link.comp_ref, *link.pin_designator)];
    if (nets.empty() || nets.back() != net_position) nets.push_back(net_position);
  }
}

std::vector<std::size_t> PcbBoardBuilder::pin_link_nets(const UuidV7& component,
                                                        std::string_view designator) {
  if (!pin_links_indexed_) {
    pin_links_.clear();
    const std::size_t nets = board.nets ? board.nets->size() : 0;
    for (std::size_t i = 0; i < nets; ++i) index_pin_links(i);
    pin_links_indexed_ = true;
  }
  const auto found = pin_links_.find(pin_link_key(component, designator));
  if (found == pin_links_.end()) return {};
  return found->second;
}

void PcbBoardBuilder::append_pin_link(std::size_t net_position, PcbNetPinLink link) {
  PcbNet& net = (*board.nets)[net_position];
  if (!net.pin_links) net.pin_links.emplace();
  if (pin_links_indexed_ && link.comp_ref && link.pin_designator) {
    std::vector<std::size_t>& nets = pin_links_[pin_link_key(*link.comp_ref, *link.pin_designator)];
    // Nets are kept in net order so that a search reads them as a scan of the nets would.
    const auto at = std::lower_bound(nets.begin(), nets.end(), net_position);
    if (at == nets.end() || *at != net_position) nets.insert(at, net_position);
  }
  net.pin_links->push_back(std::move(link));
}

PcbFootprintBuilder::PcbFootprintBuilder(PcbFootprintDefinition definition_in,
                                         UuidV7Allocator& allocator)
    : definition(std::move(definition_in)), allocator_(&allocator) {}

void PcbFootprintBuilder::sync_indexes() {
  const std::size_t padstacks = definition.padstacks ? definition.padstacks->size() : 0;
  if (padstack_positions_.size() != padstacks) {
    padstack_positions_.clear();
    padstack_keys_.clear();
    next_key_number_ = 1;
    for (std::size_t i = 0; i < padstacks; ++i) {
      padstack_positions_.emplace((*definition.padstacks)[i].id, i);
      padstack_keys_.insert((*definition.padstacks)[i].key);
    }
  }
  const std::size_t pads = definition.pads ? definition.pads->size() : 0;
  if (pad_positions_.size() != pads) {
    pad_positions_.clear();
    for (std::size_t i = 0; i < pads; ++i) pad_positions_.emplace((*definition.pads)[i].id, i);
  }
}

std::optional<std::size_t> PcbFootprintBuilder::padstack_position(const UuidV7& id) {
  sync_indexes();
  const auto found = padstack_positions_.find(id);
  if (found == padstack_positions_.end()) return std::nullopt;
  return found->second;
}

std::optional<std::size_t> PcbFootprintBuilder::pad_position(const UuidV7& id) {
  sync_indexes();
  const auto found = pad_positions_.find(id);
  if (found == pad_positions_.end()) return std::nullopt;
  return found->second;
}

std::string PcbFootprintBuilder::next_padstack_key() {
  sync_indexes();
  for (;; ++next_key_number_) {
    std::string key = "padstack.p" + std::to_string(next_key_number_);
    if (!padstack_keys_.contains(key)) return key;
  }
}

void PcbFootprintBuilder::append_padstack(PcbLocalPadstack padstack) {
  sync_indexes();
  if (!definition.padstacks) definition.padstacks.emplace();
  padstack_positions_.emplace(padstack.id, definition.padstacks->size());
  padstack_keys_.insert(padstack.key);
  definition.padstacks->push_back(std::move(padstack));
}

void PcbFootprintBuilder::append_pad(PcbLocalPad pad) {
  sync_indexes();
  if (!definition.pads) definition.pads.emplace();
  pad_positions_.emplace(pad.id, definition.pads->size());
  definition.pads->push_back(std::move(pad));
}

AuthoringStatus check_handle_owner(const AuthoringHandle& handle, const UuidV7& context,
                                   std::string_view refusal) {
  if (handle.owner == context) return {};
  return std::unexpected(BoardAuthoringError::refused(refusal));
}

UuidV7 add_reference_point(PcbBoardBuilder& board, ReferencePointRequest request) {
  const UuidV7 id = board.allocator().next();
  if (!board.board.reference_geometry) board.board.reference_geometry.emplace();
  board.board.reference_geometry->emplace_back(std::in_place_type<PcbReferencePoint>,
                                               PcbReferencePoint{
                                                   .generated = request.generated,
                                                   .id = id,
                                                   .metadata = std::move(request.metadata),
                                                   .native_ctx = std::move(request.native_ctx),
                                                   .passthrough = std::move(request.passthrough),
                                                   .point = request.point,
                                                   .role = request.role,
                                               });
  return id;
}

AuthoringResult<UuidV7> add_footprint_graphic_area(PcbFootprintBuilder& footprint,
                                                   PcbLayerKey layer_key, geom::GeomArea2D area,
                                                   std::optional<JsonMap> metadata,
                                                   std::optional<JsonMap> native_ctx,
                                                   std::optional<JsonMap> passthrough) {
  auto checked = validate_graphic_area(std::move(area));
  if (!checked) return std::unexpected(std::move(checked).error());
  const UuidV7 id = footprint.allocator().next();
  PcbFootprintDefinition& definition = footprint.definition;
  if (!definition.graphics) definition.graphics.emplace();
  definition.graphics->push_back(PcbLocalGraphicArea{.geom = std::move(*checked),
                                                     .id = id,
                                                     .layer_key = std::move(layer_key),
                                                     .metadata = std::move(metadata),
                                                     .native_ctx = std::move(native_ctx),
                                                     .passthrough = std::move(passthrough)});
  return id;
}

}  // namespace pcb::authoring
