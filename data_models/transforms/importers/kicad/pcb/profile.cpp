#include "data_models/transforms/importers/kicad/pcb/profile.hpp"

#include <utility>

#include "data_models/model_ops/geom/ring_assembly/ring_assembly.hpp"
#include "data_models/model_ops/geom/semantic/ring_area.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_order.hpp"

namespace kicad_import::profile {

namespace {

namespace family = kicad::family;
using kicad::pcb_file::FootprintSheetAttrs;

// Footprint placements by footprint index; read only when the placements were acquired.
ImportResult<std::vector<std::optional<FootprintSheetAttrs>>> footprint_placements(
    const kicad::TypedPcbDocument& document) {
  std::vector<std::optional<FootprintSheetAttrs>> placements(document.footprints.size());
  if (!family::has(document.selection, family::kFootprintTransforms)) return placements;
  for (std::size_t i = 0; i < document.footprints.size(); ++i) {
    auto attrs = kicad::pcb_file::read_footprint_sheet_attrs(
        document.source, document.footprints[i].form, i, document.limits);
    if (!attrs)
      return std::unexpected(KicadImportError::from_source_error(std::move(attrs).error()));
    placements[i] = std::move(*attrs);
  }
  return placements;
}

bool graphics_acquired(const kicad::TypedPcbDocument& document) {
  return family::has(document.selection, family::kGraphics) ||
         family::has(document.selection, family::kFootprintGraphics) ||
         family::has(document.selection, family::kNonCurveGraphics);
}

bool writeback_ring(const geom::GeomRing2D& ring) {
  if (ring.points.size() < 2 || ring.segs.size() != ring.points.size()) return false;
  for (const geom::GeomPathSegment2D& seg : ring.segs) {
    const bool accepted = std::holds_alternative<geom::GeomPathSegmentLine>(seg) ||
                          std::holds_alternative<geom::GeomPathSegmentCircularArc>(seg) ||
                          std::holds_alternative<geom::GeomPathSegmentCircularArcByRadius>(seg);
    if (!accepted) return false;
  }
  return true;
}

// The state of one extraction while items are read.
class Extraction {
 public:
  explicit Extraction(std::vector<std::optional<FootprintSheetAttrs>> placements)
      : placements_(std::move(placements)) {}

  // Handles one Edge.Cuts item completely before the next is read.
  ImportStatus take(EdgeCutsSourceGraphic item) {
    if (!is_plain_edge_cuts_item(item.graphic)) result_.sources_plain = false;
    if (item.graphic.locked) result_.diagnostics.push_back(edge_cuts_lock_diagnostic(item));
    const FootprintSheetAttrs* placement = nullptr;
    if (item.footprint_index) {
      const std::uint64_t index = *item.footprint_index;
      if (index >= placements_.size() || !placements_[index]) {
        return std::unexpected(
            KicadImportError::invalid_input("Edge.Cuts footprint placement is missing"));
      }
      placement = &*placements_[index];
    }
    result_.source_edge_cuts.push_back(edge_cuts_evidence(item, placement));
    kicad::pcb_file::KicadPcbGraphic graphic = std::move(item.graphic);
    if (placement) {
      auto placed = footprint_edge_cuts_transform(std::move(graphic), *placement);
      if (!placed) return std::unexpected(std::move(placed).error());
      graphic = std::move(*placed);
    }
    auto path = read_edge_cuts_primitives(std::move(graphic));
    if (!path) return std::unexpected(std::move(path).error());
    paths_.push_back(std::move(*path));
    return {};
  }

