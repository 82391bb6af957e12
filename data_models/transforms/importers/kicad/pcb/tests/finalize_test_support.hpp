#pragma once

// Boards and readings the finalize stage tests share.

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "data_models/transforms/importers/kicad/pcb/finalize_stage.hpp"
#include "data_models/transforms/importers/kicad/pcb/tests/stage_harness.hpp"

namespace kicad_import::finalize_test {

using testing_stages::four_layer_board;
using testing_stages::Staged;

// Runs every stage after the stand-in component stage up to the last one, which runs when
// `finalize` is set.
inline Staged& through(Staged& staged, bool finalize = true) {
  staged.then(&stages::routing)
      .then(&stages::zones)
      .then(&stages::artwork)
      .then(&stages::remaining_relationships);
  if (finalize) staged.then(&stages::finalize);
  return staged;
}

inline std::string layer_name(const Staged& staged, const pcb::UuidV7& id) {
  for (const LayerReceipt& receipt : staged.session.layer_receipts) {
    if (receipt.layer_ref == id) return receipt.source_name;
  }
  return "?";
}

inline std::vector<const pcb::PcbReferencePoint*> centroids(const pcb::PcbBoard& board) {
  std::vector<const pcb::PcbReferencePoint*> out;
  if (!board.reference_geometry) return out;
  for (const auto& g : *board.reference_geometry) {
    const auto* point = std::get_if<pcb::PcbReferencePoint>(&g.as_variant());
    if (point && point->role == pcb::PcbReferencePointRole::centroid) out.push_back(point);
  }
  return out;
}

// ---- Board centroid ----------------------------------------------------------------------------

// A polygon in source millimetres (KiCad's y grows downwards).
using Ring = std::vector<std::pair<double, double>>;

// The area centroid of an outline less its cutouts in board nanometres (y up), by the shoelace
// sums of each ring.
inline std::pair<double, double> area_centroid_nm(const Ring& outline,
                                                  const std::vector<Ring>& holes) {
  const auto sums = [](const Ring& ring) {
    long double a = 0, cx = 0, cy = 0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const long double x0 = ring[i].first * 1e6L, y0 = -ring[i].second * 1e6L;
      const auto& next = ring[(i + 1) % ring.size()];
      const long double x1 = next.first * 1e6L, y1 = -next.second * 1e6L;
      const long double cross = x0 * y1 - x1 * y0;
      a += cross;
      cx += (x0 + x1) * cross;
      cy += (y0 + y1) * cross;
    }
    // Signed area times two and the first moments times six; make the area positive.
    const long double sign = a < 0 ? -1 : 1;
    return std::array<long double, 3>{a * sign / 2, cx * sign / 6, cy * sign / 6};
  };
  auto total = sums(outline);
  for (const Ring& hole : holes) {
    const auto h = sums(hole);
    for (int k = 0; k < 3; ++k) total[k] -= h[k];
  }
  return {static_cast<double>(total[1] / total[0]), static_cast<double>(total[2] / total[0])};
}

inline std::string poly_text(const Ring& ring) {
  std::string text = "(gr_poly (pts";
  for (const auto& [x, y] : ring) {
    text += " (xy " + std::to_string(x) + " " + std::to_string(y) + ")";
  }
  return text + ") (stroke (width 0.1) (type default)) (fill none) (layer \"Edge.Cuts\"))\n";
}

inline std::string two_layer_board(std::string_view outline) {
  return "(kicad_pcb (version 20240108) (generator \"pcbnew\") (general (thickness 1.6))\n"
         "(layers (0 \"F.Cu\" signal) (31 \"B.Cu\" signal) (44 \"Edge.Cuts\" user))\n"
         "(setup) (net 0 \"\")\n" +
         std::string(outline) + ")\n";
}

}  // namespace kicad_import::finalize_test
