#include <utility>

#include "data_models/transforms/importers/kicad/pcb/authoring_lookup.hpp"
#include "data_models/transforms/importers/kicad/pcb/pad_import.hpp"
#include "data_models/transforms/importers/kicad/pcb/profile.hpp"
#include "data_models/transforms/importers/kicad/pcb/units.hpp"

namespace kicad_import::pad_import {

namespace {

template <class T>
ImportResult<T> read(std::expected<T, kicad::KicadSourceError> value) {
  if (!value) return std::unexpected(KicadImportError::from_source_error(std::move(value).error()));
  return std::move(*value);
}

// The setup section of the stage 0 document, when it has one.
ImportResult<std::optional<kicad::pcb_file::setup::TypedPcbSetup>> read_board_setup(
    const kicad::TypedPcbDocument& document) {
  if (!kicad::family::has(document.selection, kicad::family::kSetup)) return std::nullopt;
  for (const kicad::ProjectedForm& form : document.top_level_forms) {
    if (!form.head || *form.head != "setup") continue;
    auto setup = read(kicad::pcb_file::setup::read_setup(document.source, form, document.limits));
    if (!setup) return std::unexpected(std::move(setup).error());
    return std::optional(std::move(*setup));
  }
  return std::nullopt;
}

}  // namespace

ImportStatus setup_reference_points(pcb::authoring::PcbBoardBuilder& board,
                                    const kicad::pcb_file::setup::TypedPcbSetup* setup) {
  geom::KernelPoint origin{0, 0};
  if (setup) {
    auto converted = mm_point_to_nm(setup->aux_axis_origin);
    if (!converted) return std::unexpected(std::move(converted).error());
    origin = *converted;
  }
  pcb::authoring::add_reference_point(
      board, {.role = pcb::PcbReferencePointRole::placementOrigin, .point = {origin.x, origin.y}});
  if (setup && setup->has_grid_origin) {
    auto grid = mm_point_to_nm(setup->grid_origin);
    if (!grid) return std::unexpected(std::move(grid).error());
    pcb::authoring::add_reference_point(
        board, {.role = pcb::PcbReferencePointRole::grid, .point = {grid->x, grid->y}});
  }
  return {};
}

ImportResult<BoardConstructionImport> import_board_construction(
    const SourceFacts& facts, pcb::authoring::UuidV7Allocator& allocator,
    std::vector<pcb::PcbImportDiagnostic>& diagnostics, construction::ConstructionScope scope) {
  auto mapped = construction::build_board_construction(facts, allocator, scope);
  if (!mapped) return std::unexpected(std::move(mapped).error());
  pcb::PcbConstruction& built = mapped->construction.construction;

  std::unordered_map<pcb::UuidV7, std::string, pcb::authoring::UuidHash> keys_by_id;
  pcb::construction::index_layer_keys(*built.layer_registry, keys_by_id);
  import_hashmap::TextKeyedMap<std::string> layer_keys_by_name;
  for (const LayerReceipt& receipt : mapped->layer_receipts) {
    layer_keys_by_name.insert_or_assign(receipt.source_name, keys_by_id.at(receipt.layer_ref));
  }
  std::vector<pcb::PcbUnsupportedFeature> unsupported = profile::report_healed_open_contours(built);
  for (pcb::PcbImportDiagnostic& diagnostic : mapped->profile_diagnostics) {
    diagnostics.push_back(std::move(diagnostic));
  }

  auto top = authoring::registered_copper_layer_ref(built.layer_registry, "copper.top");
  if (!top) return std::unexpected(KicadImportError::authoring(std::move(top).error()));
  auto bottom = authoring::registered_copper_layer_ref(built.layer_registry, "copper.bottom");
  if (!bottom) return std::unexpected(KicadImportError::authoring(std::move(bottom).error()));

  pcb::PcbBoard board;
  board.id = allocator.next();
  board.construction = std::move(built);
  board.provenance = pcb::PcbBoardProvenance{.source_backend = "kicad"};
  board.generation = pcb::PcbGeneration{.component_geometry_scope =
                                            pcb::PcbComponentGeometryScope::footprintPrimary};
  if (!unsupported.empty()) board.unsupported_features = std::move(unsupported);
  BoardConstructionImport out{
      .board = pcb::authoring::PcbBoardBuilder(std::move(board), *top, *bottom, allocator),
      .layer_receipts = std::move(mapped->layer_receipts),
      .limitations = std::move(mapped->limitations),
      .layer_ids_by_name = {},
      .layer_keys_by_name = std::move(layer_keys_by_name)};

  auto setup = read_board_setup(facts.document);
  if (!setup) return std::unexpected(std::move(setup).error());
  TARN_TRY_STATUS(setup_reference_points(out.board, *setup ? &**setup : nullptr));
  for (const LayerReceipt& receipt : out.layer_receipts) {
    out.layer_ids_by_name.insert_or_assign(receipt.source_name, receipt.layer_ref);
  }
  return out;
}

}  // namespace kicad_import::pad_import