  ImportResult<BoardProfileExtraction> finish() {
    auto chained = chain_edge_cuts_paths(std::move(paths_));
    if (!chained) return std::unexpected(std::move(chained).error());
    result_.open_component_count = chained->open_component_count;
    auto rings = geom::ring_assembly::assemble_rings_from_paths(std::move(chained->paths));
    if (!rings) return std::unexpected(edge_cuts_geometry_error(rings.error()));

    std::vector<ProfileRingItem> items;
    items.reserve(rings->size());
    for (geom::GeomRing2D& ring : *rings) {
      auto item = measure_profile_ring(std::move(ring), chained->closing_segments);
      if (!item) return std::unexpected(KicadImportError::invalid_input(std::move(item).error()));
      items.push_back(std::move(*item));
    }
    if (items.empty()) {
      return std::unexpected(KicadImportError::invalid_input(
          "no closed Edge.Cuts profile was exposed by the source reader"));
    }
    import_order::sort_by_key_descending(
        items, [](const ProfileRingItem& item) { return item.magnitude; });
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (items[i].healed) result_.healed_ring_indices.push_back(i);
    }

    geom::GeomRing2D outer = std::move(items[0].ring);
    if (auto oriented = orient_profile_ring(outer, true); !oriented) {
      return std::unexpected(KicadImportError::invalid_input(oriented.error()));
    }
    std::vector<geom::GeomRing2D> holes;
    holes.reserve(items.size() - 1);
    for (std::size_t i = 1; i < items.size(); ++i) {
      geom::GeomRing2D hole = std::move(items[i].ring);
      if (auto oriented = orient_profile_ring(hole, false); !oriented) {
        return std::unexpected(KicadImportError::invalid_input(oriented.error()));
      }
      holes.push_back(std::move(hole));
    }
    TARN_TRY_STATUS(check_profile_topology(outer, holes));

    result_.region.outer = std::move(outer);
    if (!holes.empty()) result_.region.holes = std::move(holes);
    if (auto valid = geom::semantic::validate_region(result_.region); !valid) {
      return std::unexpected(edge_cuts_geometry_error(valid.error()));
    }
    auto fingerprint = profile_fingerprint(result_.region);
    if (!fingerprint) return std::unexpected(std::move(fingerprint).error());
    result_.canonical_region_sha256 = std::move(*fingerprint);
    return std::move(result_);
  }

 private:
  std::vector<std::optional<FootprintSheetAttrs>> placements_;
  std::vector<geom::GeomPath2D> paths_;
  BoardProfileExtraction result_;
};

}  // namespace

ImportResult<BoardProfileExtraction> build_board_profile(const kicad::TypedPcbDocument& document) {
  auto placements = footprint_placements(document);
  if (!placements) return std::unexpected(std::move(placements).error());
  Extraction extraction(std::move(*placements));
  if (graphics_acquired(document)) {
    const auto read = [&](const kicad::ProjectedForm& form, std::uint8_t owner_tag,
                          std::uint64_t index,
                          std::optional<std::uint64_t> footprint) -> ImportStatus {
      auto item = kicad::pcb_file::read_pcb_graphic_from_span(document.source, form, owner_tag,
                                                              index, document.limits);
      if (!item)
        return std::unexpected(KicadImportError::from_source_error(std::move(item).error()));
      if (!*item) return {};
      return extraction.take({footprint, std::move((*item)->graphic)});
    };
    for (std::size_t i = 0; i < document.graphics.size(); ++i) {
      TARN_TRY_STATUS(read(document.graphics[i], 0, i, std::nullopt));
    }
    for (const kicad::PcbFootprintChildEntry& entry : document.footprint_graphics) {
      TARN_TRY_STATUS(read(entry.form, 1, entry.footprint_index, entry.footprint_index));
    }
  }
  return extraction.finish();
}

bool is_plain_board_polygon(const BoardProfileExtraction& extraction) {
  if (!extraction.sources_plain || extraction.source_edge_cuts.empty()) return false;
  for (const base::JsonValue& evidence : extraction.source_edge_cuts) {
    const base::JsonValue* owner = evidence.find("owner");
    const base::JsonValue* kind = owner ? owner->find("kind") : nullptr;
    if (!kind || !kind->is_string() || kind->as_string() != "board") return false;
  }
  if (extraction.open_component_count != 0) return false;
  if (!writeback_ring(extraction.region.outer)) return false;
  if (extraction.region.holes) {
    for (const geom::GeomRing2D& hole : *extraction.region.holes) {
      if (!writeback_ring(hole)) return false;
    }
  }
  return true;
}

}  // namespace kicad_import::profile
