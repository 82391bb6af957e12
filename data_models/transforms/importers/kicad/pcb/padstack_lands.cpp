#include <string>
#include <utility>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/padstack_shape.hpp"
#include "data_models/model_ops/pcb/authoring/uuid_allocator.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_order.hpp"
#include "data_models/transforms/importers/kicad/pcb/pads.hpp"
#include "data_models/transforms/importers/kicad/pcb/units.hpp"

namespace kicad_import::padstack_lands {

namespace {

KicadImportError unsupported(std::string text) {
  return KicadImportError::unsupported_mapping(std::move(text));
}

ImportResult<pcb::PcbPadstackLayerKey> checked_key(std::string_view key) {
  auto checked = pcb::PcbPadstackLayerKey::check_pattern(key);
  if (!checked)
    return std::unexpected(
        KicadImportError::invalid_input("padstack selector: " + checked.error()));
  return std::move(*checked);
}

ImportResult<std::optional<std::int64_t>> optional_nm(const std::optional<double>& millimetres) {
  if (!millimetres) return std::optional<std::int64_t>();
  auto value = mm_to_nm(*millimetres);
  if (!value) return std::unexpected(std::move(value).error());
  return std::optional<std::int64_t>(*value);
}

}  // namespace

void sort_land_rows(std::vector<LandRow>& rows) {
  import_order::sort_by_copper_selector(
      rows, [](const LandRow& row) -> std::string_view { return row.layer_key; });
}

ImportResult<pcb::PcbPadstackLayer> land_for_layer_row(
    const kicad::pcb_file::TypedPad& pad, const kicad::pcb_file::TypedFootprint& footprint,
    bool mirrored, const LandRow& row) {
  auto definition = kicad::pcb_file::read_padstack_mode_rows(pad, row.layer);
  if (!definition) {
    return std::unexpected(
        unsupported("padstack " + row.layer + ": " + definition.error().to_string()));
  }
  const kicad::pcb_file::PadLayerShape& def = *definition;
  if (def.size.x == 0.0 && def.size.y == 0.0 && def.shape != "custom") {
    auto key = checked_key(row.layer_key);
    if (!key) return std::unexpected(std::move(key).error());
    return pcb::PcbPadstackLayer(pcb::PcbPadstackNoLand{.layer_key = std::move(*key)});
  }
  if (def.zone_connect && *def.zone_connect != -1 &&
      (!pad.zone_connect || *pad.zone_connect != *def.zone_connect)) {
    return std::unexpected(
        unsupported("padstack " + row.layer + ": explicit layer-local zone connection"));
  }
  kicad::pcb_file::TypedPad effective = pad;
  effective.shape = std::string(def.shape);
  effective.size = def.size;
  effective.rect_delta = def.rect_delta;
  effective.roundrect_rratio = def.roundrect_rratio;
  effective.chamfer_ratio = def.chamfer_ratio;
  effective.chamfer = def.chamfer ? *def.chamfer : std::vector<std::string>();
  effective.custom.options =
      def.options ? std::optional<kicad::pcb_file::TypedPadOptions>(*def.options) : std::nullopt;
  effective.custom.primitives =
      def.primitives ? *def.primitives : std::vector<kicad::pcb_file::TypedPadPrimitive>();
  auto land = pads::pad_land_shape(effective, def.offset.x, def.offset.y, mirrored);
  if (!land) return std::unexpected(std::move(land).error());
  auto key = checked_key(row.layer_key);
  if (!key) return std::unexpected(std::move(key).error());
  auto clearance = optional_nm(def.clearance ? def.clearance : footprint.clearance);
  if (!clearance) return std::unexpected(std::move(clearance).error());
  auto gap = optional_nm(def.thermal_gap);
  if (!gap) return std::unexpected(std::move(gap).error());
  auto spoke = optional_nm(def.thermal_bridge_width);
  if (!spoke) return std::unexpected(std::move(spoke).error());
  return pcb::PcbPadstackLayer(
      pcb::PcbPadstackLand{.area = std::move(land->area),
                           .clearance_nm = *clearance,
                           .layer_key = std::move(*key),
                           .thermal_gap_nm = *gap,
                           .thermal_spoke_angle_deg = def.thermal_spoke_angle,
                           .thermal_spoke_width_nm = *spoke,
                           .xform = land->xform});
}

ImportResult<std::vector<pcb::PcbPadstackLayer>> padstack_lands_for_layers(
    const kicad::pcb_file::TypedPad& pad, const kicad::pcb_file::TypedFootprint& footprint,
    bool mirrored, const pads::BoardCopperLayerTable& table,
    std::span<const std::string> selectors) {
  if (!pad.custom.padstack) pcb::authoring::authoring_invariant_failure("per-layer caller");
  if (selectors.size() != 1 || selectors.front() != "copper.all") {
    return std::unexpected(unsupported("per-layer padstack with restricted copper membership"));
  }
  const std::string top = mirrored ? "copper.bottom" : "copper.top";
  const std::string bottom = mirrored ? "copper.top" : "copper.bottom";
  const std::optional<std::string>& mode = pad.custom.padstack->mode;
  std::vector<LandRow> rows;
  if (mode == "front_inner_back") {
    rows = {{"F.Cu", top}, {"In1.Cu", "copper.inner.all"}, {"B.Cu", bottom}};
  } else if (mode == "custom") {
    rows.push_back({"F.Cu", "copper.all"});
    for (const kicad::pcb_file::TypedPadstackRow& entry : pad.custom.padstack->rows) {
      if (entry.layer == "F.Cu") {
        rows.push_back({entry.layer, top});
      } else if (entry.layer == "B.Cu") {
        rows.push_back({entry.layer, bottom});
      } else if (const std::string* selector = import_hashmap::get_by_str(table, entry.layer)) {
        rows.push_back({entry.layer, *selector});
      } else {
        return std::unexpected(unsupported("padstack layer " + debug_quoted(entry.layer) +
                                           " absent from construction"));
      }
    }
  } else {
    return std::unexpected(unsupported("padstack mode " + debug_optional(mode)));
  }
  sort_land_rows(rows);
  std::vector<pcb::PcbPadstackLayer> layers;
  layers.reserve(rows.size());
  for (const LandRow& row : rows) {
    auto layer = land_for_layer_row(pad, footprint, mirrored, row);
    if (!layer) return std::unexpected(std::move(layer).error());
    layers.push_back(std::move(*layer));
  }
  return layers;
}

}  // namespace kicad_import::padstack_lands
