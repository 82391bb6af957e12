#include "data_models/model_ops/pcb/authoring/land_presence_resolution.hpp"

#include <algorithm>
#include <unordered_set>
#include <variant>

#include "data_models/model_ops/pcb/authoring/context.hpp"

namespace pcb::land_presence {

namespace {

using query::LayerSelector;
using query::OccurrenceKind;
using query::OccurrenceRef;

constexpr std::string_view kNoEndpoints =
    "pad cut/hole requires explicit through-span endpoints in this operation";
constexpr std::string_view kRestrictedSpan =
    "restricted pad cut/hole spans are outside land-presence finalization";
constexpr std::string_view kAdvancedDrilling =
    "advanced pad drilling is outside land-presence finalization";
constexpr std::string_view kOutsideOrder =
    "pad recipe land is outside primary physical copper order";
constexpr std::string_view kHoleOwnership = "pad hole ownership does not resolve uniquely";

std::unexpected<std::string> refuse(std::string_view text) {
  return std::unexpected(std::string(text));
}

bool is_wildcard(std::string_view key) { return key == "copper.all" || key == "copper.inner.all"; }

template <class Ops>
bool has_operations(const std::optional<std::vector<Ops>>& operations) {
  return operations && !operations->empty();
}

// The two span ends as layer identities must be the first and last layer of the copper order.
base::Status check_span_ends(const PcbQuerySession& session, std::string_view start,
                             std::string_view stop) {
  const auto ends = copper_order_span(start, stop, session.primary_copper_order);
  const std::uint64_t last = session.primary_copper_order.size() - 1;
  if (!ends || ends->first != 0 || ends->second != last) return refuse(kRestrictedSpan);
  return {};
}

base::Result<UuidV7> layer_uuid(std::string_view text) { return base::parse_uuid_v7(text); }

// The checks a pad's padstack and hole pass for the land layers of its recipe to be meaningful;
// `span` checks one cut or hole's endpoints.
template <class Padstack, class Span>
base::Status check_cuts(const Padstack& padstack, Span span) {
  if (!padstack.cuts) return {};
  for (const auto& cut : *padstack.cuts) {
    TARN_TRY_STATUS(std::visit(
        [&](const auto& variant) -> base::Status {
          using V = std::decay_t<decltype(variant)>;
          constexpr bool round_or_slot =
              std::is_same_v<V, PcbBoardDrillCut> || std::is_same_v<V, PcbBoardSlotCut> ||
              std::is_same_v<V, PcbLocalDrillCut> || std::is_same_v<V, PcbLocalSlotCut>;
          if constexpr (!round_or_slot) {
            return refuse("only round/slot pad cuts are supported by land-presence finalization");
          } else {
            if (has_operations(variant.advanced_drill_operations)) return refuse(kAdvancedDrilling);
            return span(variant);
          }
        },
        cut.as_variant()));
  }
  return {};
}

// The one hole of `holes` with the pad's `hole_ref`, owned by that pad, with a simple span.
template <class Hole, class Span>
base::Status check_pad_hole(const std::optional<std::vector<Hole>>& holes, const UuidV7& pad,
                            const UuidV7& hole_ref, Span span) {
  const Hole* found = nullptr;
  if (holes) {
    for (const Hole& hole : *holes) {
      if (hole.id != hole_ref) continue;
      if (found) return refuse(kHoleOwnership);
      found = &hole;
    }
  }
  if (!found) return refuse("pad hole ref does not resolve");
  if (!found->owner_ref || *found->owner_ref != pad) return refuse(kHoleOwnership);
  if (has_operations(found->advanced_drill_operations)) return refuse(kAdvancedDrilling);
  return span(*found);
}

template <class T>
const T* find_by_id(const std::optional<std::vector<T>>& list, const UuidV7& id,
                    std::size_t* position = nullptr) {
  if (!list) return nullptr;
  for (std::size_t i = 0; i < list->size(); ++i) {
    if ((*list)[i].id != id) continue;
    if (position) *position = i;
    return &(*list)[i];
  }
  return nullptr;
}

// Resolution of one record, with the snapshot, session and sorted copper order of the pass.
class Resolver {
 public:
  Resolver(const NativePcbSnapshot& snapshot, const PcbQuerySession& session,
           std::vector<std::string> order)
      : snapshot_(snapshot), session_(session), order_(std::move(order)) {}

