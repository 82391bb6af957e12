#include "data_models/model_ops/pcb/authoring/vias.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_set>
#include <utility>

#include "data_models/model_ops/pcb/authoring/via_treatment.hpp"

namespace pcb::via_authoring {

namespace {

using authoring::BoardAuthoringError;

std::unexpected<BoardAuthoringError> refuse(std::string_view text) {
  return std::unexpected(BoardAuthoringError::refused(text));
}

constexpr std::string_view kNoPrimary = "via/cut requires one resolved primary stackup";

AuthoringResult<const PcbStackup*> primary_stackup(const PcbConstruction& construction) {
  const std::vector<const PcbStackup*> candidates = primary_stackups(construction);
  if (candidates.size() != 1) return refuse(kNoPrimary);
  return candidates.front();
}

std::optional<std::size_t> position_of(const std::vector<PhysicalCopperLayer>& order,
                                       const UuidV7& layer) {
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (order[i].layer_ref == layer) return i;
  }
  return std::nullopt;
}

bool is_outer(std::size_t position, std::size_t count) {
  return position == 0 || position + 1 == count;
}

// A land selector matches copper layers of the physical order by key: "copper.all" every layer,
// "copper.inner.all" every inner key, any other selector its own key.
bool selector_matches(std::string_view selector, std::string_view key) {
  if (selector == "copper.all") return true;
  if (selector == "copper.inner.all") return key.size() >= 13 && key.starts_with("copper.inner.");
  return selector == key;
}

enum class FeatureKind : std::uint8_t { tenting, covering, plugging, filling, capping };

struct SideMarks {
  bool tenting = false;
  bool covering = false;
  bool plugging = false;
};

}  // namespace

std::vector<const PcbStackup*> primary_stackups(const PcbConstruction& construction) {
  std::vector<const PcbStackup*> candidates;
  if (!construction.stackup_registry) return candidates;
  const std::vector<PcbStackup>& registry = *construction.stackup_registry;
  if (construction.primary_stackup_key) {
    for (const PcbStackup& stackup : registry) {
      if (stackup.stackup_key && *stackup.stackup_key == *construction.primary_stackup_key) {
        candidates.push_back(&stackup);
      }
    }
  } else if (registry.size() == 1) {
    candidates.push_back(&registry.front());
  }
  return candidates;
}

AuthoringResult<std::vector<PhysicalCopperLayer>> physical_copper_stackup(
    const PcbBoardBuilder& board) {
  const PcbConstruction& construction = board.board.construction;
  auto primary = primary_stackup(construction);
  if (!primary) return std::unexpected(std::move(primary).error());
  std::vector<PhysicalCopperLayer> order;
  if (!(*primary)->layers || !construction.layer_registry) return order;
  for (const PcbStackupLayer& layer : *(*primary)->layers) {
    if (!layer.layer_ref) continue;
    for (const PcbLayerDefinition& definition : *construction.layer_registry) {
      if (definition.id != *layer.layer_ref) continue;
      if (authoring::layer_counts_as_copper(definition)) {
        order.push_back({definition.id, definition.layer_key.text()});
        break;
      }
    }
  }
  return order;
}

PcbViaSpanCategory classify_span(std::size_t start, std::size_t stop, std::size_t count) {
  const bool start_outer = is_outer(start, count);
  const bool stop_outer = is_outer(stop, count);
  // Distinct outer endpoints are the two outermost copper layers.
  if (start_outer && stop_outer) return PcbViaSpanCategory::through;
  return start_outer || stop_outer ? PcbViaSpanCategory::blind : PcbViaSpanCategory::buried;
}

AuthoringResult<std::size_t> check_span(const PcbBoardBuilder& board, const UuidV7& start,
                                        const UuidV7& stop, PcbViaSpanCategory category) {
  const PcbConstruction& construction = board.board.construction;
  auto primary = primary_stackup(construction);
  if (!primary) return std::unexpected(std::move(primary).error());
  auto order = physical_copper_stackup(board);
  if (!order) return std::unexpected(std::move(order).error());
  const std::size_t n = order->size();
  std::set<UuidV7> seen;
  bool repeated = false;
  for (const PhysicalCopperLayer& layer : *order) repeated |= !seen.insert(layer.layer_ref).second;
  if (n < 2 || repeated || start == stop) {
    return refuse("via/cut requires distinct endpoints in an ordered copper stackup");
  }
  const std::optional<std::size_t> i = position_of(*order, start);
  const std::optional<std::size_t> j = position_of(*order, stop);
  if (!i || !j) return refuse("via/cut endpoint is absent from the physical copper stackup");
  const std::size_t d = *i > *j ? *i - *j : *j - *i;
  bool accepted = false;
  switch (category) {
    case PcbViaSpanCategory::through:
    case PcbViaSpanCategory::blind:
    case PcbViaSpanCategory::buried:
      accepted = category == classify_span(*i, *j, n);
      break;
    case PcbViaSpanCategory::stackedMicro:
      accepted = d == 1;
      break;
    case PcbViaSpanCategory::skipMicro:
      accepted = d >= 2;
      break;
    case PcbViaSpanCategory::backdrill:
      accepted = is_outer(*i, n) && !is_outer(*j, n);
      break;
    case PcbViaSpanCategory::other:
      break;
  }
  if (!accepted) return refuse("via/cut category does not match its physical copper endpoints");
  return static_cast<std::size_t>(*primary - construction.stackup_registry->data());
}

