#include "data_models/transforms/importers/kicad/pcb/zones.hpp"

#include <map>
#include <utility>

#include "cad/kicad_tobble/kicad-tobble-core/source_error.hpp"
#include "data_models/model_ops/pcb/authoring/pours.hpp"
#include "data_models/transforms/importers/kicad/pcb/graphics.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_order.hpp"
#include "data_models/transforms/importers/kicad/pcb/zone_evidence.hpp"
#include "data_models/transforms/importers/kicad/pcb/zone_keepout.hpp"
#include "data_models/transforms/importers/kicad/pcb/zone_outline.hpp"

namespace kicad_import::zones {

namespace {

using base::JsonValue;

bool allows_everything(const kicad::pcb_file::TypedZoneKeepout& keepout) {
  for (const std::string* value :
       {&keepout.tracks, &keepout.vias, &keepout.pads, &keepout.copperpour, &keepout.footprints}) {
    if (*value != "allowed") return false;
  }
  return true;
}

bool on_copper_only(const kicad::pcb_file::TypedZone& zone) {
  for (const std::string& name : zone.layers) {
    if (name.size() < 3 || !name.ends_with(".Cu")) return false;
  }
  return true;
}

std::string zone_label(const kicad::pcb_file::TypedZone& zone, std::uint64_t zone_index) {
  return "zone " + std::to_string(zone_index) + " (" + debug_optional(zone.uuid) + ")";
}

// The evidence of one pour or realization: copies of the zone's objects, the native context
// extended with `extra`.
struct PourEvidence {
  pcb::JsonMap metadata;
  pcb::JsonMap native_ctx;
  std::optional<pcb::JsonMap> passthrough;
};

PourEvidence pour_evidence(const ZoneEvidence& evidence, base::JsonObject extra) {
  JsonValue native_ctx = evidence.native_ctx;
  for (auto& [name, value] : extra) native_ctx.set(name, std::move(value));
  return {evidence_map_into_object(evidence.metadata),
          evidence_map_into_object(std::move(native_ctx)),
          evidence.passthrough ? std::optional(evidence_map_into_object(*evidence.passthrough))
                               : std::nullopt};
}

class ZoneStage {
 public:
  ZoneStage(pcb::authoring::PcbBoardBuilder& board, const kicad::TypedPcbDocument& document,
            const import_hashmap::TextKeyedMap<pcb::UuidV7>& layers, const NetMaps& nets)
      : board_(board), document_(document), layers_(layers), nets_(nets) {}

  ImportStatus zone(kicad::pcb_file::TypedZone zone, std::uint64_t index);
  ZoneImportOutcome finish();

 private:
  ImportStatus copper(const kicad::pcb_file::TypedZone& zone, std::uint64_t index);

