#pragma once

#include <string>
#include <string_view>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/footprint.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/pad.hpp"
#include "data_models/transforms/importers/pcb_support/import_diagnostics.hpp"

// The diagnostics of the pads that do not become canonical pads: a pad the pad import refused as
// an unsupported mapping (omitted), a drawing-only pad kept as footprint artwork, and a mask-only
// custom pad kept as mask artwork.
namespace kicad_import::footprint_pads {

// The reason the stage gives for a drawing-only pad.
inline constexpr std::string_view kDrawingPadReason =
    "Drawing-only pad geometry was retained as footprint artwork; pad-specific editing and "
    "electrical semantics were not added.";

// "KICAD_DRAWING_PAD_RETAINED_AS_ARTWORK" when `retained`, else "KICAD_UNSUPPORTED_PAD_OMITTED",
// with the message "Pad NUMBER: REASON" and bounded identity fields.
pcb::PcbImportDiagnostic pad_diagnostic(const kicad::pcb_file::TypedPad& pad,
                                        const kicad::pcb_file::TypedFootprint& footprint,
                                        bool retained, std::string_view reason);

pcb::PcbImportDiagnostic mask_only_custom_pad_diagnostic(
    const kicad::pcb_file::TypedPad& pad, const kicad::pcb_file::TypedFootprint& footprint);

// The longest prefix of at most `bound` bytes that ends on a character boundary.
std::string cut_at_char_boundary(std::string text, std::size_t bound);

}  // namespace kicad_import::footprint_pads

namespace kicad_import::pad_import {

inline pcb::PcbImportDiagnostic pad_omission_diagnostics(
    const kicad::pcb_file::TypedPad& pad, const kicad::pcb_file::TypedFootprint& footprint,
    bool retained, std::string_view message) {
  return footprint_pads::pad_diagnostic(pad, footprint, retained, message);
}

inline pcb::PcbImportDiagnostic mask_only_pad_diagnostic(
    const kicad::pcb_file::TypedPad& pad, const kicad::pcb_file::TypedFootprint& footprint) {
  return footprint_pads::mask_only_custom_pad_diagnostic(pad, footprint);
}

}  // namespace kicad_import::pad_import
