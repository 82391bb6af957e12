#include "data_models/model_ops/pcb/query/layer_selectors.hpp"

#include <algorithm>
#include <unordered_set>

#include "base/json_text.hpp"
#include "data_models/model_ops/pcb/authoring/uuid_text.hpp"

namespace pcb::query {

namespace {

constexpr std::string_view kCopperAll = "copper.all";
constexpr std::string_view kCopperInnerAll = "copper.inner.all";

bool is_bottom(const ComponentContext& component) {
  auto side = typed_view::component_placement_side(component.placement_side);
  return side && *side == typed_view::BoardSide::bottom;
}

std::string_view trimmed(std::string_view text) {
  const auto space = [](char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f' || ch == '\v';
  };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

bool ascii_iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char ch) {
             return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
           };
           return lower(x) == lower(y);
         });
}

}  // namespace

ComponentContext component_context(const ComponentFootprintView& view) {
  return {.placement_side = view.placement_side, .layer_bindings = view.layer_bindings};
}

ComponentContext component_context(const PcbComponent& component) {
  ComponentContext context{.placement_side = enum_text(component.placement_side)};
  if (component.layer_bindings) context.layer_bindings = *component.layer_bindings;
  return context;
}

base::Result<std::string> resolve_layer_selector(const PcbQuerySession& session,
                                                 LayerSelector selector) {
  if (selector.kind == LayerSelector::Kind::key) {
    if (selector.text.empty()) return base::fail("layer key selector must not be empty");
    const auto found = session.layer_id_by_key.find(selector.text);
    if (found == session.layer_id_by_key.end())
      return base::fail("layer key selector does not resolve");
    return found->second;
  }
  TARN_TRY_STATUS(uuid_v7::parse_checked(selector.text, "layer selector"));
  if (!session.layer_ids.contains(selector.text)) {
    return base::fail("layer selector identity does not resolve");
  }
  return std::string(selector.text);
}

base::Result<std::string_view> lookup_layer_key_by_identity(const PcbQuerySession& session,
                                                            std::string_view identity) {
  const auto found = session.layer_key_by_id.find(identity);
  if (found == session.layer_key_by_id.end()) {
    return base::fail("unknown layer identity " + std::string(identity));
  }
  return std::string_view(found->second);
}

base::Status validate_component_layer_bindings(const PcbQuerySession& session,
                                               const ComponentContext& component) {
  std::unordered_set<std::string_view> keys{};
  std::unordered_set<UuidV7, authoring::UuidHash> targets{};
  for (const PcbComponentLayerBinding& binding : component.layer_bindings) {
    const std::string_view key = binding.layer_key.text();
    if (!keys.insert(key).second)
      return base::fail("component layer bindings repeat a source layer_key");
    if (!targets.insert(binding.layer_ref).second) {
      return base::fail("component layer bindings repeat a target layer_ref");
    }
    const std::optional<std::string_view> family = classify_layer_key(key);
    if (!family) {
      return base::fail("component layer binding source " + std::string(key) +
                        " is not an exact local layer key");
    }
    const std::string target = binding.layer_ref.format_lower_hyphenated();
    const auto target_family = session.layer_family_by_id.find(target);
    if (target_family == session.layer_family_by_id.end()) {
      return base::fail("component layer binding target " + target + " does not resolve");
    }
    if (*family != target_family->second) {
      return base::fail("component layer binding source and target families differ");
    }
  }
  return {};
}

