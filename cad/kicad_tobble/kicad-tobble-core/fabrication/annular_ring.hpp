#pragma once

#include <cstdint>
#include <expected>
#include <optional>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/document.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/pad.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/source_error.hpp"

namespace kicad {

// The smallest annular ring of a board, in millimetres rounded to six decimals, and the number
// of rings that entered it.
struct AnnularRingObservation {
  std::optional<double> minimum;
  std::uint64_t count = 0;

  // Ignores a negative ring; otherwise rounds it to six decimals and keeps the smaller value
  // (the board reader's candidate rule).
  void add(double ring);
};

// Reads every pad and via of the document (both families must have been read).
std::expected<AnnularRingObservation, KicadSourceError> observe_annular_rings(
    const TypedPcbDocument& document);

}  // namespace kicad
