#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>

#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/model_ops/pcb/authoring/context.hpp"
#include "data_models/model_ops/pcb/authoring/validators.hpp"

// The pads of a reusable footprint definition: a padstack (lands, outer-layer policies, plating
// and cut), a pad placing it, and the hole of a drilled pad. Every check comes before the first
// identity is drawn, so a refusal leaves the definition as it was.
namespace pcb::padstack_keys {

// "padstack.p" followed by the smallest N from 1 that no padstack of the list has as its `key`.
template <class Padstack>
std::string next_padstack_key(std::span<const Padstack> padstacks) {
  std::unordered_set<std::string> keys;
  for (const Padstack& padstack : padstacks) keys.insert(padstack.key);
  for (std::uint64_t n = 1;; ++n) {
    std::string key = "padstack.p" + std::to_string(n);
    if (!keys.contains(key)) return key;
  }
}

}  // namespace pcb::padstack_keys

namespace pcb::authoring {

// Checks the recipe, then appends a padstack with a new identity under the next free generated
// key; each layer entry gets its own identity after the padstack's, and a cut shape becomes the
// padstack's one cut "cut.k1" from "copper.top" to "copper.bottom".
AuthoringResult<AuthoringHandle> add_footprint_padstack(PcbFootprintBuilder& footprint,
                                                        PadstackRecipe recipe);

struct PadSpec {
  std::string designator{};  // empty: no designator
  geom::Coordinate2D position{};
  double rot_deg = 0;
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
};

// A pad as its footprint definition knows it: a copy of its designator text and its identity.
struct PadHandle {
  std::string designator{};
  UuidV7 id{};
  friend bool operator==(const PadHandle&, const PadHandle&) = default;
};

// Appends a pad placing the padstack of `padstack` ("rotation must be finite", then "padstack
// handle does not belong to this footprint" for a foreign handle or an unknown padstack).
AuthoringResult<PadHandle> add_footprint_pad(PcbFootprintBuilder& footprint,
                                             const AuthoringHandle& padstack, PadSpec request);

}  // namespace pcb::authoring

namespace pcb::authoring::holes {

struct HoleSpec {
  PcbLayerKey start_layer_key;
  PcbLayerKey stop_layer_key;
  PcbHoleProfile profile{};
  geom::Coordinate2D position{};
  double rot_deg = 0;
  PcbHoleProcess process = PcbHoleProcess::mechanical;
  PcbHolePlating plating = PcbHolePlating::plated;
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
};

// Appends the hole of a pad of this definition and points the pad at it.
AuthoringResult<UuidV7> attach_pad_hole(PcbFootprintBuilder& footprint, const PadHandle& pad,
                                        HoleSpec request);

}  // namespace pcb::authoring::holes
