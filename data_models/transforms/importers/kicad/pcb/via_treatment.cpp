#include "data_models/transforms/importers/kicad/pcb/via_treatment.hpp"

#include <algorithm>
#include <string>

#include "data_models/model_ops/pcb/authoring/via_treatment.hpp"

namespace kicad_import::vias {

namespace {

std::optional<pcb::PcbSurfaceSide> side_of(bool top, bool bottom) {
  if (top && bottom) return pcb::PcbSurfaceSide::both;
  if (top) return pcb::PcbSurfaceSide::top;
  if (bottom) return pcb::PcbSurfaceSide::bottom;
  return std::nullopt;
}

}  // namespace

std::optional<pcb::PcbImportDiagnostic> non_surface_treatment_diagnostic(
    const kicad::pcb_file::TypedVia& via, std::uint64_t index, SurfaceReach reach) {
  std::vector<std::string> fields;
  const std::pair<const char*, const std::optional<kicad::pcb_file::TypedViaTreatment>*> sided[] = {
      {"tenting", &via.tenting}, {"covering", &via.covering}, {"plugging", &via.plugging}};
  for (const auto& [name, form] : sided) {
    if (!*form) continue;
    if ((*form)->front == true && !reach.top) fields.push_back(std::string(name) + ".top");
    if ((*form)->back == true && !reach.bottom) fields.push_back(std::string(name) + ".bottom");
  }
  if (!(reach.top && reach.bottom) && via.capping == true) fields.emplace_back("capping");
  if (fields.empty()) return std::nullopt;
  std::sort(fields.begin(), fields.end());
  std::string joined;
  for (const std::string& field : fields) {
    if (!joined.empty()) joined += ", ";
    joined += field;
  }
  pcb::PcbImportDiagnostic d;
  d.code = "KICAD_VIA_NON_SURFACE_TREATMENT_OMITTED";
  d.severity = pcb::PcbImportSeverity::Warning;
  d.disposition = pcb::PcbImportDisposition::Recovered;
  d.outcome = pcb::PcbImportOutcome::Omitted;
  d.source_kind = "kicad.pcb.via";
  d.message = "KiCad via treatment fields " + joined +
              " do not apply because the via span does not reach those board surfaces; they "
              "were omitted from canonical treatment.";
  if (via.uuid && !via.uuid->empty()) {
    d.source_uuid = *via.uuid;
  } else {
    d.authored_locator = "vias[" + std::to_string(index) + "]";
  }
  d.owner = "board";
  return d;
}

std::vector<pcb::PcbPadstackOuterLayer> via_outer_layers(SurfaceReach reach,
                                                         const ViaTreatmentFlags& flags) {
  std::vector<pcb::PcbPadstackOuterLayer> layers;
  const auto add = [&](pcb::PcbSurfaceSide side, bool tenting, bool covering, bool plugging) {
    pcb::PcbPadstackOuterLayer layer;
    layer.side = side;
    layer.mask_mode = tenting ? pcb::PcbSurfaceMode::tented : pcb::PcbSurfaceMode::manual;
    layer.mask_margin_nm = flags.mask_margin_nm;
    layer.paste_mode = pcb::PcbSurfaceMode::tented;
    if (covering) layer.has_covering = true;
    if (plugging) layer.has_plugging = true;
    layers.push_back(std::move(layer));
  };
  if (reach.top) {
    add(pcb::PcbSurfaceSide::top, flags.tenting_top, flags.covering_top, flags.plugging_top);
  }
  if (reach.bottom) {
    add(pcb::PcbSurfaceSide::bottom, flags.tenting_bottom, flags.covering_bottom,
        flags.plugging_bottom);
  }
  return layers;
}

ViaSurfaceTreatment via_surface_treatment(const ViaTreatmentFlags& flags, SurfaceReach reach) {
  std::vector<pcb::PcbViaTreatmentFeature> features;
  if (reach.top && reach.bottom && flags.capping) {
    features.push_back(pcb::PcbViaCapping{.is_plated_over = true,
                                          .material = pcb::PcbViaTreatmentMaterial::copper,
                                          .side = pcb::PcbSurfaceSide::both});
  }
  if (auto side = side_of(flags.covering_top, flags.covering_bottom)) {
    features.push_back(pcb::PcbViaCovering{.side = *side});
  }
  if (flags.filling) features.push_back(pcb::PcbViaFilling{});
  if (auto side = side_of(flags.plugging_top, flags.plugging_bottom)) {
    features.push_back(pcb::PcbViaPlugging{.side = *side});
  }
  if (auto side = side_of(flags.tenting_top, flags.tenting_bottom)) {
    features.push_back(pcb::PcbViaTenting{.side = *side});
  }
  ViaSurfaceTreatment result;
  result.outer_layers = via_outer_layers(reach, flags);
  if (features.empty()) return result;
  pcb::PcbViaTreatment treatment;
  treatment.ipc4761_type = pcb::authoring::classify_ipc4761_via_treatment(features);
  treatment.source = pcb::PcbViaTreatmentSource::eda;
  treatment.features = std::move(features);
  result.treatment = std::move(treatment);
  return result;
}

}  // namespace kicad_import::vias
