#include "data_models/model_ops/pcb/query/query_session.hpp"

#include <algorithm>

#include "data_models/data_models/pcb/contracts/key_strings.hpp"
#include "data_models/model_ops/pcb/authoring/uuid_text.hpp"
#include "data_models/model_ops/pcb/query/land_presence_rows.hpp"

namespace pcb {

namespace {

using typed_view::LayerEndpoint;

template <class T>
std::size_t size_of(const std::optional<std::vector<T>>& list) {
  return list ? list->size() : 0;
}

base::Status identity_check(std::string_view text, std::string_view label) {
  return uuid_v7::parse_checked(text, label);
}

// Step 2: the layer registry into the layer tables; copper layers into `copper`.
base::Status index_layers(const NativePcbSnapshot& snapshot, PcbQuerySession& session,
                          TextSet& copper) {
  const std::size_t count = size_of(snapshot.board().construction.layer_registry);
  session.layer_ids.reserve(count);
  session.layer_id_by_key.reserve(count);
  session.layer_key_by_id.reserve(count);
  session.layer_family_by_id.reserve(count);
  session.layer_row_by_id.reserve(count);
  for (std::size_t row = 0; row < count; ++row) {
    auto layer = typed_view::source_row_record(snapshot, row);
    if (!layer) return std::unexpected(std::move(layer).error());
    TARN_TRY_STATUS(identity_check(layer->id, "layer"));
    if (!classify_layer_key(layer->layer_key)) {
      return base::fail("layer key must be a registered local PCB layer key");
    }
    if (!session.layer_ids.insert(layer->id).second) {
      return base::fail("duplicate layer identity " + layer->id);
    }
    if (!session.layer_id_by_key.emplace(std::string(layer->layer_key), layer->id).second) {
      return base::fail("duplicate canonical layer key " + std::string(layer->layer_key));
    }
    if (layer->family == "copper" || layer->is_copper.value_or(false)) copper.insert(layer->id);
    session.layer_key_by_id.emplace(layer->id, std::string(layer->layer_key));
    session.layer_family_by_id.emplace(layer->id, std::string(layer->family));
    session.layer_row_by_id.emplace(layer->id, row);
    if (layer->paired_layer_ref) {
      session.paired_layer_by_id.emplace(layer->id, std::move(*layer->paired_layer_ref));
    }
  }
  session.counts.layers = count;
  return {};
}

// Steps 6 to 8: components, footprint definitions, and how each component's footprint resolves.
base::Status index_components(const NativePcbSnapshot& snapshot, PcbQuerySession& session) {
  const PcbBoard& board = snapshot.board();
  const std::size_t components = size_of(board.components);
  session.component_ids.reserve(components);
  session.component_id_set.reserve(components);
  session.component_row_by_id.reserve(components);
  for (std::size_t row = 0; row < components; ++row) {
    auto id = typed_view::component_id(snapshot, row);
    if (!id) return std::unexpected(std::move(id).error());
    TARN_TRY_STATUS(identity_check(*id, "component"));
    if (!session.component_id_set.insert(*id).second) {
      return base::fail("duplicate component identity " + *id);
    }
    session.component_row_by_id.emplace(*id, row);
    session.component_ids.push_back(std::move(*id));
  }
  const std::size_t footprints = size_of(board.footprints);
  TextMap<std::size_t> footprint_rows{};
  footprint_rows.reserve(footprints);
  for (std::size_t row = 0; row < footprints; ++row) {
    auto id = typed_view::footprint_id(snapshot, row);
    if (!id) return std::unexpected(std::move(id).error());
    TARN_TRY_STATUS(identity_check(*id, "footprint"));
    if (!footprint_rows.emplace(*id, row).second) {
      return base::fail("duplicate footprint identity " + *id);
    }
  }
  session.component_footprints.reserve(components);
  for (std::size_t row = 0; row < components; ++row) {
    ComponentFootprintEntry entry{};
    auto ref = typed_view::component_footprint_ref(snapshot, row);
    if (!ref) {
      entry.kind = ComponentFootprintEntry::Kind::failed;
      entry.error = std::move(ref).error();
    } else if (*ref) {
      if (const auto found = footprint_rows.find(**ref); found != footprint_rows.end()) {
        entry.kind = ComponentFootprintEntry::Kind::resolved;
        entry.footprint_ref = **ref;
        entry.footprint_row = found->second;
      } else {
        entry.kind = ComponentFootprintEntry::Kind::failed;
        entry.error = {.path = "components[].footprint_ref -> footprints[].id",
                       .message = "component " + session.component_ids[row] + " footprint_ref " +
                                  **ref + " does not resolve through pcb.footprints",
                       .kind = 2};
      }
    }
    session.component_footprints.push_back(std::move(entry));
  }
  session.counts.components = components;
  session.counts.footprints = footprints;
  session.counts.component_footprints = components;
  return {};
}

struct LandPresenceEntry {
  query::LandPresenceKey key{};
  TextSet layers{};
};

// Step 9: each land presence row checked on its own.
base::Result<std::vector<LandPresenceEntry>> read_land_presence(const NativePcbSnapshot& snapshot,
                                                                const PcbQuerySession& session,
                                                                const TextSet& copper) {
  const std::size_t count = size_of(snapshot.board().land_presence);
  std::vector<LandPresenceEntry> entries{};
  entries.reserve(count);
  for (std::size_t row = 0; row < count; ++row) {
    auto found = typed_view::land_presence_row(snapshot, row);
    if (!found) return std::unexpected(std::move(found).error());
    TARN_TRY_STATUS(identity_check(found->member_ref, "land presence member"));
    if (found->component_ref && !session.component_id_set.contains(*found->component_ref)) {
      return base::fail("land_presence component_ref " + *found->component_ref +
                        " does not resolve through pcb.components");
    }
    LandPresenceEntry entry{.key = {.component_ref = std::move(found->component_ref),
                                    .member_ref = std::move(found->member_ref)}};
    entry.layers.reserve(found->layer_refs.size());
    for (std::string& layer : found->layer_refs) {
      TARN_TRY_STATUS(identity_check(layer, "land presence layer"));
      if (!session.layer_ids.contains(layer)) {
        return base::fail("land_presence layer_ref " + layer +
                          " does not resolve through construction.layer_registry");
      }
      if (!copper.contains(layer)) {
        return base::fail("land_presence layer_ref " + layer + " is not a copper layer");
      }
      if (!entry.layers.insert(std::move(layer)).second) {
        return base::fail("land_presence layer_refs contains a duplicate");
      }
    }
    if (!session.primary_copper_order.empty()) {
      for (const std::string& layer : entry.layers) {
        if (!session.primary_copper_order.contains(layer)) {
          return base::fail(
              "land_presence layer_refs must belong to the primary physical copper stack");
        }
      }
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Step 10: every padstack of the flattened list, keyed by owner and identity.
base::Status index_padstacks(const NativePcbSnapshot& snapshot, PcbQuerySession& session) {
  const std::size_t count = snapshot.padstack_addresses.size();
  session.padstack_rows.reserve(count);
  for (std::size_t row = 0; row < count; ++row) {
    auto id = typed_view::padstack_at(snapshot, row);
    if (!id) return std::unexpected(std::move(id).error());
    auto owner = typed_view::padstack_entry_id(snapshot, row);
    if (!owner) return std::unexpected(std::move(owner).error());
    TARN_TRY_STATUS(identity_check(*id, "padstack"));
    if (!session.padstack_rows.emplace(owned_key(*owner, *id), row).second) {
      return base::fail("duplicate padstack identity " + *id);
    }
  }
  session.counts.padstacks = count;
  return {};
}

// Step 11: every via stack of the flattened list, with its span and capping sides checked.
base::Status index_via_stacks(const NativePcbSnapshot& snapshot, PcbQuerySession& session) {
  const std::size_t count = snapshot.via_stack_addresses.size();
  session.via_stacks.reserve(count);
  for (std::size_t row = 0; row < count; ++row) {
    auto stack = typed_view::via_stack_row(snapshot, row);
    if (!stack) return std::unexpected(std::move(stack).error());
    auto owner = typed_view::via_stack_owner_footprint_id(snapshot, row);
    if (!owner) return std::unexpected(std::move(owner).error());
    TARN_TRY_STATUS(identity_check(stack->id, "via stack"));
    TARN_TRY_STATUS(identity_check(stack->padstack_ref, "via stack padstack relation"));
    if (stack->via_span_ref && stack->local_span) {
      return base::fail("via stack cannot contain both via_span_ref and local_span");
    }
    if (*owner && stack->via_span_ref) {
      return base::fail("footprint via stack must use local_span instead of via_span_ref");
    }
    if (!*owner && stack->local_span) {
      return base::fail("board via stack must use via_span_ref instead of local_span");
    }
    std::vector<std::string> sides{};
    for (const std::string& side : stack->capping_sides) {
      if (side != "top" && side != "bottom" && side != "both") {
        return base::fail("via stack capping side " + side + " is not top, bottom, or both");
      }
      if (std::find(sides.begin(), sides.end(), side) != sides.end()) {
        return base::fail("via stack " + stack->id + " repeats capping side " + side);
      }
      sides.push_back(side);
    }
    SessionViaStack entry{.padstack_ref = std::move(stack->padstack_ref),
                          .via_span_ref = std::move(stack->via_span_ref),
                          .local_span = std::move(stack->local_span),
                          .capping_sides = std::move(sides)};
    if (!session.via_stacks.emplace(owned_key(*owner, stack->id), std::move(entry)).second) {
      return base::fail("duplicate via stack identity " + stack->id);
    }
  }
  session.counts.via_stacks = count;
  return {};
}

// Step 12: every via span of every stackup, by identity.
base::Status index_via_spans(const NativePcbSnapshot& snapshot, PcbQuerySession& session) {
  const std::size_t count = snapshot.via_span_addresses.size();
  session.via_spans.reserve(count);
  for (std::size_t row = 0; row < count; ++row) {
    auto span = typed_view::via_span_row(snapshot, row);
    if (!span) return std::unexpected(std::move(span).error());
    TARN_TRY_STATUS(identity_check(span->id, "via span"));
    auto start = resolve_span_endpoint(session.layer_ids, session.layer_id_by_key, span->start);
    if (!start) return std::unexpected(std::move(start).error());
    auto stop = resolve_span_endpoint(session.layer_ids, session.layer_id_by_key, span->stop);
    if (!stop) return std::unexpected(std::move(stop).error());
    if (!session.via_spans
             .emplace(span->id,
                      SessionViaSpan{.start = std::move(*start), .stop = std::move(*stop)})
             .second) {
      return base::fail("duplicate via span identity " + span->id);
    }
  }
  session.counts.via_spans = count;
  return {};
}

}  // namespace

std::string owned_key(std::optional<std::string_view> owner, std::string_view id) {
  std::string key{};
  key.reserve((owner ? owner->size() : 0) + id.size());
  if (owner) key.append(*owner);
  key.append(id);
  return key;
}

std::optional<std::string_view> classify_layer_key(std::string_view key) {
  if (!PcbLayerKey::check_pattern(key)) return std::nullopt;
  const std::size_t dot = key.find('.');
  return dot == std::string_view::npos ? key : key.substr(0, dot);
}

base::Result<NativeSnapshotIdentity> check_pcb_revision_receipt(NativeSnapshotIdentity identity) {
  TARN_TRY_STATUS(identity_check(identity.board_ref, "board"));
  if (identity.board_revision.empty()) return base::fail("PCB revision receipt must not be empty");
  return identity;
}

base::Status check_query_session_snapshot(const PcbQuerySession& session,
                                          const NativePcbSnapshot& snapshot) {
  if (session.board && session.board.get() != snapshot.board_handle.get()) {
    return base::fail("Native PCB snapshot allocation changed; recreate the query session");
  }
  auto identity = check_pcb_revision_receipt(snapshot.identity());
  if (!identity) return std::unexpected(std::move(identity).error());
  if (identity->board_ref != session.identity.board_ref ||
      identity->board_revision != session.identity.board_revision) {
    return base::fail("PCB revision changed; recreate the query session");
  }
  return {};
}

base::Result<TextMap<std::string>> check_paired_layer_refs(TextMap<std::string> mirror,
                                                           const TextSet& layers,
                                                           const TextMap<std::string>& families) {
  for (const auto& [layer, paired] : mirror) {
    if (!layers.contains(paired))
      return base::fail("paired_layer_ref " + paired + " does not resolve");
    const auto back = mirror.find(paired);
    if (back == mirror.end() || back->second != layer) {
      return base::fail("paired_layer_ref relationships must be reciprocal");
    }
    if (!families.empty()) {
      const auto mine = families.find(layer);
      const auto theirs = families.find(paired);
      if (mine == families.end() || theirs == families.end() || mine->second != theirs->second) {
        return base::fail("paired_layer_ref relationships must preserve layer family");
      }
    }
  }
  return mirror;
}

base::Result<TextMap<std::uint64_t>> build_primary_copper_order(const NativePcbSnapshot& snapshot,
                                                                const TextSet& layers,
                                                                const TextSet& copper) {
  const PcbConstruction& construction = snapshot.board().construction;
  std::optional<std::string_view> primary{};
  if (construction.primary_stackup_key && !construction.primary_stackup_key->empty()) {
    primary = *construction.primary_stackup_key;
  }
  const std::size_t stackups = size_of(construction.stackup_registry);
  std::optional<std::size_t> chosen{};
  bool ambiguous = false;
  for (std::size_t s = 0; s < stackups; ++s) {
    const PcbStackup& stackup = (*construction.stackup_registry)[s];
    if (!stackup.stackup_key) return base::fail("stackup_key is absent");
    if (primary && *stackup.stackup_key == *primary) {
      if (chosen) {
        ambiguous = true;
        break;
      }
      chosen = s;
    }
  }
  TextMap<std::uint64_t> order{};
  if (ambiguous) return order;
  if (primary && !chosen) return order;
  if (!primary) {
    if (stackups >= 2) return order;
    if (stackups == 1) chosen = 0;
  }
  if (chosen) {
    const std::size_t count = size_of((*construction.stackup_registry)[*chosen].layers);
    for (std::size_t row = 0; row < count; ++row) {
      auto layer = typed_view::resolve_stackup_registry_layer(snapshot, *chosen, row);
      if (!layer) return std::unexpected(std::move(layer).error());
      if (!layer->layer_ref) continue;
      const std::string& ref = *layer->layer_ref;
      if (!layers.contains(ref)) {
        return base::fail("physical stackup layer_ref " + ref + " does not resolve");
      }
      if (!copper.contains(ref)) continue;
      const std::uint64_t next = order.size();
      if (!order.emplace(ref, next).second) {
        return base::fail("physical stackup repeats copper layer_ref " + ref);
      }
    }
  }
  if (order.empty() && copper.size() == 1) order.emplace(*copper.begin(), 0);
  return order;
}

base::Result<TextSet> collect_net_identities(std::size_t count, const NativePcbSnapshot& snapshot) {
  TextSet nets{};
  nets.reserve(count);
  for (std::size_t row = 0; row < count; ++row) {
    auto id = typed_view::net_id(snapshot, row);
    if (!id) return std::unexpected(std::move(id).error());
    TARN_TRY_STATUS(identity_check(*id, "net"));
    if (!nets.insert(*id).second) return base::fail("duplicate net identity " + *id);
  }
  return nets;
}

base::Result<SpanEndpoint> resolve_span_endpoint(const TextSet& layers,
                                                 const TextMap<std::string>& keys,
                                                 const LayerEndpoint& endpoint) {
  if (endpoint.layer_ref) {
    const std::string& id = *endpoint.layer_ref;
    TARN_TRY_STATUS(identity_check(id, "layer relation"));
    if (!layers.contains(id))
      return base::fail("layer ref " + id + " does not resolve through pcb layers");
    return SpanEndpoint{.layer_ref = id, .layer_id = id};
  }
  const std::string key = endpoint.layer_key.value_or(std::string());
  if (key != "copper.all" && key != "copper.inner.all" && !classify_layer_key(key)) {
    return base::fail("layer key relation must be a registered local PCB layer key");
  }
  const auto found = keys.find(key);
  if (found == keys.end())
    return base::fail("layer key " + key + " does not resolve through pcb layers");
  return SpanEndpoint{.layer_key = key, .layer_id = found->second};
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> copper_order_span(
    std::string_view first, std::string_view second, const TextMap<std::uint64_t>& order) {
  const auto a = order.find(first);
  const auto b = order.find(second);
  if (a == order.end() || b == order.end()) return std::nullopt;
  return std::pair(std::min(a->second, b->second), std::max(a->second, b->second));
}

base::Result<PcbQuerySession> PcbQuerySession::create(const NativePcbSnapshot& snapshot) {
  PcbQuerySession session{};
  auto identity = check_pcb_revision_receipt(snapshot.identity());
  if (!identity) return std::unexpected(std::move(identity).error());
  session.identity = std::move(*identity);
  session.board = snapshot.board_handle;

  TextSet copper{};
  TARN_TRY_STATUS(index_layers(snapshot, session, copper));
  auto mirror = check_paired_layer_refs(std::move(session.paired_layer_by_id), session.layer_ids,
                                        session.layer_family_by_id);
  if (!mirror) return std::unexpected(std::move(mirror).error());
  session.paired_layer_by_id = std::move(*mirror);
  auto order = build_primary_copper_order(snapshot, session.layer_ids, copper);
  if (!order) return std::unexpected(std::move(order).error());
  session.primary_copper_order = std::move(*order);

  const std::size_t nets = size_of(snapshot.board().nets);
  auto net_ids = collect_net_identities(nets, snapshot);
  if (!net_ids) return std::unexpected(std::move(net_ids).error());
  session.net_ids = std::move(*net_ids);
  session.counts.nets = nets;

  TARN_TRY_STATUS(index_components(snapshot, session));
  auto land_presence = read_land_presence(snapshot, session, copper);
  if (!land_presence) return std::unexpected(std::move(land_presence).error());
  TARN_TRY_STATUS(index_padstacks(snapshot, session));
  TARN_TRY_STATUS(index_via_stacks(snapshot, session));
  TARN_TRY_STATUS(index_via_spans(snapshot, session));

  std::vector<query::LandPresenceKey> keys{};
  keys.reserve(land_presence->size());
  session.land_presence_layers.reserve(land_presence->size());
  for (LandPresenceEntry& entry : *land_presence) {
    if (!session.land_presence_layers.emplace(entry.key.text(), std::move(entry.layers)).second) {
      return base::fail("duplicate land_presence component/member relationship");
    }
    keys.push_back(std::move(entry.key));
  }
  session.counts.land_presence = land_presence->size();
  TARN_TRY_STATUS(query::validate_land_presence_occurrences(session, snapshot, keys));
  return session;
}

std::vector<std::pair<std::string, std::uint64_t>> PcbQuerySession::sorted_copper_order() const {
  std::vector<std::pair<std::string, std::uint64_t>> sorted(primary_copper_order.begin(),
                                                            primary_copper_order.end());
  std::sort(sorted.begin(), sorted.end(),
            [](const auto& a, const auto& b) { return a.second < b.second; });
  return sorted;
}

}  // namespace pcb
