#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_json.hpp"
#include "data_models/transforms/importers/pcb_support/import_diagnostics.hpp"

// The copper layer of a KiCad route (segment or arc), and the diagnostics of what the route import
// omits.
namespace kicad_import {

// A route's copper layer and the solder-mask layer ("F.Mask" or "B.Mask") it may name beside it.
struct ResolvedRouteLayer {
  pcb::UuidV7 layer_ref{};
  std::optional<std::string> mask_layer;
};

// From the singular `layer` or the plural `layers` of the route form, against the layers the
// construction registered by KiCad name; a failure is the reason text of the route's omission.
std::expected<ResolvedRouteLayer, std::string> resolve_route_layers(
    const std::optional<std::string>& layer, const std::optional<std::vector<std::string>>& layers,
    const import_hashmap::TextKeyedMap<pcb::UuidV7>& registry);

// The route a diagnostic is about: "segment" or "arc", its UUID when the form has one, its index
// among the board's forms of its kind and its singular layer name.
struct RouteIdentity {
  std::string_view kind;
  const std::optional<std::string>* uuid = nullptr;
  std::uint64_t index = 0;
  const std::optional<std::string>* layer = nullptr;
};

pcb::PcbImportDiagnostic route_layer_omitted_diagnostic(const RouteIdentity& route,
                                                        std::string reason);
pcb::PcbImportDiagnostic route_mask_margin_omitted_diagnostic(const RouteIdentity& route);
pcb::PcbImportDiagnostic route_lock_omitted_diagnostic(const RouteIdentity& route);
// The omission of a route whose positive width vanishes at whole nanometres.
pcb::PcbImportDiagnostic route_geometry_omitted_diagnostic(const RouteIdentity& route);

}  // namespace kicad_import
