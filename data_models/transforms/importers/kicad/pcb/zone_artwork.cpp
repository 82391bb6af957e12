#include "data_models/transforms/importers/kicad/pcb/zone_artwork.hpp"

#include <algorithm>
#include <utility>

#include "base/sha256.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/source_error.hpp"
#include "data_models/data_models/pcb/contracts/canonical_json.hpp"
#include "data_models/model_ops/geom/semantic/validate_geometry.hpp"
#include "data_models/model_ops/pcb/authoring/board_items.hpp"
#include "data_models/transforms/importers/kicad/pcb/graphics.hpp"
#include "data_models/transforms/importers/kicad/pcb/units.hpp"
#include "data_models/transforms/importers/kicad/pcb/zone_evidence.hpp"

namespace kicad_import::zone_artwork {

namespace {

using base::JsonValue;

struct QueuedGraphic {
  geom::GeomArea2D area;
  pcb::UuidV7 layer{};
  const ArtworkEvidence* evidence = nullptr;
};

}  // namespace

std::expected<std::string, std::string> artwork_fingerprint(
    std::span<const geom::GeomArea2D> areas) {
  std::vector<const geom::GeomArea2D*> pieces;
  pieces.reserve(areas.size());
  for (const geom::GeomArea2D& area : areas) {
    if (auto valid = geom::semantic::validate_geometry(geom::GeomValue(area)); !valid) {
      return std::unexpected(valid.error());
    }
    pieces.push_back(&area);
  }
  std::string text;
  pcb::json_compact_writer::write_area_list(text, pieces);
  return base::sha256_hex(text);
}

ArtworkEvidence write_zone_artwork_metadata(const kicad::pcb_file::TypedZone& zone,
                                            std::uint64_t zone_index, std::uint64_t fill_index,
                                            std::string_view layer,
                                            std::span<const geom::KernelPoint> points_nm,
                                            std::string_view canonical_area_sha256) {
  base::JsonArray points;
  points.reserve(points_nm.size());
  for (const geom::KernelPoint& p : points_nm) {
    points.push_back(JsonValue::array({JsonValue::integer(p.x), JsonValue::integer(p.y)}));
  }
  base::JsonObject native_ctx;
  native_ctx.emplace_back("source_cad", JsonValue::string("kicad"));
  native_ctx.emplace_back("kind", JsonValue::string("gr_poly"));
  native_ctx.emplace_back("index", JsonValue::unsigned_integer(fill_index));
  native_ctx.emplace_back("source_group_key",
                          JsonValue::string("zone:" + std::to_string(zone_index) +
                                            ":fill:" + std::to_string(fill_index)));
  native_ctx.emplace_back("source_origin_kind", JsonValue::string("zone"));
  native_ctx.emplace_back("source_layer", JsonValue::string(std::string(layer)));
  native_ctx.emplace_back("stroke_kind", JsonValue::string("solid"));
  native_ctx.emplace_back("locked", JsonValue::boolean(zone.locked));
  native_ctx.emplace_back("source_polygon_points_nm", JsonValue::array(std::move(points)));
  native_ctx.emplace_back("canonical_area_sha256",
                          JsonValue::string(std::string(canonical_area_sha256)));
  if (zone.uuid) native_ctx.emplace_back("source_origin_uuid", JsonValue::string(*zone.uuid));
  const JsonValue metadata =
      JsonValue::object({{"kicad_graphic_kind", JsonValue::string("gr_poly")},
                         {"is_filled", JsonValue::boolean(true)},
                         {"kicad_stroke_width_nm", JsonValue::integer(0)}});
  return {zones::evidence_map_into_object(metadata),
          zones::evidence_map_into_object(JsonValue::object(std::move(native_ctx)))};
}

ImportResult<ZoneArtworkResult> import_zone_artwork(
    pcb::authoring::PcbBoardBuilder& board, const kicad::pcb_file::TypedZone& zone,
    std::uint64_t zone_index, const import_hashmap::TextKeyedMap<pcb::UuidV7>& layers) {
  const std::string prefix = "zone " + std::to_string(zone_index) + ": ";
  bool registered = !zone.layers.empty() && !layers.empty();
  for (const std::string& name : zone.layers) {
    if (!registered) break;
    registered = !name.ends_with(".Cu") && import_hashmap::get_by_string(layers, name);
  }
  if (!registered) {
    return std::unexpected(KicadImportError::unsupported_mapping(
        prefix + "artwork requires explicit registered non-copper layers"));
  }
  ZoneArtworkResult result;
  // Evidence is built once per fill and shared by its pieces until they are added.
  std::vector<std::unique_ptr<ArtworkEvidence>> evidence;
  std::vector<QueuedGraphic> queue;
  for (std::size_t fill = 0; fill < zone.filled_polygons.size(); ++fill) {
    const kicad::pcb_file::TypedZoneFilledPolygon& polygon = zone.filled_polygons[fill];
    std::string layer = polygon.layer;
    if (layer.empty() && zone.layers.size() == 1) layer = zone.layers.front();
    if (std::find(zone.layers.begin(), zone.layers.end(), layer) == zone.layers.end()) {
      return std::unexpected(KicadImportError::invalid_input(prefix + "cached artwork layer " +
                                                             kicad::quote_snippet(layer) +
                                                             " has no source layer declaration"));
    }
    auto areas = graphic_polygon::bridged_areas_from_points(polygon.points);
    if (!areas) {
      if (areas.error().kind() == KicadImportError::Kind::InvalidInput &&
          areas.error().text().starts_with("zone polygon geometry:")) {
        result.skipped_fills.emplace_back(fill, layer);
        continue;
      }
      return std::unexpected(std::move(areas).error());
    }
    auto points = mm_points_to_nm(polygon.points);
    if (!points) return std::unexpected(std::move(points).error());
    auto fingerprint = artwork_fingerprint(*areas);
    if (!fingerprint) {
      return std::unexpected(
          KicadImportError::invalid_input("zone artwork fingerprint: " + fingerprint.error()));
    }
    evidence.push_back(std::make_unique<ArtworkEvidence>(
        write_zone_artwork_metadata(zone, zone_index, fill, layer, *points, *fingerprint)));
    const pcb::UuidV7 layer_ref = *import_hashmap::get_by_string(layers, layer);
    for (geom::GeomArea2D& area : *areas) {
      queue.push_back({std::move(area), layer_ref, evidence.back().get()});
    }
  }
  for (QueuedGraphic& graphic : queue) {
    auto added =
        pcb::authoring::add_board_graphic_area(board, {.layer = graphic.layer,
                                                       .area = std::move(graphic.area),
                                                       .metadata = graphic.evidence->metadata,
                                                       .native_ctx = graphic.evidence->native_ctx});
    if (!added) return std::unexpected(KicadImportError::authoring(std::move(added).error()));
    ++result.graphics;
  }
  return result;
}

}  // namespace kicad_import::zone_artwork