  base::Status resolve(const LandPresenceRecord& record, bool request, const OccurrenceRef& member,
                       std::vector<ResolvedLandPresence>& out);

 private:
  base::Status occurrence_pad(const LandPresenceRecord& record, std::size_t row,
                              std::vector<ResolvedLandPresence>& out);
  base::Status occurrence_via(const LandPresenceRecord& record, bool request,
                              std::vector<ResolvedLandPresence>& out);
  base::Result<std::uint64_t> component_ordinal(const UuidV7& component) const;

  const NativePcbSnapshot& snapshot_;
  const PcbQuerySession& session_;
  std::vector<std::string> order_{};
};

base::Result<std::uint64_t> Resolver::component_ordinal(const UuidV7& component) const {
  const auto found = session_.component_row_by_id.find(component.format_lower_hyphenated());
  if (found == session_.component_row_by_id.end())
    return refuse("component ordinal is unavailable");
  return found->second;
}

base::Status Resolver::resolve(const LandPresenceRecord& record, bool request,
                               const OccurrenceRef& member,
                               std::vector<ResolvedLandPresence>& out) {
  switch (member.kind) {
    case OccurrenceKind::board_pad: {
      auto padstack = check_board_pad_member(snapshot_, session_, member.row);
      if (!padstack) return std::unexpected(std::move(padstack).error());
      auto lands = padstack_land_layers(snapshot_, session_, *padstack, nullptr, order_);
      if (!lands) return std::unexpected(std::move(lands).error());
      return narrow_to_recipe_lands(out, {0, 0, 0, member.row}, record, *lands);
    }
    case OccurrenceKind::board_via: {
      auto via = typed_view::resolve_via_owner(snapshot_, member.row);
      if (!via) return std::unexpected(std::move(via).error());
      auto lands = via_copper_layers(snapshot_, session_, *via, order_);
      if (!lands) return std::unexpected(std::move(lands).error());
      return narrow_to_recipe_lands(out, {0, 0, 1, member.row}, record, *lands);
    }
    case OccurrenceKind::occurrence_pad:
      return occurrence_pad(record, member.row, out);
    case OccurrenceKind::occurrence_via:
      break;
  }
  return occurrence_via(record, request, out);
}

base::Status Resolver::occurrence_pad(const LandPresenceRecord& record, std::size_t row,
                                      std::vector<ResolvedLandPresence>& out) {
  auto occurrence = typed_view::resolve_occurrence_pad(snapshot_, row);
  if (!occurrence) return std::unexpected(std::move(occurrence).error());
  const ComponentContext component = query::component_context(occurrence->component_view);
  TARN_TRY_STATUS(query::validate_component_layer_bindings(session_, component));
  const auto recipe = session_.padstack_rows.find(
      owned_key(occurrence->component_view.footprint_id, occurrence->pad_view.padstack_ref));
  if (recipe == session_.padstack_rows.end()) {
    return refuse("occurrence pad recipe does not resolve in its footprint");
  }
  const PcbFootprintDefinition* footprint = snapshot_.component_footprint(*record.component_ref);
  if (!footprint) return refuse("component footprint does not resolve");
  std::size_t pad_index = 0;
  const PcbLocalPad* pad = find_by_id(footprint->pads, record.member_ref, &pad_index);
  if (!pad) return refuse("occurrence pad does not belong to its footprint");
  const PcbLocalPadstack* padstack = find_by_id(footprint->padstacks, pad->padstack_ref);
  if (!padstack) return refuse("local padstack does not resolve");
  if (padstack->layers) {
    for (const PcbPadstackLayer& layer : *padstack->layers) {
      const std::string_view key =
          std::visit([](const auto& entry) -> std::string_view { return entry.layer_key.text(); },
                     layer.as_variant());
      if (is_wildcard(key)) continue;
      auto resolved = query::resolve_component_layer(session_, LayerSelector::key(key), &component);
      if (!resolved) return std::unexpected(std::move(resolved).error());
      if (!session_.primary_copper_order.contains(resolved->layer_ref))
        return refuse(kOutsideOrder);
    }
  }
  const auto local_span = [&](const auto& item) {
    return check_local_through_span(session_, &component, item.start_layer_key,
                                    item.stop_layer_key);
  };
  TARN_TRY_STATUS(check_cuts(*padstack, local_span));
  if (pad->hole_ref) {
    TARN_TRY_STATUS(check_pad_hole(footprint->holes, pad->id, *pad->hole_ref, local_span));
  }
  auto lands = padstack_land_layers(snapshot_, session_, recipe->second, &component, order_);
  if (!lands) return std::unexpected(std::move(lands).error());
  auto ordinal = component_ordinal(*record.component_ref);
  if (!ordinal) return std::unexpected(std::move(ordinal).error());
  return narrow_to_recipe_lands(out, {1, *ordinal, 0, pad_index}, record, *lands);
}

base::Status Resolver::occurrence_via(const LandPresenceRecord& record, bool request,
                                      std::vector<ResolvedLandPresence>& out) {
  if (request) return refuse("occurrence-via requests are outside land-presence finalization");
  auto ordinal = component_ordinal(*record.component_ref);
  if (!ordinal) return std::unexpected(std::move(ordinal).error());
  const PcbFootprintDefinition* footprint = snapshot_.component_footprint(*record.component_ref);
  if (!footprint) return refuse("component footprint does not resolve");
  std::size_t via_index = 0;
  if (!find_by_id(footprint->vias, record.member_ref, &via_index)) {
    return refuse("occurrence via does not resolve");
  }
  std::vector<UuidV7> layers = record.layer_refs.value_or(std::vector<UuidV7>{});
  std::sort(layers.begin(), layers.end(), [&](const UuidV7& a, const UuidV7& b) {
    return copper_ordinal(session_, a) < copper_ordinal(session_, b);
  });
  out.push_back({.key = {1, *ordinal, 1, via_index},
                 .entry = {.component_ref = record.component_ref,
                           .layer_refs = std::move(layers),
                           .member_ref = record.member_ref}});
  return {};
}

}  // namespace

base::Status check_board_through_span(const PcbQuerySession& session,
                                      const std::optional<UuidV7>& start,
                                      const std::optional<UuidV7>& stop) {
  if (!start || !stop) return refuse(kNoEndpoints);
  return check_span_ends(session, start->format_lower_hyphenated(),
                         stop->format_lower_hyphenated());
}

base::Status check_local_through_span(const PcbQuerySession& session,
                                      const ComponentContext* component,
                                      const std::optional<PcbLayerKey>& start,
                                      const std::optional<PcbLayerKey>& stop) {
  if (!start || !stop) return refuse(kNoEndpoints);
  auto first = resolve_component_layer_identity(session, component, start->text());
  if (!first) return std::unexpected(std::move(first).error());
  auto second = resolve_component_layer_identity(session, component, stop->text());
  if (!second) return std::unexpected(std::move(second).error());
  return check_span_ends(session, *first, *second);
}

base::Result<std::string> resolve_component_layer_identity(const PcbQuerySession& session,
                                                           const ComponentContext* component,
                                                           std::string_view key) {
  if (component) TARN_TRY_STATUS(query::validate_component_layer_bindings(session, *component));
  auto mapped =
      query::map_layer_selector_for_component(session, LayerSelector::key(key), component);
  if (!mapped) return std::unexpected(std::move(mapped).error());
  return std::move(mapped->layer_ref);
}

base::Result<std::size_t> check_board_pad_member(const NativePcbSnapshot& snapshot,
                                                 const PcbQuerySession& session, std::size_t pad) {
  auto owner = typed_view::resolve_pad_owner(snapshot, pad);
  if (!owner) return std::unexpected(std::move(owner).error());
  if (owner->provenance) {
    return refuse("board land presence cannot address a materialized footprint copy");
  }
  const auto row = session.padstack_rows.find(owned_key(std::nullopt, owner->padstack_ref));
  if (row == session.padstack_rows.end()) return refuse("board pad recipe does not resolve");
  const PcbBoard& board = snapshot.board();
  const PcbBoardPad& record = (*board.pads)[pad];
  const PcbBoardPadstack* padstack = find_by_id(board.padstacks, record.padstack_ref);
  if (!padstack) return refuse("board padstack does not resolve");
  if (padstack->layers) {
    for (const PcbPadstackLayer& layer : *padstack->layers) {
      const std::string_view key =
          std::visit([](const auto& entry) -> std::string_view { return entry.layer_key.text(); },
                     layer.as_variant());
      if (is_wildcard(key)) continue;
      auto mapped =
          query::map_layer_selector_for_component(session, LayerSelector::key(key), nullptr);
      if (!mapped) return std::unexpected(std::move(mapped).error());
      if (!session.primary_copper_order.contains(mapped->layer_ref)) return refuse(kOutsideOrder);
    }
  }
  const auto board_span = [&](const auto& item) {
    return check_board_through_span(session, item.start_layer_ref, item.stop_layer_ref);
  };
  TARN_TRY_STATUS(check_cuts(*padstack, board_span));
  if (record.hole_ref) {
    TARN_TRY_STATUS(check_pad_hole(board.holes, record.id, *record.hole_ref, board_span));
  }
  return row->second;
}

base::Result<std::vector<UuidV7>> padstack_land_layers(const NativePcbSnapshot& snapshot,
                                                       const PcbQuerySession& session,
                                                       std::size_t padstack,
                                                       const ComponentContext* component,
                                                       std::span<const std::string> candidates) {
  std::vector<UuidV7> lands{};
  for (const std::string& layer : candidates) {
    auto land = query::select_padstack_land_on_layer(session, snapshot, padstack, component, layer);
    if (!land) return std::unexpected(std::move(land).error());
    if (!*land) continue;
    auto id = layer_uuid(layer);
    if (!id) return std::unexpected(std::move(id).error());
    lands.push_back(*id);
  }
  return lands;
}

base::Result<std::vector<UuidV7>> via_copper_layers(const NativePcbSnapshot& snapshot,
                                                    const PcbQuerySession& session,
                                                    const typed_view::ViaSourceView& via,
                                                    std::span<const std::string> candidates) {
  std::vector<UuidV7> lands{};
  for (const std::string& layer : candidates) {
    auto present = query::via_land_present_on_layer(session, snapshot, via, layer);
    if (!present) return std::unexpected(std::move(present).error());
    if (!*present) continue;
    auto id = layer_uuid(layer);
    if (!id) return std::unexpected(std::move(id).error());
    lands.push_back(*id);
  }
  if (lands.empty()) return refuse("via recipe/span resolves to no primary physical copper layers");
  return lands;
}

RequestKeyTexts request_key_texts(const LandPresenceRecord& record) {
  RequestKeyTexts texts{.member = record.member_ref.format_lower_hyphenated()};
  if (record.component_ref) texts.component = record.component_ref->format_lower_hyphenated();
  return texts;
}

std::uint64_t copper_ordinal(const PcbQuerySession& session, const UuidV7& layer) {
  return session.primary_copper_order.at(layer.format_lower_hyphenated());
}

base::Status narrow_to_recipe_lands(std::vector<ResolvedLandPresence>& out,
                                    const LandPresenceOrderKey& key,
                                    const LandPresenceRecord& record,
                                    std::span<const UuidV7> lands) {
  if (!record.layer_refs) return {};
  std::unordered_set<UuidV7, authoring::UuidHash> named{};
  for (const UuidV7& layer : *record.layer_refs) {
    if (std::find(lands.begin(), lands.end(), layer) == lands.end()) {
      return refuse("present layer is absent from the resolved member recipe or span");
    }
    named.insert(layer);
  }
  std::vector<UuidV7> kept{};
  for (const UuidV7& layer : lands) {
    if (named.contains(layer)) kept.push_back(layer);
  }
  if (kept.size() == lands.size()) return {};
  out.push_back({.key = key,
                 .entry = {.component_ref = record.component_ref,
                           .layer_refs = std::move(kept),
                           .member_ref = record.member_ref}});
  return {};
}

base::Result<PcbBoard> resolve_land_presence(
    PcbBoard board, std::span<const authoring::LandPresenceRequest> requests) {
  // The requests, checked one after the other: key first, then its layer list.
  std::vector<LandPresenceRecord> records{};
  records.reserve(requests.size() + (board.land_presence ? board.land_presence->size() : 0));
  TextSet request_keys{};
  request_keys.reserve(requests.size());
  for (const authoring::LandPresenceRequest& request : requests) {
    LandPresenceRecord record{.layer_refs = request.layer_refs,
                              .member_ref = request.member_ref,
                              .component_ref = request.component_ref};
    if (!request_keys.insert(request_key_texts(record).text()).second) {
      return refuse("duplicate pad land-presence request");
    }
    std::unordered_set<UuidV7, authoring::UuidHash> layers{};
    for (const UuidV7& layer : *record.layer_refs) {
      if (!layers.insert(layer).second) return refuse("duplicate land-presence layer ref");
    }
    records.push_back(std::move(record));
  }
  const std::size_t request_count = records.size();
  if (board.land_presence) {
    for (const PcbLandPresence& entry : *board.land_presence) {
      LandPresenceRecord record{.layer_refs = entry.layer_refs,
                                .member_ref = entry.member_ref,
                                .component_ref = entry.component_ref};
      if (request_keys.contains(request_key_texts(record).text())) continue;
      records.push_back(std::move(record));
    }
  }
  std::vector<query::LandPresenceKey> keys{};
  keys.reserve(records.size());
  for (const LandPresenceRecord& record : records) {
    RequestKeyTexts texts = request_key_texts(record);
    keys.push_back(
        {.component_ref = std::move(texts.component), .member_ref = std::move(texts.member)});
  }

  auto snapshot = canonical_board::build_index(std::move(board), kSnapshotLabel);
  if (!snapshot) return std::unexpected(canonical_board::board_index_error_text(snapshot.error()));
  std::vector<ResolvedLandPresence> resolved{};
  {
    auto session = PcbQuerySession::create(*snapshot);
    if (!session) return std::unexpected(std::move(session).error());
    auto candidates = query::collect_pad_and_via_occurrences(*snapshot, keys);
    if (!candidates) return std::unexpected(std::move(candidates).error());
    std::vector<std::string> order{};
    for (auto& [layer, position] : session->sorted_copper_order())
      order.push_back(std::move(layer));
    if (!records.empty() && order.empty()) {
      return refuse("land presence requires primary physical copper order");
    }
    Resolver resolver(*snapshot, *session, std::move(order));
    for (std::size_t i = 0; i < records.size(); ++i) {
      const auto found = candidates->find(keys[i].text());
      if (found == candidates->end() || found->second.size() != 1) {
        return refuse(
            "land-presence member must resolve uniquely to a pad in its component footprint");
      }
      TARN_TRY_STATUS(
          resolver.resolve(records[i], i < request_count, found->second.front(), resolved));
    }
    std::sort(
        resolved.begin(), resolved.end(),
        [](const ResolvedLandPresence& a, const ResolvedLandPresence& b) { return a.key < b.key; });
  }
  auto returned = into_board(std::move(*snapshot));
  PcbBoard* finished = std::get_if<PcbBoard>(&returned);
  if (!finished) return refuse(kSnapshotOwnerError);
  if (resolved.empty()) {
    finished->land_presence.reset();
  } else {
    finished->land_presence.emplace();
    finished->land_presence->reserve(resolved.size());
    for (ResolvedLandPresence& entry : resolved)
      finished->land_presence->push_back(std::move(entry.entry));
  }
  return std::move(*finished);
}

}  // namespace pcb::land_presence
