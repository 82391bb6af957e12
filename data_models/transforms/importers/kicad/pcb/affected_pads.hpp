#pragma once

#include <map>
#include <span>
#include <string>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/pad.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/via.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/board_plotter_ir.hpp"
#include "data_models/model_ops/pcb/authoring/land_presence.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_json.hpp"
#include "data_models/transforms/importers/kicad/pcb/receipts.hpp"

// The pads and vias whose copper lands depend on a source decision (unused-layer removal, kept end
// layers, zone layer connections, non-plated holes): the import takes the exact copper layers on
// which the board plotter flashes each of them, checked against the typed source records.
namespace kicad_import::pad_import {

// Affected item UUID, as the source spells it, to its flash copper layer names in the fact's order.
using AffectedLayerMap = std::map<std::string, std::vector<std::string>>;

// Every name an exact copper layer ("Source flash facts require exact copper layers") and none
// twice ("Source flash facts repeat a copper layer").
ImportStatus check_flash_layers(std::span<const std::string> layers);

// `pads` in footprint order, then pad order within a footprint.
ImportResult<AffectedLayerMap> map_affected_source_pads(
    std::span<const kicad::PadLayerSet> facts,
    std::span<const kicad::pcb_file::TypedPad* const> pads);

ImportResult<AffectedLayerMap> map_affected_source_vias(
    std::span<const kicad::ViaLayerSet> facts, std::span<const kicad::pcb_file::TypedVia> vias);

// Appends one pad request per receipt of an affected pad, its flash layers resolved through the
// construction's layer map ("resolved pad layer absent from construction").
ImportStatus request_affected_pad_land_presence(
    std::vector<pcb::authoring::LandPresenceRequest>& requests,
    std::span<const PadReceipt> receipts, const AffectedLayerMap& pads,
    const import_hashmap::TextKeyedMap<pcb::UuidV7>& layer_map);

}  // namespace kicad_import::pad_import
