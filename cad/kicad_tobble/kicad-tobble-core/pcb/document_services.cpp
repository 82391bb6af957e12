#include "cad/kicad_tobble/kicad-tobble-core/pcb/document_services.hpp"

#include "cad/kicad_tobble/kicad-tobble-core/pcb/header.hpp"

namespace kicad::pcb_file {

TypedPcbDocument narrow_pcb_document(const TypedPcbDocument& document,
                                     const PcbReadLimits& limits) {
  TypedPcbDocument copy = document;
  copy.limits = min_read_limits(document.limits, limits);
  // The header is read under the narrowed limits, as every later read of the copy is.
  if (copy.general_settings) copy.general_settings = read_pcb_header_forms(copy);
  return copy;
}

Read<TypedPad> read_document_pad(const TypedPcbDocument& document,
                                 const PcbFootprintChildEntry& pad) {
  return read_pcb_pad_form_with_net(document, pad);
}

Read<TypedVia> read_document_via(const TypedPcbDocument& document, const ProjectedForm& via) {
  return read_pcb_via_form_with_net(document, via);
}

bool layer_list_selects(const std::vector<std::string>& layers, std::string_view layer) {
  for (const std::string& entry : layers) {
    if (entry == layer) return true;
  }
  for (const std::string& entry : layers) {
    if (entry == "F&B.Cu") return layer == "F.Cu" || layer == "B.Cu";
  }
  return false;
}

}  // namespace kicad::pcb_file
