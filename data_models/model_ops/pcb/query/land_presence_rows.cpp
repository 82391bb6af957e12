#include "data_models/model_ops/pcb/query/land_presence_rows.hpp"

#include <algorithm>

namespace pcb::query {

namespace {

template <class T>
std::size_t size_of(const std::optional<std::vector<T>>& list) {
  return list ? list->size() : 0;
}

void add_candidate(OccurrenceMap& map, const TextSet& wanted, std::string key, OccurrenceRef ref) {
  if (!wanted.contains(key)) return;
  map[std::move(key)].push_back(ref);
}

std::string absent_layer(std::string_view layer) {
  return "land_presence layer_ref " + std::string(layer) +
         " is absent from the member base recipe or physical span";
}

// The via's copper span as two layer identities; none when the via has no span it can name.
base::Result<std::optional<std::pair<std::string, std::string>>> via_span_layers(
    const PcbQuerySession& session, const typed_view::ViaSourceView& via,
    const SessionViaStack& stack, const ComponentContext* component) {
  using Span = std::optional<std::pair<std::string, std::string>>;
  if (via.start_layer || via.stop_layer) {
    if (!via.start_layer || !via.stop_layer) return Span();
    if (component) TARN_TRY_STATUS(validate_component_layer_bindings(session, *component));
    std::string ends[2];
    const typed_view::LayerEndpoint* endpoints[2] = {&*via.start_layer, &*via.stop_layer};
    for (int i = 0; i < 2; ++i) {
      const typed_view::LayerEndpoint& end = *endpoints[i];
      const LayerSelector selector = end.layer_ref ? LayerSelector::identity(*end.layer_ref)
                                                   : LayerSelector::key(end.layer_key.value_or(""));
      auto mapped = map_layer_selector_for_component(session, selector, component);
      if (!mapped) return std::unexpected(std::move(mapped).error());
      ends[i] = std::move(mapped->layer_ref);
    }
    return Span(std::pair(std::move(ends[0]), std::move(ends[1])));
  }
  if (stack.local_span) {
    if (!component) return Span();
    std::string ends[2];
    const std::string* keys[2] = {&stack.local_span->first, &stack.local_span->second};
    for (int i = 0; i < 2; ++i) {
      auto mapped = resolve_component_layer(session, LayerSelector::key(*keys[i]), component);
      if (!mapped) return std::unexpected(std::move(mapped).error());
      ends[i] = std::move(mapped->layer_ref);
    }
    return Span(std::pair(std::move(ends[0]), std::move(ends[1])));
  }
  if (stack.via_span_ref) {
    const auto span = session.via_spans.find(*stack.via_span_ref);
    if (span == session.via_spans.end()) return Span();
    return Span(std::pair(span->second.start.layer_id, span->second.stop.layer_id));
  }
  return Span();
}

}  // namespace

base::Result<OccurrenceMap> collect_pad_and_via_occurrences(const NativePcbSnapshot& snapshot,
                                                            std::span<const LandPresenceKey> keys) {
  OccurrenceMap map{};
  if (keys.empty()) return map;
  TextSet wanted{};
  wanted.reserve(keys.size());
  bool board_scope = false;
  bool component_scope = false;
  for (const LandPresenceKey& key : keys) {
    wanted.insert(key.text());
    (key.component_ref ? component_scope : board_scope) = true;
  }
  const PcbBoard& board = snapshot.board();
  if (board_scope) {
    for (std::size_t row = 0; row < size_of(board.pads); ++row) {
      auto pad = typed_view::resolve_pad_owner(snapshot, row);
      if (!pad) return std::unexpected(std::move(pad).error());
      add_candidate(map, wanted, owned_key(std::nullopt, pad->id),
                    {OccurrenceKind::board_pad, row});
    }
    for (std::size_t row = 0; row < size_of(board.vias); ++row) {
      auto via = typed_view::resolve_via_owner(snapshot, row);
      if (!via) return std::unexpected(std::move(via).error());
      add_candidate(map, wanted, owned_key(std::nullopt, via->id),
                    {OccurrenceKind::board_via, row});
    }
  }
  if (component_scope) {
    for (std::size_t row = 0; row < snapshot.component_pad_occurrences.size(); ++row) {
      auto pad = typed_view::resolve_occurrence_pad(snapshot, row);
      if (!pad) return std::unexpected(std::move(pad).error());
      add_candidate(map, wanted, owned_key(pad->component_view.component_id, pad->pad_view.id),
                    {OccurrenceKind::occurrence_pad, row});
    }
    for (std::size_t row = 0; row < snapshot.component_via_occurrences.size(); ++row) {
      auto via = typed_view::resolve_occurrence_via(snapshot, row);
      if (!via) return std::unexpected(std::move(via).error());
      add_candidate(map, wanted, owned_key(via->component->component_id, via->id),
                    {OccurrenceKind::occurrence_via, row});
    }
  }
  return map;
}

base::Result<bool> via_land_present_on_layer(const PcbQuerySession& session,
                                             const NativePcbSnapshot& snapshot,
                                             const typed_view::ViaSourceView& via,
                                             std::string_view layer_id) {
  std::optional<std::string_view> owner{};
  if (via.footprint_id) owner = *via.footprint_id;
  const auto stack = session.via_stacks.find(owned_key(owner, via.via_stack_ref));
  if (stack == session.via_stacks.end()) return false;
  const auto padstack = session.padstack_rows.find(owned_key(owner, stack->second.padstack_ref));
  if (padstack == session.padstack_rows.end()) return false;
  std::optional<ComponentContext> context{};
  if (via.component) context = component_context(*via.component);
  const ComponentContext* component = context ? &*context : nullptr;

  auto span = via_span_layers(session, via, stack->second, component);
  if (!span) return std::unexpected(std::move(span).error());
  if (!*span) return false;
  const auto ends =
      copper_order_span((*span)->first, (*span)->second, session.primary_copper_order);
  const auto layer = session.primary_copper_order.find(layer_id);
  if (!ends || layer == session.primary_copper_order.end()) return false;
  if (layer->second < ends->first || layer->second > ends->second) return false;
  return select_padstack_land_on_layer(session, snapshot, padstack->second, component, layer_id);
}

base::Status validate_land_presence_occurrences(const PcbQuerySession& session,
                                                const NativePcbSnapshot& snapshot,
                                                std::span<const LandPresenceKey> keys) {
  auto occurrences = collect_pad_and_via_occurrences(snapshot, keys);
  if (!occurrences) return std::unexpected(std::move(occurrences).error());
  for (const LandPresenceKey& key : keys) {
    const std::string text = key.text();
    const auto found = occurrences->find(text);
    if (found == occurrences->end() || found->second.empty()) {
      return base::fail("land_presence member_ref " + key.member_ref +
                        " does not resolve in its declared owner scope");
    }
    if (found->second.size() > 1) {
      return base::fail("land_presence member_ref " + key.member_ref +
                        " is ambiguous in its declared owner scope");
    }
    const auto layers = session.land_presence_layers.find(text);
    if (layers == session.land_presence_layers.end()) {
      return base::fail("indexed land_presence row is unavailable");
    }
    const OccurrenceRef occurrence = found->second.front();
    for (const std::string& layer : layers->second) {
      base::Result<bool> present = false;
      switch (occurrence.kind) {
        case OccurrenceKind::board_pad: {
          auto pad = typed_view::resolve_pad_owner(snapshot, occurrence.row);
          if (!pad) return std::unexpected(std::move(pad).error());
          if (pad->provenance) {
            return base::fail("board land_presence must not address a materialized footprint copy");
          }
          const auto padstack =
              session.padstack_rows.find(owned_key(std::nullopt, pad->padstack_ref));
          if (padstack != session.padstack_rows.end()) {
            present =
                select_padstack_land_on_layer(session, snapshot, padstack->second, nullptr, layer);
          }
          break;
        }
        case OccurrenceKind::board_via: {
          auto via = typed_view::resolve_via_owner(snapshot, occurrence.row);
          if (!via) return std::unexpected(std::move(via).error());
          if (via->ownership) {
            return base::fail("board land_presence must not address a materialized footprint copy");
          }
          present = via_land_present_on_layer(session, snapshot, *via, layer);
          break;
        }
        case OccurrenceKind::occurrence_pad: {
          auto pad = typed_view::resolve_occurrence_pad(snapshot, occurrence.row);
          if (!pad) return std::unexpected(std::move(pad).error());
          const auto padstack = session.padstack_rows.find(
              owned_key(pad->component_view.footprint_id, pad->pad_view.padstack_ref));
          if (padstack != session.padstack_rows.end()) {
            const ComponentContext context = component_context(pad->component_view);
            present =
                select_padstack_land_on_layer(session, snapshot, padstack->second, &context, layer);
          }
          break;
        }
        case OccurrenceKind::occurrence_via: {
          auto via = typed_view::resolve_occurrence_via(snapshot, occurrence.row);
          if (!via) return std::unexpected(std::move(via).error());
          present = via_land_present_on_layer(session, snapshot, *via, layer);
          break;
        }
      }
      if (!present) return std::unexpected(std::move(present).error());
      if (!*present) return base::fail(absent_layer(layer));
    }
  }
  return {};
}

}  // namespace pcb::query
