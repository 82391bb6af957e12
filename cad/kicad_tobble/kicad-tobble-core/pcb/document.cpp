#include "cad/kicad_tobble/kicad-tobble-core/pcb/document.hpp"

#include <algorithm>

namespace kicad {

PcbReadLimits min_read_limits(const PcbReadLimits& a, const PcbReadLimits& b) {
  constexpr std::size_t kFields = sizeof(PcbReadLimits) / sizeof(std::uint64_t);
  static_assert(kFields == 61 && sizeof(PcbReadLimits) == kFields * sizeof(std::uint64_t));
  PcbReadLimits out;
  const auto* left = reinterpret_cast<const std::uint64_t*>(&a);
  const auto* right = reinterpret_cast<const std::uint64_t*>(&b);
  auto* result = reinterpret_cast<std::uint64_t*>(&out);
  for (std::size_t i = 0; i < kFields; ++i) result[i] = std::min(left[i], right[i]);
  return out;
}

PcbSourceFamilies widen_families(PcbSourceFamilies requested) {
  using namespace family;
  PcbSourceFamilies out = requested;
  constexpr PcbSourceFamilies footprint_children =
      bit(kFootprintProperties) | bit(kFootprintGraphics) | bit(kFootprintTexts) |
      bit(kFootprintTextBoxes) | bit(kPads) | bit(kModels) | bit(kPadsAndVias) |
      bit(kFootprintTransforms) | bit(kNonCurveGraphics) | bit(kFootprintEmbeddedFiles);
  if (requested & footprint_children) out |= bit(kFootprints);
  if (has(requested, kPadsAndVias)) out |= bit(kPads) | bit(kVias);
  if (has(requested, kNonCurveGraphics)) out |= bit(kGraphics);
  constexpr PcbSourceFamilies net_users =
      bit(kPads) | bit(kSegments) | bit(kVias) | bit(kZones) | bit(kArcs);
  if (requested & net_users) out |= bit(kNets);
  return out;
}

PcbNetRef resolve_pcb_net_ref(const PcbNetTable& table, PcbNetRef ref) {
  const bool has_name = ref.name && !ref.name->empty();
  if (ref.code && !has_name) {
    const auto found = table.code_to_name.find(*ref.code);
    if (found != table.code_to_name.end() && !found->second.empty()) ref.name = found->second;
  } else if (!ref.code && ref.name) {
    const auto found = table.name_to_code.find(*ref.name);
    if (found != table.name_to_code.end()) ref.code = found->second;
  }
  return ref;
}

std::pair<std::size_t, std::size_t> footprint_child_run(
    const std::vector<PcbFootprintChildEntry>& list, std::uint64_t footprint_index) {
  const auto lower = std::lower_bound(list.begin(), list.end(), footprint_index,
                                      [](const PcbFootprintChildEntry& entry, std::uint64_t i) {
                                        return entry.footprint_index < i;
                                      });
  const auto upper = std::upper_bound(lower, list.end(), footprint_index,
                                      [](std::uint64_t i, const PcbFootprintChildEntry& entry) {
                                        return i < entry.footprint_index;
                                      });
  return {static_cast<std::size_t>(lower - list.begin()),
          static_cast<std::size_t>(upper - list.begin())};
}

}  // namespace kicad