AuthoringResult<std::vector<PcbPadstackLayerKey>> governed_copper_selectors(
    const PcbBoardBuilder& board, const UuidV7& start, const UuidV7& stop,
    PcbViaSpanCategory category) {
  if (category == PcbViaSpanCategory::through) {
    auto checked = check_span(board, start, stop, category);
    if (!checked) return std::unexpected(std::move(checked).error());
    return std::vector<PcbPadstackLayerKey>{*PcbPadstackLayerKey::check_pattern("copper.all")};
  }
  auto order = physical_copper_stackup(board);
  if (!order) return std::unexpected(std::move(order).error());
  const std::optional<std::size_t> i = position_of(*order, start);
  const std::optional<std::size_t> j = position_of(*order, stop);
  if (!i || !j) return refuse("via endpoint is absent from the physical copper stackup");
  auto checked = check_span(board, start, stop, category);
  if (!checked) return std::unexpected(std::move(checked).error());
  std::vector<std::string> keys;
  for (std::size_t k = std::min(*i, *j); k <= std::max(*i, *j); ++k) {
    keys.push_back((*order)[k].layer_key);
  }
  return authoring::padstack_keys_from_copper_keys(keys);
}

AuthoringStatus check_surface_policies_and_treatment(
    std::span<const PcbPadstackOuterLayer> policies,
    const std::optional<PcbViaTreatment>& treatment) {
  std::set<PcbSurfaceSide> sides;
  for (const PcbPadstackOuterLayer& policy : policies) {
    if (policy.side == PcbSurfaceSide::both || !sides.insert(policy.side).second) {
      return refuse("via surface policies require unique exact top/bottom sides");
    }
    if (policy.solder_paste_margin_ratio && !std::isfinite(*policy.solder_paste_margin_ratio)) {
      return refuse("via paste margin ratio must be finite");
    }
  }
  if (!treatment) return {};
  const std::vector<PcbViaTreatmentFeature> none;
  const std::vector<PcbViaTreatmentFeature>& features =
      treatment->features ? *treatment->features : none;
  const PcbIpc4761ViaClassification derived = authoring::classify_ipc4761_via_treatment(features);
  const bool agrees =
      derived == treatment->ipc4761_type ||
      (treatment->ipc4761_type == PcbIpc4761ViaClassification::unknownClassification &&
       (derived == PcbIpc4761ViaClassification::none ||
        derived == PcbIpc4761ViaClassification::custom));
  if (!agrees) return refuse("via treatment classification contradicts features");

  std::set<std::pair<FeatureKind, int>> seen;
  SideMarks marks[2];
  for (const PcbViaTreatmentFeature& feature : features) {
    FeatureKind kind = FeatureKind::filling;
    std::optional<PcbSurfaceSide> side;
    if (const auto* f = std::get_if<PcbViaTenting>(&feature)) {
      kind = FeatureKind::tenting, side = f->side;
    } else if (const auto* f = std::get_if<PcbViaCovering>(&feature)) {
      kind = FeatureKind::covering, side = f->side;
    } else if (const auto* f = std::get_if<PcbViaPlugging>(&feature)) {
      kind = FeatureKind::plugging, side = f->side;
    } else if (const auto* f = std::get_if<PcbViaCapping>(&feature)) {
      kind = FeatureKind::capping, side = f->side;
    }
    for (int s = 0; s < 2; ++s) {
      const bool covers = !side || *side == PcbSurfaceSide::both ||
                          (s == 0 ? *side == PcbSurfaceSide::top : *side == PcbSurfaceSide::bottom);
      if (!covers) continue;
      if (!seen.insert({kind, s}).second) return refuse("overlapping via treatment feature sides");
      if (kind == FeatureKind::tenting) marks[s].tenting = true;
      if (kind == FeatureKind::covering) marks[s].covering = true;
      if (kind == FeatureKind::plugging) marks[s].plugging = true;
    }
  }
  for (int s = 0; s < 2; ++s) {
    const PcbSurfaceSide wanted = s == 0 ? PcbSurfaceSide::top : PcbSurfaceSide::bottom;
    SideMarks policy_marks;
    for (const PcbPadstackOuterLayer& policy : policies) {
      if (policy.side != wanted) continue;
      policy_marks = {policy.mask_mode == PcbSurfaceMode::tented,
                      policy.has_covering.value_or(false), policy.has_plugging.value_or(false)};
      break;
    }
    if (policy_marks.tenting != marks[s].tenting || policy_marks.covering != marks[s].covering ||
        policy_marks.plugging != marks[s].plugging) {
      return refuse("via treatment requires matching surface policy");
    }
  }
  return {};
}

