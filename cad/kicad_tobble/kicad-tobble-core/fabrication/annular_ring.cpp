#include "cad/kicad_tobble/kicad-tobble-core/fabrication/annular_ring.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/via.hpp"

namespace kicad {
namespace {

bool equals_ignoring_ascii_case(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char ch = text[i];
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    if (ch != lower[i]) return false;
  }
  return true;
}

// Writes the value with six decimals and reads the text back.
double round_to_six_decimals(double value) {
  char buffer[64];
  const int length = std::snprintf(buffer, sizeof buffer, "%.6f", value);
  double out = value;
  std::from_chars(buffer, buffer + length, out);
  return out;
}

}  // namespace

void AnnularRingObservation::add(double ring) {
  if (ring < 0) return;
  const double rounded = round_to_six_decimals(ring);
  minimum = minimum ? std::min(*minimum, rounded) : rounded;
  ++count;
}

std::optional<double> pad_annular_ring(const pcb::TypedPad& pad) {
  if (!equals_ignoring_ascii_case(pad.kind, "thru_hole")) return std::nullopt;
  if (!(pad.size.x > 0) || !(pad.size.y > 0) || !pad.drill) return std::nullopt;
  const double first = pad.drill->diameter;
  const double second = pad.drill->second_diameter.value_or(first);
  if (!(first > 0) || !(second > 0)) return std::nullopt;
  return std::min(pad.size.x - first, pad.size.y - second) / 2;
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
    auto pad = pcb::read_pcb_pad_form_with_net(document, entry);
    if (!pad) return std::unexpected(std::move(pad).error());
    if (const auto ring = pad_annular_ring(*pad)) observation.add(*ring);
  }
  for (const auto& form : document.vias) {
    auto via = pcb::read_pcb_via_form_with_net(document, form);
    if (!via) return std::unexpected(std::move(via).error());
    if (via->size > 0 && via->drill > 0) observation.add((via->size - via->drill) * 0.5);
  }
  return observation;
}

}  // namespace kicad
