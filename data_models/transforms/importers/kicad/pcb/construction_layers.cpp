#include <array>
#include <optional>
#include <variant>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/footprint_text.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/graphic.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/header.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/pad.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/primary/primary.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/track.hpp"
#include "data_models/transforms/importers/kicad/pcb/construction.hpp"
#include "data_models/transforms/importers/kicad/pcb/layer_roles.hpp"
#include "data_models/transforms/importers/kicad/pcb/source_facts.hpp"

// The logical layer registry: the layer table, the undeclared documentation layers that items
// use, and the pairs of front and back layers.
namespace kicad_import::construction {

namespace {

namespace primary = kicad::pcb_file::primary;
using pcb::PcbLayerFamily;
using pcb::PcbLayerPairRole;

// One entry of the used-layer scan: a layer name, or the reader error met while reading the item.
using LayerUse = std::variant<std::string, kicad::KicadSourceError>;

template <class T>
ImportResult<T> read(std::expected<T, kicad::KicadSourceError> value) {
  if (!value) return std::unexpected(KicadImportError::from_source_error(std::move(value).error()));
  return std::move(*value);
}

KicadImportError authoring(pcb::authoring::BoardAuthoringError error) {
  return KicadImportError::authoring(std::move(error));
}

ImportStatus register_table(const kicad::TypedPcbDocument& document,
                            pcb::authoring::PcbConstructionBuilder& builder, LayerRegistry& out) {
  for (const kicad::ProjectedForm& row : document.layer_rows) {
    auto entry = read(kicad::pcb_file::read_pcb_layers_table(document.source, row));
    if (!entry) return std::unexpected(std::move(entry).error());
    auto declaration = kicad_layer_canonical_role(entry->name);
    if (!declaration) return std::unexpected(std::move(declaration).error());
    declaration->name =
        entry->user_name && !entry->user_name->empty() ? *entry->user_name : entry->name;
    if (declaration->family == PcbLayerFamily::copper) {
      if (entry->kind == "signal") declaration->roles = {"signal"};
      if (entry->kind == "power") declaration->roles = {"plane"};
    }
    auto id = pcb::construction::register_logical_layer(builder, std::move(*declaration));
    if (!id) return std::unexpected(authoring(std::move(id).error()));
    if (entry->name.size() >= 3 && std::string_view(entry->name).ends_with(".Cu")) {
      out.copper_layers.emplace_back(entry->name, *id);
    }
    out.ids_by_source_name.insert_or_assign(entry->name, *id);
    out.receipts.push_back({entry->name, *id});
  }
  return {};
}

// The layers items are drawn on, in scan order: board graphics, then the footprint items as the
// source stage decoded them. Board graphic reader errors become entries.
ImportResult<std::vector<LayerUse>> scan_used_layers(const pad_import::SourceFacts& facts) {
  const kicad::TypedPcbDocument& document = facts.document;
  std::vector<LayerUse> uses;
  for (const kicad::ProjectedForm& form : document.graphics) {
    auto graphic = kicad::pcb_file::read_pcb_graphic_form(document.source, form, document.limits);
    if (!graphic) {
      uses.emplace_back(std::move(graphic).error());
    } else if (graphic->layer) {
      uses.emplace_back(*graphic->layer);
    }
  }
  for (const auto& graphics : facts.graphics_by_footprint) {
    for (const kicad::pcb_file::KicadPcbGraphic& graphic : graphics) {
      if (graphic.layer) uses.emplace_back(*graphic.layer);
    }
  }

  for (const auto& pads : facts.pads_by_footprint) {
    for (const kicad::pcb_file::TypedPad& pad : pads) {
      if (pad.drill) continue;
      for (const std::string& name : pad.layers) {
        auto role = kicad_layer_canonical_role(name);
        if (role && role->family == PcbLayerFamily::documentation) uses.emplace_back(name);
      }
    }
  }

  for (const auto& texts : facts.texts_by_footprint) {
    for (const kicad::pcb_file::TypedFootprintText& text : texts) {
      if (text.name != "value" && text.name != "reference") uses.emplace_back(text.layer);
    }
  }

  const std::int64_t version = facts.general.version;
  for (const auto& properties : facts.properties_by_footprint) {
    for (const kicad::pcb_file::TypedFootprintProperty& property : properties) {
      if (!property.placement_complete) continue;
      auto role = read(primary::classify_primary_field_name(property.name, version));
      if (!role) return std::unexpected(std::move(role).error());
      if (!*role) uses.emplace_back(property.layer);
    }
  }

  // The effective Reference, Value and Description fields of each footprint, in that order.
  for (const auto& fields : facts.primary_texts_by_footprint) {
    for (const kicad::pcb_file::TypedFootprintText& field : fields) {
      if (field.placement_complete) uses.emplace_back(field.layer);
    }
  }
  return uses;
}

ImportStatus register_used_layers(const pad_import::SourceFacts& facts,
                                  pcb::authoring::PcbConstructionBuilder& builder,
                                  LayerRegistry& out) {
  auto uses = scan_used_layers(facts);
  if (!uses) return std::unexpected(std::move(uses).error());
  for (LayerUse& use : *uses) {
    if (auto* error = std::get_if<kicad::KicadSourceError>(&use)) {
      return std::unexpected(KicadImportError::from_source_error(std::move(*error)));
    }
    std::string& name = std::get<std::string>(use);
    if (out.ids_by_source_name.contains(name)) continue;
    auto declaration = kicad_layer_canonical_role(name);
    if (!declaration) return std::unexpected(std::move(declaration).error());
    if (declaration->family != PcbLayerFamily::documentation) {
      return std::unexpected(
          KicadImportError::unsupported_mapping("undeclared graphic layer " + name));
    }
    declaration->is_enabled = false;
    declaration->name = name;
    auto id = pcb::construction::register_logical_layer(builder, std::move(*declaration));
    if (!id) return std::unexpected(authoring(std::move(id).error()));
    out.ids_by_source_name.insert_or_assign(name, *id);
    out.receipts.push_back({std::move(name), *id});
  }
  return {};
}

ImportStatus pair_standard_layers(pcb::authoring::PcbConstructionBuilder& builder,
                                  const LayerRegistry& layers) {
  struct Row {
    std::string_view front;
    std::string_view back;
    std::optional<PcbLayerPairRole> role;
  };
  static const std::array<Row, 8> kPairs = {{
      {"F.Cu", "B.Cu", PcbLayerPairRole::copper},
      {"F.Mask", "B.Mask", PcbLayerPairRole::soldermask},
      {"F.Paste", "B.Paste", PcbLayerPairRole::solderpaste},
      {"F.SilkS", "B.SilkS", PcbLayerPairRole::silkscreen},
      {"F.Fab", "B.Fab", PcbLayerPairRole::fabrication},
      {"F.Adhes", "B.Adhes", std::nullopt},
      {"F.Adhesive", "B.Adhesive", std::nullopt},
      {"F.CrtYd", "B.CrtYd", std::nullopt},
  }};
  for (const Row& row : kPairs) {
    const pcb::UuidV7* front = import_hashmap::get_by_str(layers.ids_by_source_name, row.front);
    const pcb::UuidV7* back = import_hashmap::get_by_str(layers.ids_by_source_name, row.back);
    if (!front || !back) continue;
    auto paired = pcb::construction::pair_layers(builder, *front, *back, row.role);
    if (!paired) return std::unexpected(authoring(std::move(paired).error()));
  }
  return {};
}

}  // namespace

ImportResult<LayerRegistry> register_layers(const pad_import::SourceFacts& facts,
                                            pcb::authoring::PcbConstructionBuilder& builder) {
  const kicad::TypedPcbDocument& document = facts.document;
  LayerRegistry out;
  if (kicad::family::has(document.selection, kicad::family::kLayers)) {
    TARN_TRY_STATUS(register_table(document, builder, out));
  }
  TARN_TRY_STATUS(register_used_layers(facts, builder, out));
  TARN_TRY_STATUS(pair_standard_layers(builder, out));
  return out;
}

}  // namespace kicad_import::construction
