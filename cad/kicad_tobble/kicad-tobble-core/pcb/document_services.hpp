#pragma once

#include "cad/kicad_tobble/kicad-tobble-core/pcb/pad.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/via.hpp"

// Services on a typed document: a copy with narrowed limits, pads and vias decoded with
// their nets completed, and the layer-list selection test.
namespace kicad::pcb_file {

// A copy of every list, form and map (the source stays borrowed) whose limits are the
// smaller of the document's and the given ones; nothing is read again.
TypedPcbDocument narrow_pcb_document(const TypedPcbDocument& document, const PcbReadLimits& limits);

Read<TypedPad> read_document_pad(const TypedPcbDocument& document,
                                 const PcbFootprintChildEntry& pad);
Read<TypedVia> read_document_via(const TypedPcbDocument& document, const ProjectedForm& via);

// True when the list names the layer, or holds "F&B.Cu" and the layer is F.Cu or B.Cu.
bool layer_list_selects(const std::vector<std::string>& layers, std::string_view layer);

}  // namespace kicad::pcb_file
