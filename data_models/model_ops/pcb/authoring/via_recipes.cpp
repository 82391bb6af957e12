#include "data_models/model_ops/pcb/authoring/via_recipes.hpp"

#include <unordered_set>
#include <utility>

#include "data_models/model_ops/pcb/authoring/validators.hpp"
#include "data_models/model_ops/pcb/authoring/vias.hpp"

namespace pcb::authoring {

namespace {

std::unexpected<BoardAuthoringError> refuse(std::string_view text) {
  return std::unexpected(BoardAuthoringError::refused(text));
}

std::string padstack_key(std::uint64_t n) { return "padstack.p" + std::to_string(n); }

void mix(std::size_t& seed, std::size_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

}  // namespace

std::string next_padstack_key(std::span<const PcbBoardPadstack> padstacks) {
  std::unordered_set<std::string_view> keys;
  for (const PcbBoardPadstack& padstack : padstacks) keys.insert(padstack.key);
  for (std::uint64_t n = 1;; ++n) {
    std::string key = padstack_key(n);
    if (!keys.contains(key)) return key;
  }
}

std::size_t ViaRecipeKeyHash::operator()(const ViaRecipeKey& key) const {
  const UuidHash ids;
  std::size_t seed = ids(key.start_layer_ref);
  mix(seed, ids(key.stop_layer_ref));
  mix(seed, std::hash<std::int64_t>{}(key.land_diameter_nm));
  mix(seed, std::hash<std::int64_t>{}(key.drill_diameter_nm));
  mix(seed, std::hash<std::int64_t>{}(key.mask_margin_nm));
  std::size_t flags = static_cast<std::size_t>(key.category);
  flags = flags * 8 + static_cast<std::size_t>(key.process);
  for (const bool flag :
       {key.tenting_top, key.tenting_bottom, key.covering_top, key.covering_bottom,
        key.plugging_top, key.plugging_bottom, key.filling, key.capping}) {
    flags = flags * 2 + (flag ? 1 : 0);
  }
  mix(seed, flags);
  return seed;
}

ViaAuthoring::ViaAuthoring(PcbBoardBuilder& board) : board_(&board) { sync(); }

void ViaAuthoring::sync() {
  PcbBoard& board = board_->board;
  if (board.padstacks) {
    for (; indexed_padstacks_ < board.padstacks->size(); ++indexed_padstacks_) {
      padstack_keys_.insert((*board.padstacks)[indexed_padstacks_].key);
    }
  }
  // Keys are only added, so the smallest free number never decreases.
  while (padstack_keys_.contains(padstack_key(next_padstack_number_))) ++next_padstack_number_;
  if (board.via_stacks) {
    for (; indexed_via_stacks_ < board.via_stacks->size(); ++indexed_via_stacks_) {
      via_stacks_[(*board.via_stacks)[indexed_via_stacks_].id] = indexed_via_stacks_;
    }
  }
  if (board.vias) {
    for (; indexed_vias_ < board.vias->size(); ++indexed_vias_) {
      vias_[(*board.vias)[indexed_vias_].id] = indexed_vias_;
    }
  }
  if (board.construction.stackup_registry) {
    const std::vector<PcbStackup>& stackups = *board.construction.stackup_registry;
    indexed_spans_.resize(stackups.size(), 0);
    for (std::size_t s = 0; s < stackups.size(); ++s) {
      if (!stackups[s].via_spans) continue;
      for (; indexed_spans_[s] < stackups[s].via_spans->size(); ++indexed_spans_[s]) {
        spans_.emplace((*stackups[s].via_spans)[indexed_spans_[s]].id,
                       std::pair(s, indexed_spans_[s]));
      }
    }
  }
}

AuthoringResult<ViaRecipe> ViaAuthoring::create_recipe(
    const ViaRecipeKey& key, std::vector<PcbPadstackOuterLayer> outer_layers,
    std::optional<PcbViaTreatment> treatment) {
  sync();
  PcbBoardBuilder& builder = *board_;
  if (key.drill_diameter_nm < 1 || key.drill_diameter_nm >= key.land_diameter_nm) {
    return refuse("via land diameter must exceed its positive drill diameter");
  }
  const std::int64_t land_radius = key.land_diameter_nm - key.land_diameter_nm / 2;
  auto selectors = via_authoring::governed_copper_selectors(builder, key.start_layer_ref,
                                                            key.stop_layer_ref, key.category);
  if (!selectors) return std::unexpected(std::move(selectors).error());
  PadstackRequest padstack;
  for (PcbPadstackLayerKey& selector : *selectors) {
    padstack.layers.push_back(
        PcbPadstackLand{.area = geom::GeomDisk2D{.center = {}, .radius = land_radius},
                        .layer_key = std::move(selector)});
  }
  padstack.cut = DrillCutRequest{.process = key.process, .dia_nm = key.drill_diameter_nm};
  padstack.outer_layers = std::move(outer_layers);
  padstack.plating = PcbHolePlating::plated;
  if (key.category > PcbViaSpanCategory::skipMicro) {
    return refuse("primary via category must describe a conductive span");
  }
  TARN_TRY_STATUS(validate_padstack(padstack));
  TARN_TRY_STATUS(
      via_authoring::check_surface_policies_and_treatment(padstack.outer_layers, treatment));
  auto stackup_index =
      via_authoring::check_span(builder, key.start_layer_ref, key.stop_layer_ref, key.category);
  if (!stackup_index) return std::unexpected(std::move(stackup_index).error());
  TARN_TRY_STATUS(via_authoring::check_recipe_lands(builder, padstack.layers, key.start_layer_ref,
                                                    key.stop_layer_ref));
  TARN_TRY_STATUS(via_authoring::check_surface_policy_span(
      builder, padstack.outer_layers, key.start_layer_ref, key.stop_layer_ref));

  PcbStackup& stackup = (*builder.board.construction.stackup_registry)[*stackup_index];
  std::optional<UuidV7> span_id;
  if (stackup.via_spans) {
    for (const PcbViaSpan& span : *stackup.via_spans) {
      if (span.start_layer_ref != key.start_layer_ref ||
          span.stop_layer_ref != key.stop_layer_ref || span.span_type != key.category) {
        continue;
      }
      if (span_id) return refuse("via span is ambiguous for its endpoints and category");
      span_id = span.id;
    }
  }
  std::string padstack_key_text = padstack_key(next_padstack_number_);

  UuidV7Allocator& allocator = builder.allocator();
  std::optional<PcbViaSpan> new_span;
  if (!span_id) {
    new_span = PcbViaSpan{.id = allocator.next(),
                          .span_type = key.category,
                          .start_layer_ref = key.start_layer_ref,
                          .stop_layer_ref = key.stop_layer_ref};
    span_id = new_span->id;
  }
  const UuidV7 padstack_id = allocator.next();
  const UuidV7 via_stack_id = allocator.next();
  std::vector<PcbPadstackLayer> lands =
      collect_padstack_layers(allocator, std::move(padstack.layers));
  PcbBoardPadstack record{.cuts = std::vector<PcbBoardPadstackCut>{via_authoring::make_via_cut(
                              *padstack.cut, "cut.k1", key.start_layer_ref, key.stop_layer_ref)},
                          .id = padstack_id,
                          .key = std::move(padstack_key_text),
                          .layers = std::move(lands),
                          .plating = PcbHolePlating::plated};
  if (!padstack.outer_layers.empty()) record.outer_layers = std::move(padstack.outer_layers);

  if (new_span) {
    if (!stackup.via_spans) stackup.via_spans.emplace();
    stackup.via_spans->push_back(std::move(*new_span));
  }
  if (!builder.board.padstacks) builder.board.padstacks.emplace();
  builder.board.padstacks->push_back(std::move(record));
  if (!builder.board.via_stacks) builder.board.via_stacks.emplace();
  builder.board.via_stacks->push_back(PcbBoardViaStack{.id = via_stack_id,
                                                       .padstack_ref = padstack_id,
                                                       .treatment = std::move(treatment),
                                                       .via_span_ref = *span_id});
  sync();
  return ViaRecipe{builder.board_id(), via_stack_id, padstack_id, *span_id};
}

AuthoringResult<AuthoringHandle> ViaAuthoring::place_via(const ViaRecipe& recipe,
                                                         geom::Coordinate2D position,
                                                         const std::optional<UuidV7>& net,
                                                         std::optional<JsonMap> native_ctx) {
  sync();
  PcbBoardBuilder& builder = *board_;
  constexpr std::string_view kForeign = "via recipe does not belong to this board";
  if (recipe.board_id != builder.board_id()) return refuse(kForeign);
  const auto stack = via_stacks_.find(recipe.via_stack_id);
  if (stack == via_stacks_.end()) return refuse(kForeign);
  const PcbBoardViaStack& via_stack = (*builder.board.via_stacks)[stack->second];
  if (via_stack.padstack_ref != recipe.padstack_id ||
      via_stack.via_span_ref != recipe.via_span_id) {
    return refuse(kForeign);
  }
  if (net && !builder.net_position(*net)) {
    return std::unexpected(
        BoardAuthoringError::about(BoardAuthoringError::Kind::NetNotRegistered, *net));
  }
  const UuidV7 id = builder.allocator().next();
  if (!builder.board.vias) builder.board.vias.emplace();
  builder.board.vias->push_back(PcbBoardVia{.id = id,
                                            .native_ctx = std::move(native_ctx),
                                            .net_ref = net,
                                            .owner_type = "board",
                                            .position = position,
                                            .via_stack_ref = recipe.via_stack_id});
  sync();
  return AuthoringHandle{id, builder.board_id()};
}

AuthoringStatus ViaAuthoring::attach_hole(const AuthoringHandle& via, const UuidV7& start,
                                          const UuidV7& stop, geom::Coordinate2D position,
                                          std::int64_t radius_nm, PcbHoleProcess process) {
  sync();
  PcbBoardBuilder& builder = *board_;
  if (via.owner != builder.board_id()) return refuse("via does not belong to this board");
  const auto found = vias_.find(via.id);
  if (found == vias_.end()) return refuse("via does not resolve on this board");
  if ((*builder.board.vias)[found->second].hole_ref)
    return refuse("via already has an attached hole");
  const auto stack = via_stacks_.find((*builder.board.vias)[found->second].via_stack_ref);
  if (stack == via_stacks_.end()) return refuse("via recipe is missing");
  const auto span_at = spans_.find((*builder.board.via_stacks)[stack->second].via_span_ref);
  if (span_at == spans_.end()) return refuse("via span is missing");
  const PcbViaSpan& span = (*(*builder.board.construction.stackup_registry)[span_at->second.first]
                                 .via_spans)[span_at->second.second];
  const bool endpoints = span.start_layer_ref && span.stop_layer_ref &&
                         ((*span.start_layer_ref == start && *span.stop_layer_ref == stop) ||
                          (*span.start_layer_ref == stop && *span.stop_layer_ref == start));
  if (!endpoints) return refuse("via hole endpoints must match the owning via span");
  if (!span.span_type) return refuse("via span category is missing");
  auto checked = via_authoring::check_span(builder, start, stop, *span.span_type);
  if (!checked) return std::unexpected(std::move(checked).error());
  auto operations = via_authoring::check_advanced_drill_operations(builder, {}, start, stop);
  if (!operations) return std::unexpected(std::move(operations).error());
  const UuidV7 hole_id = builder.allocator().next();
  if (!builder.board.holes) builder.board.holes.emplace();
  builder.board.holes->push_back(
      PcbBoardHole{.id = hole_id,
                   .owner_ref = via.id,
                   .owner_type = "via",
                   .plating = PcbHolePlating::plated,
                   .position = position,
                   .process = process,
                   .profile = PcbRoundHoleProfile{.geom = {.center = {}, .radius = radius_nm}},
                   .rot_deg = 0.0,
                   .start_layer_ref = start,
                   .stop_layer_ref = stop});
  (*builder.board.vias)[found->second].hole_ref = hole_id;
  return {};
}

}  // namespace pcb::authoring