AuthoringStatus check_recipe_lands(const PcbBoardBuilder& board,
                                   std::span<const PcbPadstackLayer> layers, const UuidV7& start,
                                   const UuidV7& stop) {
  auto order = physical_copper_stackup(board);
  if (!order) return std::unexpected(std::move(order).error());
  const std::optional<std::size_t> i = position_of(*order, start);
  const std::optional<std::size_t> j = position_of(*order, stop);
  if (!i || !j) authoring::authoring_invariant_failure("via land check after its span check");
  const std::size_t low = std::min(*i, *j);
  const std::size_t high = std::max(*i, *j);
  bool any_land = false;
  for (const PcbPadstackLayer& layer : layers) {
    const std::string& selector =
        std::visit([](const auto& entry) -> const std::string& { return entry.layer_key.text(); },
                   layer.as_variant());
    bool matched = false;
    bool outside = false;
    for (std::size_t k = 0; k < order->size(); ++k) {
      if (!selector_matches(selector, (*order)[k].layer_key)) continue;
      matched = true;
      outside |= k < low || k > high;
    }
    if (!matched || outside) {
      return refuse("via land selector must resolve entirely inside its physical span");
    }
    any_land |= std::holds_alternative<PcbPadstackLand>(layer);
  }
  if (!any_land) return refuse("via recipe requires at least one positive copper land");
  return {};
}

AuthoringStatus check_surface_policy_span(const PcbBoardBuilder& board,
                                          std::span<const PcbPadstackOuterLayer> policies,
                                          const UuidV7& start, const UuidV7& stop) {
  auto order = physical_copper_stackup(board);
  if (!order) return std::unexpected(std::move(order).error());
  if (policies.empty()) return {};
  constexpr std::string_view kOutside = "via surface policy is outside its physical span";
  if (order->empty()) return refuse(kOutside);
  for (const PcbPadstackOuterLayer& policy : policies) {
    if (policy.side == PcbSurfaceSide::both) return refuse(kOutside);
    const UuidV7& outer =
        policy.side == PcbSurfaceSide::top ? order->front().layer_ref : order->back().layer_ref;
    if (outer != start && outer != stop) return refuse(kOutside);
  }
  return {};
}

