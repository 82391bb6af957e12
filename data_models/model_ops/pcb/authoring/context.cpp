#include "data_models/model_ops/pcb/authoring/context.hpp"

#include <cstring>
#include <utility>

#include "data_models/model_ops/pcb/authoring/validators.hpp"

namespace pcb::authoring {

bool is_copper_layer(const PcbLayerDefinition& layer) {
  return layer.family == PcbLayerFamily::copper;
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

PcbFootprintBuilder::PcbFootprintBuilder(PcbFootprintDefinition definition_in,
                                         UuidV7Allocator& allocator)
    : definition(std::move(definition_in)), allocator_(&allocator) {}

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
