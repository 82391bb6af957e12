#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/footprint.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/pad.hpp"
#include "data_models/model_ops/pcb/authoring/context.hpp"
#include "data_models/model_ops/pcb/authoring/footprint_pads.hpp"
#include "data_models/transforms/importers/kicad/pcb/graphics.hpp"
#include "data_models/transforms/importers/kicad/pcb/pads.hpp"

// Pads that are kept as footprint artwork instead of canonical pads: a custom pad that only opens
// the solder mask becomes mask graphic areas, and a pad without electrical identity on drawing
// layers becomes graphic areas on those layers. Each answers "not applicable" for any other pad,
// before anything is added.
namespace kicad_import::pads {

// Not applicable (nothing), or the number of footprint graphic areas added.
using ArtworkOutcome = std::optional<std::uint64_t>;

ImportResult<ArtworkOutcome> import_mask_only_custom_pad(
    pcb::authoring::PcbFootprintBuilder& footprint, const kicad::pcb_file::TypedPad& pad,
    const kicad::pcb_file::TypedFootprint& source, bool mirrored,
    const graphics::LocalLayerMap& layers);

// The pad's layer names with "*.Mask" read as "F.Mask" then "B.Mask".
std::vector<std::string> expand_pad_mask_layers(const std::vector<std::string>& layers);

// The located error of a mask-only pad primitive whose points make no area.
KicadImportError mask_only_pad_primitive_error(const kicad::pcb_file::TypedPad& pad,
                                               std::size_t index, KicadImportError cause);

ImportResult<ArtworkOutcome> retain_mask_only_custom_pad(
    pcb::authoring::PcbFootprintBuilder& footprint, const kicad::pcb_file::TypedPad& pad,
    const kicad::pcb_file::TypedFootprint& source, bool mirrored,
    const graphics::LocalLayerMap& layers);

// A drawing-only pad's shape, placed by its pose, as one graphic area per drawing layer.
ImportResult<ArtworkOutcome> retain_drawing_only_pad(pcb::authoring::PcbFootprintBuilder& footprint,
                                                     const kicad::pcb_file::TypedPad& pad,
                                                     const kicad::pcb_file::TypedFootprint& source,
                                                     bool mirrored,
                                                     const graphics::LocalLayerMap& layers);

// Registers an imported pad: its padstack, the pad, and the hole from "copper.top" to
// "copper.bottom" when it has one; answers the new pad.
ImportResult<pcb::authoring::PadHandle> author_imported_pad(
    pcb::authoring::PcbFootprintBuilder& footprint, PadImportResult pad);

}  // namespace kicad_import::pads

namespace kicad_import::drawing_pad {

// No pad number, net, pin function, pin type or die length.
bool is_drawing_only(const kicad::pcb_file::TypedPad& pad);

// "drawing pad carries unmapped physical or machining qualifiers" for a pad with any setting that
// artwork could not carry.
ImportStatus check_machining_qualifiers(const kicad::pcb_file::TypedPad& pad);

// The distinct canonical keys of the pad's drawing layers, in first-seen order.
ImportResult<std::vector<pcb::PcbLayerKey>> artwork_layer_keys(
    const kicad::pcb_file::TypedPad& pad, bool mirrored, const graphics::LocalLayerMap& layers);

ImportResult<geom::GeomArea2D> map_area(geom::GeomArea2D area, const geom::GeomAffine2D& transform);
ImportResult<geom::GeomPlanarRegion> map_region(geom::GeomPlanarRegion region,
                                                const geom::GeomAffine2D& transform);
ImportStatus map_ring(geom::GeomRing2D& ring, const geom::GeomAffine2D& transform);

}  // namespace kicad_import::drawing_pad