namespace kicad_import::zones {

ImportResult<ZoneArtworkOutcome> import_zone_artwork_items(
    pcb::authoring::PcbBoardBuilder& board, std::span<const ZoneArtworkCandidate> candidates,
    const import_hashmap::TextKeyedMap<pcb::UuidV7>& layers, const NetMaps& nets) {
  ZoneArtworkOutcome outcome;
  for (const ZoneArtworkCandidate& candidate : candidates) {
    const kicad::pcb_file::TypedZone& zone = candidate.zone;
    const std::uint64_t index = candidate.zone_index;
    auto net = resolve_item_net(zone.net, nets);
    if (!net) return std::unexpected(std::move(net).error());
    if (*net) {
      return std::unexpected(KicadImportError::unsupported_mapping(
          "zone " + std::to_string(index) + ": net-assigned non-copper artwork"));
    }
    auto artwork = zone_artwork::import_zone_artwork(board, zone, index, layers);
    if (!artwork) return std::unexpected(std::move(artwork).error());
    outcome.counts.artwork_regions += artwork->graphics;
    for (const auto& [fill, layer] : artwork->skipped_fills) {
      outcome.diagnostics.push_back(fill_cache_omitted_diagnostic(zone, index, fill, layer));
      outcome.limitations.push_back("Zone " + std::to_string(index) + " cached artwork fill " +
                                    std::to_string(fill) + " on " + kicad::quote_snippet(layer) +
                                    " had invalid localized polygon geometry and was omitted; "
                                    "other valid cached artwork was retained.");
    }
    outcome.limitations.push_back(
        "zone " + std::to_string(index) + " (" + debug_optional(zone.uuid) + "): retained " +
        std::to_string(artwork->graphics) +
        " cached non-copper artwork regions with holes; no fill regenerated. Authored zone "
        "editing/writeback is not preserved by this visual mapping; absent cache remains absent.");
  }
  return outcome;
}

}  // namespace kicad_import::zones
