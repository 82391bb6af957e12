#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/footprint.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/pad.hpp"
#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/model_ops/pcb/authoring/validators.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_json.hpp"
#include "data_models/transforms/importers/kicad/pcb/pad_geometry.hpp"

// One KiCad pad of one footprint occurrence as a padstack draft (lands per canonical selector, one
// outer layer per board surface, cut and plating), its placement and designator, and the source
// facts the canonical pad has no member for. Unsupported-mapping errors mean that the canonical
// model cannot carry the pad (the stage omits it with a diagnostic); every other error ends the
// import.
namespace kicad_import::pads {

// KiCad copper layer name of the board, as written, to its canonical copper selector.
using BoardCopperLayerTable = import_hashmap::TextKeyedMap<std::string>;

// The padstack before authoring gives it identities and keys.
using PadstackDraft = pcb::authoring::PadstackRequest;

// The pad settings every plain land carries (zone connection stays in the source context).
struct PadLandSettings {
  std::optional<std::int64_t> clearance_nm{};
  std::optional<std::int64_t> thermal_gap_nm{};
  std::optional<double> thermal_spoke_angle_deg{};
  std::optional<std::int64_t> thermal_spoke_width_nm{};
};

// The paste values of the board's setup form.
struct BoardPasteSetup {
  double pad_to_paste_clearance = 0;
  double pad_to_paste_clearance_ratio = 0;
};

// What every pad of the board is imported with.
struct PadImportContext {
  std::optional<BoardPasteSetup> setup{};
  const BoardCopperLayerTable* copper_layers = nullptr;
};

struct PadImportResult {
  PadGeometry geometry{};
  PadstackDraft padstack{};
  std::string designator{};
  std::int64_t x_nm = 0;
  std::int64_t y_nm = 0;
  double rot_deg = 0;
  pcb::JsonMap native_ctx{};
  // The padstack's canonical JSON without identities, keys and evidence members; written on
  // demand (`fill_content_text`), since it only orders pads equal in designator and placement.
  std::optional<std::string> content_text{};
};

// Imports the pad; its padstack draft has passed the admission checks.
ImportResult<PadImportResult> import_pad(const kicad::pcb_file::TypedPad& pad,
                                         const kicad::pcb_file::TypedFootprint& footprint,
                                         const PadImportContext& context, bool mirrored);

// Writes the pad's content text unless it has one.
ImportStatus fill_content_text(PadImportResult& pad);

// The canonical copper selectors of the pad's layer names, in order of first appearance.
ImportResult<std::vector<std::string>> pad_copper_selectors(std::span<const std::string> layers,
                                                            bool mirrored,
                                                            const BoardCopperLayerTable& table);

// The top, then the bottom outer layer of the pad's padstack.
ImportResult<std::vector<pcb::PcbPadstackOuterLayer>> pad_outer_layers(
    const kicad::pcb_file::TypedPad& pad, const kicad::pcb_file::TypedFootprint& footprint,
    const std::optional<BoardPasteSetup>& setup, bool mirrored);

// Whether the pad's source layer list can be rebuilt from the padstack draft alone.
ImportResult<bool> source_layers_implied(const kicad::pcb_file::TypedPad& pad,
                                         const PadstackDraft& draft, bool mirrored,
                                         const BoardCopperLayerTable& table);

}  // namespace kicad_import::pads

namespace kicad_import::padstack_lands {

// One land row: the KiCad copper layer whose definition is used and the padstack key it lands on.
struct LandRow {
  std::string layer;
  std::string layer_key;
};

// The lands of a pad with a per-layer padstack form, in copper stack order.
ImportResult<std::vector<pcb::PcbPadstackLayer>> padstack_lands_for_layers(
    const kicad::pcb_file::TypedPad& pad, const kicad::pcb_file::TypedFootprint& footprint,
    bool mirrored, const pads::BoardCopperLayerTable& table,
    std::span<const std::string> selectors);

// Stable sort by the copper order of the rows' layer keys.
void sort_land_rows(std::vector<LandRow>& rows);

// A land or no-land for one row.
ImportResult<pcb::PcbPadstackLayer> land_for_layer_row(
    const kicad::pcb_file::TypedPad& pad, const kicad::pcb_file::TypedFootprint& footprint,
    bool mirrored, const LandRow& row);

}  // namespace kicad_import::padstack_lands
