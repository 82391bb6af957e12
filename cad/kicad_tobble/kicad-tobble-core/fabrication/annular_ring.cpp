#include "cad/kicad_tobble/kicad-tobble-core/fabrication/annular_ring.hpp"

#include "cad/kicad_tobble/kicad-tobble-core/pcb/annular_ring.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/via.hpp"

namespace kicad {
void AnnularRingObservation::add(double ring) {
  pcb_file::AnnularRingMinimum running{minimum.has_value(), minimum.value_or(0), count};
  pcb_file::record_annular_ring_candidate(running, ring);
  if (running.present) minimum = running.minimum;
  count = running.count;
}

std::expected<AnnularRingObservation, KicadSourceError> observe_annular_rings(
    const TypedPcbDocument& document) {
  if (!family::has(document.selection, family::kPads) ||
      !family::has(document.selection, family::kVias)) {
    return std::unexpected(
        make_source_error("Annular-ring observation requires selected pad and via families",
                          std::nullopt, source_stage::kSemantic, source_kind::kMissingFamilies));
  }
  AnnularRingObservation observation;
  for (const auto& entry : document.pads) {
    auto pad = pcb_file::read_pcb_pad_form_with_net(document, entry);
    if (!pad) return std::unexpected(std::move(pad).error());
    if (const auto ring = pcb_file::pad_annular_ring(*pad)) observation.add(*ring);
  }
  for (const auto& form : document.vias) {
    auto via = pcb_file::read_pcb_via_form_with_net(document, form);
    if (!via) return std::unexpected(std::move(via).error());
    if (via->size > 0 && via->drill > 0) observation.add((via->size - via->drill) * 0.5);
  }
  return observation;
}

}  // namespace kicad
