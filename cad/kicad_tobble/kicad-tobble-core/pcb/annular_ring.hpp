#pragma once

#include <cstdint>
#include <optional>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/pad.hpp"

namespace kicad::pcb_file {

struct AnnularRingMinimum {
  bool present = false;
  double minimum = 0;
  std::uint64_t count = 0;
};

// Half the smaller copper margin around the drill of a through-hole pad, in millimetres.
std::optional<double> pad_annular_ring(const TypedPad& pad);

// Folds a candidate, rounded to six decimals, into the running minimum; negatives ignored.
void record_annular_ring_candidate(AnnularRingMinimum& minimum, double candidate);

}  // namespace kicad::pcb_file