  pcb::authoring::PcbBoardBuilder& board_;
  const kicad::TypedPcbDocument& document_;
  const import_hashmap::TextKeyedMap<pcb::UuidV7>& layers_;
  const NetMaps& nets_;
  ZoneImportOutcome outcome_;
};

ImportStatus ZoneStage::zone(kicad::pcb_file::TypedZone zone, std::uint64_t index) {
  zone.net = kicad::resolve_pcb_net_ref(document_.net_table, zone.net);
  if (is_placement_only_rule_area(zone)) {
    outcome_.limitations.push_back(
        zone_label(zone, index) +
        ": placement-only rule area omitted under the approved visualization exception; no copper "
        "or obstruction generated. Placement-rule editing/export fidelity is not preserved.");
    return {};
  }
  const std::string prefix = "zone " + std::to_string(index) + ": ";
  bool keepout = false;
  if (zone.placement) {
    if (!(zone.placement->has_enabled && !zone.placement->enabled && zone.keepout)) {
      return std::unexpected(KicadImportError::unsupported_mapping(
          prefix +
          "active or ambiguous placement-rule mapping; only explicitly disabled placement on an "
          "ordinary keepout is supported"));
    }
    keepout = true;
  } else {
    keepout = zone.keepout.has_value();
  }
  if (keepout) {
    TARN_TRY_STATUS(zone_keepout::import_keepouts(board_, zone, index, layers_));
    ++outcome_.counts.keepouts;
    return {};
  }
  if (on_copper_only(zone)) return copper(zone, index);
  auto net = resolve_item_net(zone.net, nets_);
  if (!net) return std::unexpected(std::move(net).error());
  if (*net) {
    return std::unexpected(
        KicadImportError::unsupported_mapping(prefix + "net-assigned non-copper artwork"));
  }
  outcome_.artwork_candidates.push_back({index, std::move(zone)});
  return {};
}

ImportStatus ZoneStage::copper(const kicad::pcb_file::TypedZone& zone, std::uint64_t index) {
  auto layer_names = resolve_zone_copper_layers(zone.layers, layers_);
  if (!layer_names) return std::unexpected(std::move(layer_names).error());
  auto net = resolve_item_net(zone.net, nets_);
  if (!net) return std::unexpected(std::move(net).error());
  auto policy = pour_policy_object(zone);
  if (!policy) return std::unexpected(std::move(policy).error());
  auto evidence = build_zone_evidence_object(zone, index);
  if (!evidence) return std::unexpected(std::move(evidence).error());
  auto boundary = zone_outline::checked_zone_outline(zone);
  if (!boundary) {
    return std::unexpected(
        KicadImportError::located(zone_label(zone, index), std::move(boundary).error()));
  }
  const pcb::JsonMap pour_policy = evidence_map_into_object(std::move(*policy));

  // Layer name to the realization inputs of that layer (the primary pour).
  std::map<std::string, std::vector<pcb::pours::PourInput>> pours;
  for (const std::string& name : *layer_names) {
    PourEvidence maps = pour_evidence(*evidence, {{"polygon_index", JsonValue::integer(0)},
                                                  {"layer_ref", JsonValue::string(name)}});
    auto pour = pcb::pours::add_copper_pour(
        board_, {.layer_ref = *import_hashmap::get_by_string(layers_, name),
                 .net_ref = *net,
                 .boundary = *boundary,
                 .pour_policy = pour_policy,
                 .metadata = std::move(maps.metadata),
                 .native_ctx = std::move(maps.native_ctx),
                 .passthrough = std::move(maps.passthrough)});
    if (!pour) return std::unexpected(KicadImportError::authoring(std::move(pour).error()));
    pours[name] = {{pcb::pours::PourInputKind::pour, *pour}};
    ++outcome_.counts.pours;
  }

  std::map<std::string, std::vector<pcb::pours::PourFragmentRequest>> fragments;
  for (std::size_t fill = 0; fill < zone.filled_polygons.size(); ++fill) {
    const kicad::pcb_file::TypedZoneFilledPolygon& polygon = zone.filled_polygons[fill];
    std::string layer = polygon.layer;
    if (layer.empty() && layer_names->size() == 1) layer = layer_names->front();
    if (!pours.contains(layer)) {
      return std::unexpected(KicadImportError::unsupported_mapping(
          "zone " + std::to_string(index) + ": cached fill layer " + kicad::quote_snippet(layer) +
          " has no corresponding copper-pour intent"));
    }
    auto areas = graphic_polygon::bridged_areas_from_points(polygon.points);
    if (!areas) {
      outcome_.diagnostics.push_back(fill_cache_omitted_diagnostic(zone, index, fill, layer));
      outcome_.limitations.push_back(
          "Zone " + std::to_string(index) + " cached fill " + std::to_string(fill) + " on " +
          kicad::quote_snippet(layer) +
          " had invalid localized polygon geometry and was omitted; authored pour intent and other "
          "valid cached fills were retained.");
      continue;
    }
    const pcb::UuidV7 layer_ref = *import_hashmap::get_by_string(layers_, layer);
    for (geom::GeomArea2D& area : *areas) {
      pcb::pours::PourFragmentRequest fragment;
      fragment.geom = std::move(area);
      fragment.layer_ref = layer_ref;
      fragment.net_ref = *net;
      fragment.metadata = evidence_map_into_object(
          JsonValue::object({{"kicad_filled_polygon_index", JsonValue::unsigned_integer(fill)},
                             {"island", JsonValue::boolean(polygon.island)}}));
      fragments[layer].push_back(std::move(fragment));
      ++outcome_.counts.fill_fragments;
    }
  }

  for (auto& [layer, layer_fragments] : fragments) {
    PourEvidence maps = pour_evidence(*evidence, {{"layer_ref", JsonValue::string(layer)}});
    std::vector<pcb::pours::PourInput> inputs = std::move(pours.at(layer));
    pours.erase(layer);
    const std::uint64_t count = layer_fragments.size();
    auto realization =
        pcb::pours::realize_pour(board_, {.inputs = std::move(inputs),
                                          .gen_key = "kicad.polygon_pour",
                                          .generator_version = "a0",
                                          .fragments = std::move(layer_fragments),
                                          .metadata = std::move(maps.metadata),
                                          .native_ctx = std::move(maps.native_ctx),
                                          .passthrough = std::move(maps.passthrough)});
    if (!realization) {
      return std::unexpected(KicadImportError::authoring(std::move(realization).error()));
    }
    ++outcome_.counts.fills;
    pcb::PcbImportDiagnostic diagnostic = fill_cache_omitted_diagnostic(zone, index, 0, layer);
    diagnostic.authored_locator = "zones[" + std::to_string(index) + "].filled_polygons";
    outcome_.realized_fills.push_back({std::move(diagnostic), *realization, count, index});
  }

  if (!pours.empty()) {
    std::string names;
    for (const auto& [layer, inputs] : pours) {
      if (!names.empty()) names += ", ";
      names += layer;
    }
    outcome_.limitations.push_back("Zone " + std::to_string(index) + " has no cached fill on " +
                                   names + "; no fill was synthesized.");
  }
  return {};
}

ZoneImportOutcome ZoneStage::finish() {
  if (outcome_.counts.keepouts > 0) {
    outcome_.limitations.emplace_back(
        "Board keepouts preserve effective restrictions, including source footprint-placement "
        "restrictions as the canonical component-occurrence target, concrete copper-layer scope, "
        "authored XY contours, identity/name, lock state, hatch style/pitch and explicitly "
        "disabled selector-bearing placement. Absent-versus-explicit restriction declarations and "
        "active/ambiguous placement selectors are not retained as ordinary keepouts. "
        "Placement-only visual omissions are reported separately.");
  }
  if (outcome_.counts.pours > 0) {
    outcome_.limitations.emplace_back(
        "Native zone policy retains the exposed connect-pads mode and values, but not every "
        "explicit-versus-default source distinction. Cached geometry remains source evidence "
        "rather than editable pour intent.");
    outcome_.limitations.emplace_back(
        "Zone authored-outline and cache mapping is qualified for XY polygon points only; the "
        "source reader rejects arc/unknown point elements rather than shortening geometry.");
  }
  if (outcome_.counts.keepouts > 0 || outcome_.counts.pours > 0) {
    outcome_.limitations.emplace_back(
        "Authored zone contours preserve KiCad's first-outer/subsequent-hole roles and source "
        "vertices with canonical winding. Self-intersections, touching or exterior holes and "
        "nesting are retained as authored intent, not topologically validated or repaired; cached "
        "fill geometry remains separate.");
  }
  return std::move(outcome_);
}

}  // namespace

bool is_placement_only_rule_area(const kicad::pcb_file::TypedZone& zone) {
  return zone.placement && zone.placement->enabled && zone.placement->has_enabled &&
         zone.filled_polygons.empty() && zone.keepout && allows_everything(*zone.keepout);
}

pcb::PcbImportDiagnostic fill_cache_omitted_diagnostic(const kicad::pcb_file::TypedZone& zone,
                                                       std::uint64_t zone_index,
                                                       std::uint64_t fill_index,
                                                       std::string_view layer) {
  pcb::PcbImportDiagnostic d;
  d.code = "KICAD_ZONE_FILL_CACHE_OMITTED";
  d.severity = pcb::PcbImportSeverity::Warning;
  d.disposition = pcb::PcbImportDisposition::Recovered;
  d.outcome = pcb::PcbImportOutcome::Omitted;
  d.source_kind = "kicad.pcb.zone.filled_polygon";
  d.message =
      "Invalid cached zone fill polygon was omitted; authored zone intent and other valid cached "
      "fills were retained.";
  d.authored_locator = "zones[" + std::to_string(zone_index) + "].filled_polygons[" +
                       std::to_string(fill_index) + "]";
  d.owner = zone.uuid ? "zone:" + *zone.uuid : "zone-index:" + std::to_string(zone_index);
  if (!layer.empty()) d.layer = std::string(layer);
  return d;
}

ImportResult<ZoneImportOutcome> import_zones(
    pcb::authoring::PcbBoardBuilder& board, const kicad::TypedPcbDocument& document,
    const import_hashmap::TextKeyedMap<pcb::UuidV7>& layers, const NetMaps& nets) {
  ZoneStage stage(board, document, layers, nets);
  for (std::size_t i = 0; i < document.zones.size(); ++i) {
    auto zone =
        kicad::pcb_file::read_pcb_zone_form(document.source, document.zones[i], document.limits);
    if (!zone) return std::unexpected(KicadImportError::from_source_error(std::move(zone).error()));
    TARN_TRY_STATUS(stage.zone(std::move(*zone), i));
  }
  return stage.finish();
}

}  // namespace kicad_import::zones