AuthoringResult<std::vector<CheckedHoleOperation>> check_advanced_drill_operations(
    const PcbBoardBuilder& board, std::vector<PcbBoardHoleOperation> requests,
    const UuidV7& hole_start, const UuidV7& hole_stop) {
  auto order = physical_copper_stackup(board);
  if (!order) return std::unexpected(std::move(order).error());
  if (order->empty()) return refuse("owning hole start is absent from the physical copper stackup");
  const std::optional<std::size_t> l = position_of(*order, hole_start);
  if (!l) return refuse("owning hole start is absent from the physical copper stackup");
  const std::optional<std::size_t> k = position_of(*order, hole_stop);
  if (!k) return refuse("owning hole stop is absent from the physical copper stackup");
  const std::size_t n = order->size();
  const PcbConstruction& construction = board.board.construction;
  std::unordered_set<UuidV7, authoring::UuidHash> registered;
  if (construction.layer_registry) {
    for (const PcbLayerDefinition& layer : *construction.layer_registry)
      registered.insert(layer.id);
  }

  std::vector<CheckedHoleOperation> checked;
  checked.reserve(requests.size());
  for (PcbBoardHoleOperation& request : requests) {
    const bool bad_dimensions = (request.angle_deg && !std::isfinite(*request.angle_deg)) ||
                                (request.dia_nm && *request.dia_nm < 1) ||
                                (request.depth_nm && *request.depth_nm < 1) ||
                                (request.max_stub_length_nm && *request.max_stub_length_nm < 0) ||
                                (request.oversize_nm && *request.oversize_nm < 0);
    if (bad_dimensions) return refuse("advanced drill operation has invalid dimensions");
    for (const std::optional<UuidV7>* ref : {&request.start_layer_ref, &request.stop_layer_ref}) {
      if (*ref && !registered.contains(**ref)) {
        return std::unexpected(
            BoardAuthoringError::about(BoardAuthoringError::Kind::LayerNotRegistered, **ref));
      }
    }
    if (request.operation_kind != PcbHoleOperationKind::backdrill) {
      checked.push_back({std::move(request), authoring::NoViaSpan{}});
      continue;
    }
    if (!request.start_layer_ref || !request.stop_layer_ref) {
      return refuse("backdrill operation requires start and stop layers");
    }
    const UuidV7 start = *request.start_layer_ref;
    const UuidV7 stop = *request.stop_layer_ref;
    const std::optional<std::size_t> m = position_of(*order, start);
    if (!m) return refuse("backdrill start is absent from the physical copper stackup");
    const std::optional<std::size_t> q = position_of(*order, stop);
    if (!q) return refuse("backdrill stop is absent from the physical copper stackup");
    if (!is_outer(*m, n)) return refuse("backdrill must start at an outer copper layer");
    if (start != hole_start && start != hole_stop) {
      return refuse("backdrill must start at an outer endpoint reached by its owning hole");
    }
    if (*q < std::min(*l, *k) || *q > std::max(*l, *k) || *q == *m) {
      return refuse("backdrill stop must lie inside its owning hole interval");
    }
    if (request.side) {
      const bool consistent = (*request.side == PcbLayerSide::top && *m == 0) ||
                              (*request.side == PcbLayerSide::bottom && *m + 1 == n);
      if (!consistent) return refuse("backdrill side contradicts its outer start layer");
    }
    auto stackup_index = check_span(board, start, stop, PcbViaSpanCategory::backdrill);
    if (!stackup_index) return std::unexpected(std::move(stackup_index).error());
    const PcbStackup& stackup = (*construction.stackup_registry)[*stackup_index];
    std::optional<UuidV7> found;
    std::size_t matches = 0;
    if (stackup.via_spans) {
      for (const PcbViaSpan& span : *stackup.via_spans) {
        if (span.start_layer_ref == start && span.stop_layer_ref == stop &&
            span.span_type == PcbViaSpanCategory::backdrill) {
          ++matches;
          found = span.id;
        }
      }
    }
    if (matches > 1) return refuse("backdrill span is ambiguous for its endpoints");
    if (found) {
      checked.push_back({std::move(request), authoring::ExistingViaSpan{*found}});
    } else {
      checked.push_back(
          {std::move(request), authoring::BackdrillViaSpan{*stackup_index, start, stop}});
    }
  }
  return checked;
}

PcbBoardPadstackCut make_via_cut(const authoring::PadstackCutRequest& shape, std::string cut_key,
                                 const UuidV7& start, const UuidV7& stop) {
  auto key = PcbDottedKey::check_pattern(cut_key);
  if (!key) authoring::authoring_invariant_failure("allocated cut key must be canonical");
  if (const auto* drill = std::get_if<authoring::DrillCutRequest>(&shape)) {
    if (drill->dia_nm < 1) {
      authoring::authoring_invariant_failure("authoring precondition requires positive nanometres");
    }
    return PcbBoardDrillCut{.cut_key = std::move(*key),
                            .dia_nm = drill->dia_nm,
                            .process = drill->process,
                            .start_layer_ref = start,
                            .stop_layer_ref = stop};
  }
  if (const auto* slot = std::get_if<authoring::SlotCutRequest>(&shape)) {
    return PcbBoardSlotCut{.cut_key = std::move(*key),
                           .length_nm = slot->length_nm,
                           .process = slot->process,
                           .rot_deg = slot->rot_deg,
                           .start_layer_ref = start,
                           .stop_layer_ref = stop,
                           .tool_diameter_nm = slot->tool_diameter_nm};
  }
  if (const auto* square = std::get_if<authoring::SquareCutRequest>(&shape)) {
    return PcbBoardSquareCut{.cut_key = std::move(*key),
                             .process = square->process,
                             .rot_deg = square->rot_deg,
                             .side_nm = square->side_nm,
                             .start_layer_ref = start,
                             .stop_layer_ref = stop};
  }
  const auto& routed = std::get<authoring::RoutedCutRequest>(shape);
  return PcbBoardRoutedCut{.cut_key = std::move(*key),
                           .path = routed.path,
                           .process = routed.process,
                           .rot_deg = routed.rot_deg,
                           .start_layer_ref = start,
                           .stop_layer_ref = stop,
                           .tool_diameter_nm = routed.tool_diameter_nm};
}

std::vector<std::string> capping_side_names(
    std::span<const std::vector<PcbViaTreatmentFeature>* const> feature_lists) {
  std::vector<std::string> names;
  for (const std::vector<PcbViaTreatmentFeature>* list : feature_lists) {
    for (const PcbViaTreatmentFeature& feature : *list) {
      if (const auto* capping = std::get_if<PcbViaCapping>(&feature)) {
        names.emplace_back(json::enum_text(capping->side));
      }
    }
  }
  return names;
}

}  // namespace pcb::via_authoring