base::Result<PadstackLayerResolution> resolve_padstack_layer(const PcbQuerySession& session,
                                                             LayerSelector selector) {
  if (selector.kind == LayerSelector::Kind::identity) {
    TARN_TRY_STATUS(uuid_v7::parse_checked(selector.text, "padstack layer ref"));
    if (!session.layer_ids.contains(selector.text)) {
      return base::fail("padstack layer ref " + std::string(selector.text) +
                        " does not resolve through pcb.layers");
    }
    return PadstackLayerResolution{.layer_id = std::string(selector.text),
                                   .requested_ref = std::string(selector.text)};
  }
  if (selector.text != kCopperAll && selector.text != kCopperInnerAll &&
      !classify_layer_key(selector.text)) {
    return base::fail("padstack layer key must be a registered local PCB layer key");
  }
  const auto found = session.layer_id_by_key.find(selector.text);
  if (found == session.layer_id_by_key.end()) {
    return base::fail("padstack layer key " + std::string(selector.text) +
                      " does not resolve through pcb.layers");
  }
  return PadstackLayerResolution{.layer_id = found->second,
                                 .requested_key = std::string(selector.text)};
}

base::Result<ComponentLayerResolution> map_layer_selector_for_component(
    const PcbQuerySession& session, LayerSelector selector, const ComponentContext* component) {
  if (component && selector.kind == LayerSelector::Kind::key) {
    for (const PcbComponentLayerBinding& binding : component->layer_bindings) {
      if (binding.layer_key.text() == selector.text) {
        return ComponentLayerResolution{.layer_ref = binding.layer_ref.format_lower_hyphenated(),
                                        .requested_key = std::string(selector.text),
                                        .via_binding = true};
      }
    }
  }
  auto resolved = resolve_padstack_layer(session, selector);
  if (!resolved) return std::unexpected(std::move(resolved).error());
  ComponentLayerResolution result{.layer_ref = resolved->layer_id,
                                  .requested_ref = std::move(resolved->requested_ref),
                                  .requested_key = std::move(resolved->requested_key)};
  if (!component) return result;

  const auto canonical = session.layer_key_by_id.find(result.layer_ref);
  if (canonical == session.layer_key_by_id.end())
    return base::fail("resolved layer has no canonical key");
  std::optional<UuidV7> target{};
  for (const PcbComponentLayerBinding& binding : component->layer_bindings) {
    if (binding.layer_key.text() != canonical->second) continue;
    if (target && *target != binding.layer_ref) {
      return base::fail("component layer bindings contain conflicting mappings for layer " +
                        result.layer_ref);
    }
    target = binding.layer_ref;
  }
  if (target) {
    std::string text = target->format_lower_hyphenated();
    if (!session.layer_key_by_id.contains(text)) {
      return base::fail("component layer binding target " + text +
                        " does not resolve through construction.layer_registry[].id");
    }
    result.layer_ref = std::move(text);
    result.via_binding = true;
    return result;
  }
  auto side = typed_view::component_placement_side(component->placement_side);
  if (!side) return std::unexpected(std::move(side).error());
  if (*side == typed_view::BoardSide::bottom) {
    if (const auto mirror = session.paired_layer_by_id.find(result.layer_ref);
        mirror != session.paired_layer_by_id.end()) {
      result.layer_ref = mirror->second;
    }
  }
  return result;
}

base::Result<ComponentLayerResolution> resolve_component_layer(const PcbQuerySession& session,
                                                               LayerSelector selector,
                                                               const ComponentContext* component) {
  if (component) TARN_TRY_STATUS(validate_component_layer_bindings(session, *component));
  return map_layer_selector_for_component(session, selector, component);
}

