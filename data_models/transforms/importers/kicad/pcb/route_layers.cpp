#include "data_models/transforms/importers/kicad/pcb/route_layers.hpp"

#include <utility>

#include "cad/kicad_tobble/kicad-tobble-core/source_error.hpp"

namespace kicad_import {

namespace {

bool is_copper_name(std::string_view name) {
  return name.size() >= 3 && name.ends_with(".Cu") && name != "*.Cu" && name != "F&B.Cu";
}

std::unexpected<std::string> fail(std::string text) { return std::unexpected(std::move(text)); }

pcb::PcbImportDiagnostic route_diagnostic(const RouteIdentity& route, std::string code,
                                          std::string message) {
  pcb::PcbImportDiagnostic d;
  d.code = std::move(code);
  d.severity = pcb::PcbImportSeverity::Warning;
  d.disposition = pcb::PcbImportDisposition::Recovered;
  d.outcome = pcb::PcbImportOutcome::Omitted;
  d.source_kind = "kicad.pcb." + std::string(route.kind);
  d.message = std::move(message);
  if (route.uuid && *route.uuid) {
    d.source_uuid = **route.uuid;
  } else {
    d.authored_locator = std::string(route.kind) + ":" + std::to_string(route.index);
  }
  d.owner = "board";
  if (route.layer && *route.layer) d.layer = **route.layer;
  return d;
}

}  // namespace

std::expected<ResolvedRouteLayer, std::string> resolve_route_layers(
    const std::optional<std::string>& layer, const std::optional<std::vector<std::string>>& layers,
    const import_hashmap::TextKeyedMap<pcb::UuidV7>& registry) {
  if (layer && layers) return fail("both singular layer and plural layers selectors are present");
  if (!layer && !layers) return fail("no layer selector is present");
  std::string candidate;
  std::optional<std::string> mask;
  if (layer) {
    candidate = *layer;
  } else {
    std::optional<std::string> copper;
    for (const std::string& name : *layers) {
      if (is_copper_name(name)) {
        if (copper && *copper != name) {
          return fail("plural route layers contain more than one copper layer");
        }
        copper = name;
      } else if (name == "F.Mask" || name == "B.Mask") {
        if (mask && *mask != name) {
          return fail("plural route layers contain more than one solder-mask layer");
        }
        mask = name;
      } else {
        return fail("plural route layer " + kicad::quote_snippet(name) +
                    " is not copper or solder mask");
      }
    }
    if (!copper) return fail("plural route layers contain no copper layer");
    candidate = std::move(*copper);
  }
  if (!is_copper_name(candidate)) {
    return fail("layer selector " + kicad::quote_snippet(candidate) +
                " is not one concrete copper layer");
  }
  const pcb::UuidV7* ref = import_hashmap::get_by_string(registry, candidate);
  if (!ref) return fail("layer " + kicad::quote_snippet(candidate) + " is not registered");
  if (mask) {
    if (candidate != "F.Cu" && candidate != "B.Cu") {
      return fail("internal-copper routes cannot carry a solder-mask layer");
    }
    if ((candidate == "F.Cu") != (*mask == "F.Mask")) {
      return fail("solder-mask layer " + kicad::quote_snippet(*mask) +
                  " is not on the same side as " + kicad::quote_snippet(candidate));
    }
  }
  return ResolvedRouteLayer{*ref, std::move(mask)};
}

pcb::PcbImportDiagnostic route_layer_omitted_diagnostic(const RouteIdentity& route,
                                                        std::string reason) {
  return route_diagnostic(route, "KICAD_ROUTE_LAYER_OMITTED",
                          "The source route was omitted: " + std::move(reason) + ".");
}

pcb::PcbImportDiagnostic route_mask_margin_omitted_diagnostic(const RouteIdentity& route) {
  return route_diagnostic(
      route, "KICAD_ROUTE_MASK_MARGIN_OMITTED",
      "The source route has a local solder-mask margin without a solder-mask layer; the inert "
      "margin was omitted and the copper route was retained.");
}

pcb::PcbImportDiagnostic route_lock_omitted_diagnostic(const RouteIdentity& route) {
  return route_diagnostic(route, "KICAD_ROUTE_LOCK_OMITTED",
                          "The source route lock is editing evidence outside canonical PCB "
                          "geometry; the route was retained unlocked.");
}

pcb::PcbImportDiagnostic route_geometry_omitted_diagnostic(const RouteIdentity& route) {
  pcb::PcbImportDiagnostic d = route_layer_omitted_diagnostic(
      route, "positive width collapses at canonical integer precision");
  d.code = "KICAD_ROUTE_GEOMETRY_OMITTED";
  return d;
}

}  // namespace kicad_import
