#include "data_models/transforms/importers/kicad/pcb/affected_pads.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>
#include <utility>

#include "base/unicode_space.hpp"

namespace kicad_import::pad_import {

namespace {

KicadImportError invalid(std::string text) {
  return KicadImportError::invalid_input(std::move(text));
}
KicadImportError unsupported(std::string text) {
  return KicadImportError::unsupported_mapping(std::move(text));
}

bool pad_affected(const kicad::pcb_file::TypedPad& pad) {
  return pad.remove_unused_layers == true || pad.kind == "np_thru_hole";
}

bool via_affected(const kicad::pcb_file::TypedVia& via) {
  return via.remove_unused_layers == true || via.start_end_only == true ||
         via.keep_end_layers.has_value() || via.zone_layer_connections.has_value();
}

// A non-plated round hole at least as large as its pad leaves no land to flash.
bool land_free_hole(const kicad::PadLayerSet& fact, const kicad::pcb_file::TypedPad& pad) {
  if (!fact.covered_by_hole || pad.kind != "np_thru_hole" || pad.shape != "circle") return false;
  const double sx = pad.size.x;
  const double sy = pad.size.y;
  if (!std::isfinite(sx) || !std::isfinite(sy) || sx <= 0 || sy <= 0) return false;
  if (!pad.drill || pad.drill->oval) return false;
  const double drill = pad.drill->diameter;
  return std::isfinite(drill) && drill > 0 && drill >= std::max(sx, sy);
}

template <class Item>
ImportResult<std::map<std::string, const Item*>> affected_index(std::span<const Item* const> items,
                                                                bool (*affected)(const Item&),
                                                                std::string_view kind,
                                                                std::string_view duplicate) {
  std::map<std::string, const Item*> index;
  for (const Item* item : items) {
    if (!affected(*item)) continue;
    if (!item->uuid || base::is_blank(*item->uuid)) {
      return std::unexpected(unsupported("source-resolved " + std::string(kind) +
                                         " land presence requires the affected " +
                                         std::string(kind) + "'s UUID"));
    }
    if (!index.emplace(*item->uuid, item).second)
      return std::unexpected(invalid(std::string(duplicate)));
  }
  return index;
}

template <class Item>
ImportStatus require_every_affected(const std::map<std::string, const Item*>& index,
                                    const AffectedLayerMap& result, std::string_view kind) {
  for (const auto& [uuid, item] : index) {
    if (!result.contains(uuid)) {
      return std::unexpected(unsupported("source facts supplied no resolved " + std::string(kind) +
                                         " record for affected " + std::string(kind) + " " + uuid));
    }
  }
  return {};
}

}  // namespace

ImportStatus check_flash_layers(std::span<const std::string> layers) {
  for (const std::string& name : layers) {
    if (name.size() <= 2 || !name.ends_with(".Cu") || name == "F&B.Cu" || name == "*.Cu") {
      return std::unexpected(unsupported("Source flash facts require exact copper layers"));
    }
  }
  std::set<std::string_view> seen;
  for (const std::string& name : layers) {
    if (!seen.insert(name).second) {
      return std::unexpected(invalid("Source flash facts repeat a copper layer"));
    }
  }
  return {};
}

ImportResult<AffectedLayerMap> map_affected_source_pads(
    std::span<const kicad::PadLayerSet> facts,
    std::span<const kicad::pcb_file::TypedPad* const> pads) {
  auto index = affected_index<kicad::pcb_file::TypedPad>(pads, &pad_affected, "pad",
                                                         "duplicate affected source pad UUID");
  if (!index) return std::unexpected(std::move(index).error());
  AffectedLayerMap result;
  if (index->empty()) return result;
  std::set<std::string_view> occurrences;
  for (const kicad::pcb_file::TypedPad* pad : pads) {
    if (!pad->uuid || !index->contains(*pad->uuid)) continue;
    if (!occurrences.insert(*pad->uuid).second) {
      return std::unexpected(invalid("affected source pad UUID is ambiguous"));
    }
  }
  for (const kicad::PadLayerSet& fact : facts) {
    if (!fact.pad_uuid) continue;
    const auto found = index->find(*fact.pad_uuid);
    if (found == index->end()) continue;
    const kicad::pcb_file::TypedPad& pad = *found->second;
    if (fact.footprint_index != pad.footprint_index || fact.source_span_start != pad.span.start ||
        fact.source_span_end != pad.span.end) {
      return std::unexpected(invalid("source pad fact differs from its actual owner or range"));
    }
    std::vector<std::string> layers;
    if (!fact.layers) {
      if (!land_free_hole(fact, pad)) {
        return std::unexpected(unsupported(
            "source facts supplied no resolved pad block for affected pad " + *fact.pad_uuid));
      }
    } else {
      TARN_TRY_STATUS(check_flash_layers(*fact.layers));
      layers = *fact.layers;
    }
    if (!result.emplace(*fact.pad_uuid, std::move(layers)).second) {
      return std::unexpected(invalid("source facts repeat an affected pad"));
    }
  }
  TARN_TRY_STATUS(require_every_affected(*index, result, "pad"));
  return result;
}

ImportResult<AffectedLayerMap> map_affected_source_vias(
    std::span<const kicad::ViaLayerSet> facts, std::span<const kicad::pcb_file::TypedVia> vias) {
  std::vector<const kicad::pcb_file::TypedVia*> refs;
  refs.reserve(vias.size());
  for (const kicad::pcb_file::TypedVia& via : vias) refs.push_back(&via);
  auto index = affected_index<kicad::pcb_file::TypedVia>(refs, &via_affected, "via",
                                                         "duplicate affected source via UUID");
  if (!index) return std::unexpected(std::move(index).error());
  AffectedLayerMap result;
  if (index->empty()) return result;
  for (const kicad::ViaLayerSet& fact : facts) {
    if (!fact.via_uuid) continue;
    const auto found = index->find(*fact.via_uuid);
    if (found == index->end()) continue;
    const kicad::pcb_file::TypedVia& via = *found->second;
    if (fact.source_span_start != via.span.start || fact.source_span_end != via.span.end) {
      return std::unexpected(invalid("source via fact differs from its actual range"));
    }
    TARN_TRY_STATUS(check_flash_layers(fact.layers));
    if (!result.emplace(*fact.via_uuid, fact.layers).second) {
      return std::unexpected(invalid("source facts repeat an affected via"));
    }
  }
  TARN_TRY_STATUS(require_every_affected(*index, result, "via"));
  return result;
}

ImportStatus request_affected_pad_land_presence(
    std::vector<pcb::authoring::LandPresenceRequest>& requests,
    std::span<const PadReceipt> receipts, const AffectedLayerMap& pads,
    const import_hashmap::TextKeyedMap<pcb::UuidV7>& layer_map) {
  for (const PadReceipt& receipt : receipts) {
    if (!receipt.source_uuid) continue;
    const auto found = pads.find(*receipt.source_uuid);
    if (found == pads.end()) continue;
    pcb::authoring::LandPresenceRequest request{.kind = pcb::authoring::LandPresenceKind::Pad,
                                                .layer_refs = {},
                                                .member_ref = receipt.member_ref,
                                                .component_ref = receipt.component_ref};
    request.layer_refs.reserve(found->second.size());
    for (const std::string& name : found->second) {
      const pcb::UuidV7* layer = import_hashmap::get_by_str(layer_map, name);
      if (!layer) return std::unexpected(invalid("resolved pad layer absent from construction"));
      request.layer_refs.push_back(*layer);
    }
    requests.push_back(std::move(request));
  }
  return {};
}

}  // namespace kicad_import::pad_import
