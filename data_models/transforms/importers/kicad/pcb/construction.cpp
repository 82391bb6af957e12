#include "data_models/transforms/importers/kicad/pcb/construction.hpp"

#include <utility>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/header.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/read_pcb.hpp"
#include "data_models/transforms/importers/kicad/pcb/profile.hpp"
#include "data_models/transforms/importers/kicad/pcb/source_facts.hpp"
#include "data_models/transforms/importers/kicad/pcb/units.hpp"

namespace kicad_import::construction {

namespace {

template <class T>
ImportResult<T> read(std::expected<T, kicad::KicadSourceError> value) {
  if (!value) return std::unexpected(KicadImportError::from_source_error(std::move(value).error()));
  return std::move(*value);
}

pcb::PcbConstruction started_construction(pcb::authoring::UuidV7Allocator& allocator,
                                          geom::GeomPlanarRegion region) {
  const pcb::UuidV7 profile_id = allocator.next();
  const pcb::UuidV7 stackup_id = allocator.next();
  pcb::PcbConstruction construction;
  construction.technology = pcb::PcbBoardTechnology::unspecified;
  construction.profile =
      pcb::PcbNullableProfile(pcb::PcbProfile{.id = profile_id, .region = std::move(region)});
  construction.layer_registry.emplace();
  construction.layer_pairs.emplace();
  construction.materials_registry.emplace();
  construction.stackup_registry.emplace();
  construction.stackup_registry->push_back(
      pcb::PcbStackup{.id = stackup_id,
                      .layers = std::vector<pcb::PcbStackupLayer>{},
                      .stackup_key = "stackup.main",
                      .stackup_role = "primary"});
  construction.primary_stackup_key = "stackup.main";
  return construction;
}

base::JsonValue json_list(std::vector<base::JsonValue> values) {
  return base::JsonValue::array(std::move(values));
}

std::vector<std::string> construction_limitations(ConstructionScope scope, bool inferred,
                                                  std::uint64_t healed, std::uint64_t open,
                                                  bool writeback) {
  std::vector<std::string> out;
  if (scope == ConstructionScope::ConstructionOnly) {
    out.emplace_back(
        "Construction-only extraction; no component, copper, text or resource import.");
  }
  out.emplace_back(
      "Stackup thickness declaration presence is retained; source sublayers are not mapped into "
      "canonical construction.");
  out.emplace_back(
      "Technology is unknown; source thickness locks, dielectric constraints and edge plating are "
      "not yet mapped. Edge connector policy is retained.");
  if (inferred) out.emplace_back(kStackupInferredLimitation);
  if (healed != 0) {
    out.push_back(
        "KICAD_EDGE_CUTS_HEALED_OPEN_CONTOURS (error/approximate): " + std::to_string(healed) +
        " open Edge.Cuts contour(s) were closed with one generated line each; " +
        (writeback ? "canonical closure geometry and healed ring indices are retained; "
                     "writeback emits the current closed profile"
                   : "healed ring indices and original source primitives are retained "
                     "for review/writeback policy") +
        ".");
  }
  if (open != 0) {
    out.push_back("KICAD_EDGE_CUTS_OPEN_CONTOURS (error/approximate): " + std::to_string(open) +
                  " ambiguous or underspecified open Edge.Cuts component(s) were retained as "
                  "source evidence but omitted from board profile topology.");
  }
  return out;
}

}  // namespace

ImportResult<BoardConstructionOutput> build_board_construction(
    std::string_view board_text, pcb::authoring::UuidV7Allocator& allocator,
    ConstructionScope scope) {
  // The source stage's diagnostics belong to a whole import, which keeps its own.
  std::vector<pcb::PcbImportDiagnostic> source_diagnostics;
  auto facts = pad_import::acquire_source_facts(board_text, source_diagnostics);
  if (!facts) return std::unexpected(std::move(facts).error());
  return build_board_construction(*facts, allocator, scope);
}

ImportResult<BoardConstructionOutput> build_board_construction(
    const pad_import::SourceFacts& facts, pcb::authoring::UuidV7Allocator& allocator,
    ConstructionScope scope) {
  const kicad::TypedPcbDocument* document = &facts.document;
  const kicad::ProjectedForm* setup_form = nullptr;
  for (const kicad::ProjectedForm& form : document->top_level_forms) {
    if (form.head && *form.head == "setup") {
      setup_form = &form;
      break;
    }
  }
  if (!setup_form) {
    return std::unexpected(KicadImportError::unsupported_mapping("explicit board setup required"));
  }
  auto setup =
      read(kicad::pcb_file::setup::read_setup(document->source, *setup_form, document->limits));
  if (!setup) return std::unexpected(std::move(setup).error());
  auto general = read(kicad::pcb_file::read_pcb_general_settings(*document));
  if (!general) return std::unexpected(std::move(general).error());

  auto extraction = profile::build_board_profile(*document);
  if (!extraction) return std::unexpected(std::move(extraction).error());
  const bool writeback = profile::is_writeback_canonical(*extraction);

  pcb::authoring::PcbConstructionBuilder builder(
      started_construction(allocator, extraction->region), allocator);
  auto layers = register_layers(facts, builder);
  if (!layers) return std::unexpected(std::move(layers).error());

  const bool inferred = !setup->stackup;
  if (!inferred) {
    TARN_TRY_STATUS(map_explicit_stackup(*setup->stackup, *layers, builder));
  } else {
    auto thickness = mm_to_nm(general->thickness);
    if (!thickness) return std::unexpected(std::move(thickness).error());
    TARN_TRY_STATUS(infer_physical_construction(builder, layers->copper_layers, *thickness));
  }

  pcb::PcbProfile& profile = builder.profile();
  const std::uint64_t healed = extraction->healed_ring_indices.size();
  if (healed != 0) {
    base::JsonArray indices;
    for (const std::uint64_t index : extraction->healed_ring_indices) {
      indices.push_back(base::JsonValue::unsigned_integer(index));
    }
    profile.metadata = pcb::JsonMap{{"healed_ring_indices", json_list(std::move(indices))}};
  }
  std::vector<base::JsonValue> evidence_diagnostics =
      profile::edge_cuts_contour_diagnostics(healed, extraction->open_component_count);
  if (!writeback) {
    profile.native_ctx = pcb::JsonMap{
        {"source_cad", base::JsonValue::string("kicad")},
        {"kind", base::JsonValue::string("board_profile_source_evidence")},
        {"source_edge_cuts", json_list(std::move(extraction->source_edge_cuts))},
        {"canonical_region_sha256", base::JsonValue::string(extraction->canonical_region_sha256)},
        {"diagnostics", json_list(std::move(evidence_diagnostics))},
    };
  }

  BoardConstructionOutput output{
      .construction = std::move(builder),
      .layer_receipts = std::move(layers->receipts),
      .limitations = construction_limitations(scope, inferred, healed,
                                              extraction->open_component_count, writeback),
      .profile_diagnostics = {}};
  if (writeback) output.profile_diagnostics = std::move(extraction->diagnostics);
  return output;
}

}  // namespace kicad_import::construction