base::Result<LayerMatch> match_layer_resolution(const PcbQuerySession& session,
                                                LayerSelector selector,
                                                const ComponentContext* component,
                                                std::string_view layer_id,
                                                std::string_view layer_key,
                                                base::Result<ComponentLayerResolution> mapping) {
  if (mapping) {
    if (mapping->layer_ref == layer_id) return LayerMatch(std::move(*mapping));
    return LayerMatch();
  }
  bool could_mean = selector.text == layer_id || selector.text == layer_key;
  if (!could_mean && component) {
    for (const PcbComponentLayerBinding& binding : component->layer_bindings) {
      if (binding.layer_key.text() == selector.text &&
          binding.layer_ref.format_lower_hyphenated() == layer_id) {
        could_mean = true;
        break;
      }
    }
    if (!could_mean && is_bottom(*component)) {
      std::optional<std::string_view> as_layer{};
      if (session.layer_ids.contains(selector.text)) {
        as_layer = selector.text;
      } else if (const auto found = session.layer_id_by_key.find(selector.text);
                 found != session.layer_id_by_key.end()) {
        as_layer = found->second;
      }
      if (as_layer) {
        const auto mirror = session.paired_layer_by_id.find(*as_layer);
        could_mean = mirror != session.paired_layer_by_id.end() && mirror->second == layer_id;
      }
    }
  }
  if (could_mean) return std::unexpected(std::move(mapping).error());
  return LayerMatch();
}

NetRefFilter resolve_net_ref_filter(const PcbQuerySession& session,
                                    const NetRefFilterInput& input) {
  NetRefFilter filter{.flag = input.flag};
  switch (input.kind) {
    case NetRefFilterInput::Kind::net_ref:
      if (input.identity.empty()) {
        filter.status = input.flag == 1 ? 2 : 1;
      } else {
        filter.identity = std::string(input.identity);
        filter.status = session.net_ids.contains(input.identity) ? 0 : 3;
      }
      break;
    case NetRefFilterInput::Kind::first_textless:
      filter.status = 1;
      break;
    case NetRefFilterInput::Kind::second_textless:
      filter.status = 2;
      break;
  }
  return filter;
}

base::Result<std::optional<CopperSelectorMatch>> match_copper_selector_on_layer(
    const PcbQuerySession& session, LayerSelector selector, const ComponentContext* component,
    std::string_view layer_id, std::string_view layer_key) {
  using Out = std::optional<CopperSelectorMatch>;
  const auto wildcard = [&](std::uint8_t precedence) {
    return Out(CopperSelectorMatch{.resolution = {.layer_ref = std::string(layer_id),
                                                  .requested_key = std::string(selector.text)},
                                   .precedence = precedence});
  };
  if (selector.kind == LayerSelector::Kind::key && selector.text == kCopperInnerAll) {
    if (layer_key.size() >= 13 && layer_key.starts_with("copper.inner.")) return wildcard(2);
    return Out();
  }
  if (selector.kind == LayerSelector::Kind::key && selector.text == kCopperAll) {
    const auto family = session.layer_family_by_id.find(layer_id);
    if (family != session.layer_family_by_id.end() && family->second == "copper")
      return wildcard(1);
    return Out();
  }
  auto matched =
      match_layer_resolution(session, selector, component, layer_id, layer_key,
                             map_layer_selector_for_component(session, selector, component));
  if (!matched) return std::unexpected(std::move(matched).error());
  if (!*matched) return Out();
  return Out(CopperSelectorMatch{.resolution = std::move(**matched), .precedence = 3});
}

base::Result<PadstackLandView> resolve_padstack_land(const NativePcbSnapshot& snapshot,
                                                     std::size_t padstack, std::size_t layer) {
  if (padstack >= snapshot.padstack_addresses.size()) {
    return base::fail("padstack land index out of range");
  }
  const std::vector<PcbPadstackLayer>& layers =
      typed_view::padstack_layers(snapshot.board(), snapshot.padstack_addresses[padstack]);
  if (layer >= layers.size()) return base::fail("padstack land index out of range");
  return std::visit(
      [](const auto& entry) {
        PadstackLandView view{.layer_key = entry.layer_key.text(),
                              .id = entry.id.format_lower_hyphenated()};
        if constexpr (std::is_same_v<std::decay_t<decltype(entry)>, PcbPadstackLand>) {
          view.is_land = true;
          if (entry.xform) view.placement = *entry.xform;
        }
        return view;
      },
      layers[layer].as_variant());
}

