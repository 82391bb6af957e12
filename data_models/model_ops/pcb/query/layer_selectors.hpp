#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "base/result.hpp"
#include "data_models/model_ops/pcb/query/query_session.hpp"
#include "data_models/model_ops/pcb/typed_view/member_views.hpp"

// The one set of rules that puts a layer-bound item on board layers: a selector (a layer identity
// or a layer key) resolved with or without the component that places it, the check of a
// component's layer bindings, which padstack recipe layer wins on a board layer, via capping
// sides and the side of an outer-layer policy.
namespace pcb::query {

struct LayerSelector {
  enum class Kind : std::uint8_t { identity, key };
  Kind kind = Kind::key;
  std::string_view text{};
  static LayerSelector identity(std::string_view text) { return {Kind::identity, text}; }
  static LayerSelector key(std::string_view text) { return {Kind::key, text}; }
};

// The placing component as layer resolution sees it.
struct ComponentContext {
  std::string_view placement_side{};
  std::span<const PcbComponentLayerBinding> layer_bindings{};
};
ComponentContext component_context(const ComponentFootprintView& view);
ComponentContext component_context(const PcbComponent& component);

struct ComponentLayerResolution {
  std::string layer_ref{};
  std::optional<std::string> requested_ref{};
  std::optional<std::string> requested_key{};
  bool via_binding = false;
};

// The layer identity a selector designates on the board.
base::Result<std::string> resolve_layer_selector(const PcbQuerySession& session,
                                                 LayerSelector selector);
// The canonical key of a layer identity; "unknown layer identity {id}" on a miss.
base::Result<std::string_view> lookup_layer_key_by_identity(const PcbQuerySession& session,
                                                            std::string_view identity);
base::Status validate_component_layer_bindings(const PcbQuerySession& session,
                                               const ComponentContext& component);

// A padstack selector: an identity, or a key that may be one of the copper wildcards.
struct PadstackLayerResolution {
  std::string layer_id{};
  std::optional<std::string> requested_ref{};
  std::optional<std::string> requested_key{};
};
base::Result<PadstackLayerResolution> resolve_padstack_layer(const PcbQuerySession& session,
                                                             LayerSelector selector);

// The resolution order: an explicit binding of the key, else the selector through the session,
// then the component's binding of the layer's key, else its mirror for a bottom-side component.
// The bindings are not validated here.
base::Result<ComponentLayerResolution> map_layer_selector_for_component(
    const PcbQuerySession& session, LayerSelector selector, const ComponentContext* component);
// The bindings validated first (with a component), then the mapping.
base::Result<ComponentLayerResolution> resolve_component_layer(const PcbQuerySession& session,
                                                               LayerSelector selector,
                                                               const ComponentContext* component);

// Whether a mapped selector lands on one requested layer: a match, no match, or the mapping's
// error when the selector could have meant that layer.
using LayerMatch = std::optional<ComponentLayerResolution>;
base::Result<LayerMatch> match_layer_resolution(const PcbQuerySession& session,
                                                LayerSelector selector,
                                                const ComponentContext* component,
                                                std::string_view layer_id,
                                                std::string_view layer_key,
                                                base::Result<ComponentLayerResolution> mapping);

struct NetRefFilterInput {
  enum class Kind : std::uint8_t { net_ref, first_textless, second_textless };
  Kind kind = Kind::net_ref;
  std::string_view identity{};
  std::uint8_t flag = 0;
};
struct NetRefFilter {
  std::optional<std::string> identity{};
  std::uint8_t flag = 0;
  // 0 a net of the board, 1 no net, 2 local no net, 3 an unknown net.
  std::uint8_t status = 0;
  friend bool operator==(const NetRefFilter&, const NetRefFilter&) = default;
};
NetRefFilter resolve_net_ref_filter(const PcbQuerySession& session, const NetRefFilterInput& input);

// ---- Padstack selector precedence ------------------------------------------------------------

struct CopperSelectorMatch {
  ComponentLayerResolution resolution{};
  // 1 "copper.all", 2 "copper.inner.all", 3 an exact selector.
  std::uint8_t precedence = 0;
};
base::Result<std::optional<CopperSelectorMatch>> match_copper_selector_on_layer(
    const PcbQuerySession& session, LayerSelector selector, const ComponentContext* component,
    std::string_view layer_id, std::string_view layer_key);

// Whether the recipe layer that wins on the board layer is a land; false when no recipe layer
// claims it. Two claims of equal precedence fail.
base::Result<bool> select_padstack_land_on_layer(const PcbQuerySession& session,
                                                 const NativePcbSnapshot& snapshot,
                                                 std::size_t padstack,
                                                 const ComponentContext* component,
                                                 std::string_view layer_id);

base::Result<bool> via_capping_applies_to_layer(const PcbQuerySession& session,
                                                std::span<const std::string> sides,
                                                const ComponentContext* component,
                                                std::string_view layer_id);

base::Result<typed_view::BoardSide> resolve_recipe_outer_copper_side(
    std::optional<std::string_view> selector_key, std::optional<std::string_view> placement_side,
    typed_view::BoardSide policy_side, std::string_view label);

// One recipe layer of a padstack: its key, its identity text, its placement and whether it is a
// land. "padstack land index out of range" for a padstack or layer position outside its list.
struct PadstackLandView {
  std::string_view layer_key{};
  std::string id{};
  geom::GeomAffine2D placement{};
  bool is_land = false;
};
base::Result<PadstackLandView> resolve_padstack_land(const NativePcbSnapshot& snapshot,
                                                     std::size_t padstack, std::size_t layer);

}  // namespace pcb::query
