#include <optional>

#include "data_models/transforms/importers/kicad/pcb/construction.hpp"
#include "data_models/transforms/importers/kicad/pcb/units.hpp"

// The physical side of the construction: materials and the physical layers of the primary
// stackup, from the KiCad stackup or inferred from the copper layers and the board thickness.
namespace kicad_import::construction {

namespace {

using pcb::PcbMaterialKind;

constexpr std::int64_t kInferredCopperNm = 35'000;

KicadImportError authoring(pcb::authoring::BoardAuthoringError error) {
  return KicadImportError::authoring(std::move(error));
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& ch : out) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return out;
}

struct Classified {
  PcbMaterialKind kind;
  std::string role;
};

std::optional<Classified> classify(const std::string& type) {
  if (type == "core" || type == "prepreg" || type == "dielectric") {
    return Classified{PcbMaterialKind::dielectric, type};
  }
  const auto of = [](PcbMaterialKind kind) {
    return Classified{kind, std::string(material_kind_text(kind))};
  };
  if (type == "copper" || type == "signal" || type == "plane") return of(PcbMaterialKind::copper);
  if (type == "soldermask" || type == "solder mask" || type == "top solder mask" ||
      type == "bottom solder mask") {
    return of(PcbMaterialKind::soldermask);
  }
  if (type == "solderpaste" || type == "solder paste" || type == "top solder paste" ||
      type == "bottom solder paste") {
    return of(PcbMaterialKind::solderpaste);
  }
  if (type == "silkscreen" || type == "top silk screen" || type == "bottom silk screen") {
    return of(PcbMaterialKind::silkscreen);
  }
  return std::nullopt;
}

ImportStatus register_pair(pcb::authoring::PcbConstructionBuilder& builder,
                           pcb::PcbMaterial material,
                           pcb::construction::PhysicalOccurrenceRequest physical) {
  if (auto registered = pcb::construction::register_material(builder, std::move(material));
      !registered) {
    return std::unexpected(authoring(std::move(registered).error()));
  }
  auto occurrence = pcb::construction::add_physical_occurrence(builder, std::move(physical));
  if (!occurrence) return std::unexpected(authoring(std::move(occurrence).error()));
  return {};
}

}  // namespace

std::string_view material_kind_text(PcbMaterialKind kind) { return pcb::json::enum_text(kind); }

ImportStatus map_explicit_stackup(const kicad::pcb_file::setup::TypedStackup& stackup,
                                  const LayerRegistry& layers,
                                  pcb::authoring::PcbConstructionBuilder& builder) {
  for (std::size_t i = 0; i < stackup.layers.size(); ++i) {
    const kicad::pcb_file::setup::TypedStackupLayer& layer = stackup.layers[i];
    const std::string type = ascii_lower(layer.type);
    const std::optional<Classified> classified = classify(type);
    if (!classified) {
      return std::unexpected(KicadImportError::unsupported_mapping("physical layer type " + type));
    }
    const pcb::UuidV7* logical =
        import_hashmap::get_by_string(layers.ids_by_source_name, layer.name);
    if (!logical && classified->kind != PcbMaterialKind::dielectric) {
      return std::unexpected(KicadImportError::invalid_input("physical layer " + layer.name +
                                                             " has no logical layer"));
    }
    const kicad::pcb_file::setup::TypedStackupLayerProperties& p = layer.properties;
    const std::string key = "material.layer." + std::to_string(i);
    pcb::PcbMaterial material{.epsilon_r = p.epsilon_r,
                              .kind = classified->kind,
                              .loss_tangent = p.loss_tangent,
                              .material_key = key};
    if (!p.material.empty()) material.name = p.material;
    if (!p.color.empty()) material.appearance = pcb::PcbMaterialAppearance{.color = p.color};
    if (auto registered = pcb::construction::register_material(builder, std::move(material));
        !registered) {
      return std::unexpected(authoring(std::move(registered).error()));
    }
    std::optional<std::int64_t> thickness;
    if (p.thickness) {
      auto converted = mm_to_nm(*p.thickness);
      if (!converted) return std::unexpected(std::move(converted).error());
      thickness = *converted;
    }
    auto occurrence = pcb::construction::add_physical_occurrence(
        builder, {.thickness_nm = thickness,
                  .name = layer.name,
                  .role = classified->role,
                  .material_key = key,
                  .layer_ref = logical ? std::optional(*logical) : std::nullopt});
    if (!occurrence) return std::unexpected(authoring(std::move(occurrence).error()));
  }
  pcb::construction::set_primary_copper_finish(
      builder, stackup.copper_finish.empty() ? std::nullopt
                                             : std::optional<std::string>(stackup.copper_finish));
  pcb::construction::set_primary_edge_connector(
      builder, stackup.edge_connector == "none"
                   ? std::nullopt
                   : std::optional<std::string>(stackup.edge_connector));
  return {};
}

ImportStatus infer_physical_construction(
    pcb::authoring::PcbConstructionBuilder& builder,
    const std::vector<std::pair<std::string, pcb::UuidV7>>& copper_layers,
    std::int64_t thickness_nm) {
  const auto n = static_cast<std::int64_t>(copper_layers.size());
  if (n < 2 || n % 2 != 0) {
    return std::unexpected(KicadImportError::unsupported_mapping(
        "inferred construction requires an even copper-layer count of at least two"));
  }
  std::int64_t copper_total = 0;
  std::int64_t remainder_nm = 0;
  if (__builtin_mul_overflow(n, kInferredCopperNm, &copper_total) ||
      __builtin_sub_overflow(thickness_nm, copper_total, &remainder_nm) || remainder_nm < n - 1) {
    return std::unexpected(KicadImportError::invalid_input(
        "board thickness is too small for inferred physical construction"));
  }
  const std::int64_t gaps = n - 1;
  const std::int64_t q = remainder_nm / gaps;
  const std::int64_t r = remainder_nm % gaps;
  for (std::int64_t d = 0; d < n; ++d) {
    const auto& [name, id] = copper_layers[static_cast<std::size_t>(d)];
    const std::string copper_key = "material.inferred.copper." + std::to_string(d);
    TARN_TRY_STATUS(register_pair(builder,
                                  {.kind = PcbMaterialKind::copper, .material_key = copper_key},
                                  {.thickness_nm = kInferredCopperNm,
                                   .name = name,
                                   .role = "copper",
                                   .material_key = copper_key,
                                   .layer_ref = id}));
    if (d == n - 1) break;
    const std::string dielectric_key = "material.inferred.dielectric." + std::to_string(d);
    TARN_TRY_STATUS(register_pair(
        builder, {.kind = PcbMaterialKind::dielectric, .material_key = dielectric_key},
        {.thickness_nm = d < r ? q + 1 : q,
         .name = "dielectric " + std::to_string(d + 1),
         .role = "core",
         .material_key = dielectric_key,
         .layer_ref = std::nullopt}));
  }
  return {};
}

}  // namespace kicad_import::construction