base::Result<bool> select_padstack_land_on_layer(const PcbQuerySession& session,
                                                 const NativePcbSnapshot& snapshot,
                                                 std::size_t padstack,
                                                 const ComponentContext* component,
                                                 std::string_view layer_id) {
  auto layer_key = lookup_layer_key_by_identity(session, layer_id);
  if (!layer_key) return std::unexpected(std::move(layer_key).error());
  if (padstack >= snapshot.padstack_addresses.size()) {
    return base::fail("padstack index out of range");
  }
  const std::size_t recipe_layers =
      typed_view::padstack_layers(snapshot.board(), snapshot.padstack_addresses[padstack]).size();
  std::uint8_t seen = 0;
  std::optional<std::uint8_t> winner{};
  bool winner_land = false;
  for (std::size_t i = 0; i < recipe_layers; ++i) {
    auto land = resolve_padstack_land(snapshot, padstack, i);
    if (!land) return std::unexpected(std::move(land).error());
    if (component) TARN_TRY_STATUS(validate_component_layer_bindings(session, *component));
    auto matched = match_copper_selector_on_layer(session, LayerSelector::key(land->layer_key),
                                                  component, layer_id, *layer_key);
    if (!matched) return std::unexpected(std::move(matched).error());
    if (!*matched) continue;
    const std::uint8_t precedence = (*matched)->precedence;
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << precedence);
    if (seen & bit) {
      return base::fail("padstack selectors collide at equal precedence on layer " +
                        std::string(layer_id));
    }
    seen |= bit;
    if (!winner || precedence > *winner) {
      winner = precedence;
      winner_land = land->is_land;
    }
  }
  return winner ? winner_land : false;
}

base::Result<bool> via_capping_applies_to_layer(const PcbQuerySession& session,
                                                std::span<const std::string> sides,
                                                const ComponentContext* component,
                                                std::string_view layer_id) {
  if (sides.empty()) return false;
  auto key = lookup_layer_key_by_identity(session, layer_id);
  if (!key) return std::unexpected(std::move(key).error());
  if (*key != "copper.top" && *key != "copper.bottom") return false;
  for (const std::string& side : sides) {
    if (side == "both") return true;
    std::string_view selector{};
    if (side == "top") {
      selector = "copper.top";
    } else if (side == "bottom") {
      selector = "copper.bottom";
    } else {
      continue;
    }
    if (component) TARN_TRY_STATUS(validate_component_layer_bindings(session, *component));
    auto mapped =
        map_layer_selector_for_component(session, LayerSelector::key(selector), component);
    if (!mapped) return std::unexpected(std::move(mapped).error());
    if (mapped->layer_ref == layer_id) return true;
  }
  return false;
}

base::Result<typed_view::BoardSide> resolve_recipe_outer_copper_side(
    std::optional<std::string_view> selector_key, std::optional<std::string_view> placement_side,
    typed_view::BoardSide policy_side, std::string_view label) {
  using typed_view::BoardSide;
  if (selector_key == "copper.top") return BoardSide::top;
  if (selector_key == "copper.bottom") return BoardSide::bottom;
  if (!selector_key || *selector_key == kCopperAll) {
    if (!placement_side) return policy_side;
    const std::string_view side = trimmed(*placement_side);
    if (ascii_iequals(side, "top")) return policy_side;
    if (ascii_iequals(side, "bottom")) {
      return policy_side == BoardSide::top ? BoardSide::bottom : BoardSide::top;
    }
    std::string message(label);
    message += " recipe side cannot resolve unsupported occurrence placement_side ";
    base::append_json_string(message, side);
    return base::fail(std::move(message));
  }
  if (selector_key->size() >= 7 && selector_key->starts_with("copper.")) {
    return base::fail(std::string(label) +
                      " outer policy cannot be selected from non-surface copper selector " +
                      std::string(*selector_key));
  }
  return base::fail(std::string(label) + " land source selector " + std::string(*selector_key) +
                    " is not copper");
}

}  // namespace pcb::query
