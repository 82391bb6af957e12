#include "cad/kicad_tobble/kicad-tobble-core/pcb/annular_ring.hpp"

#include <algorithm>
#include <charconv>

namespace kicad::pcb_file {

std::optional<double> pad_annular_ring(const TypedPad& pad) {
  if (ascii_lower(pad.kind) != "thru_hole") return std::nullopt;
  if (!(pad.size.x > 0) || !(pad.size.y > 0) || !pad.drill) return std::nullopt;
  const double width = pad.drill->diameter;
  const double height = pad.drill->second_diameter.value_or(width);
  if (!(width > 0) || !(height > 0)) return std::nullopt;
  return std::min(pad.size.x - width, pad.size.y - height) / 2;
}

void record_annular_ring_candidate(AnnularRingMinimum& minimum, double candidate) {
  if (candidate < 0) return;
  char text[400];
  const auto written =
      std::to_chars(text, text + sizeof text, candidate, std::chars_format::fixed, 6);
  double rounded = candidate;
  if (written.ec == std::errc{}) std::from_chars(text, written.ptr, rounded);
  minimum.minimum = minimum.present ? std::min(minimum.minimum, rounded) : rounded;
  minimum.present = true;
  ++minimum.count;
}

}  // namespace kicad::pcb_file
