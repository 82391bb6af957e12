#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"

// Selection of board records out of lists: each helper walks its list once, front to back, and
// returns references to the records that pass its one test, in list order, without removing
// duplicates. An empty answer is a normal one and allocates nothing; the caller decides what zero,
// one or several matches mean.
namespace pcb::selection {

// References to the elements for which `keep` holds. The first allocation holds four entries.
template <class T, class Keep>
std::vector<const T*> collect_refs_if(std::span<const T> records, Keep keep) {
  std::vector<const T*> kept;
  for (const T& record : records) {
    if (!keep(record)) continue;
    if (kept.empty()) kept.reserve(4);
    kept.push_back(&record);
  }
  return kept;
}

// The same over a list of references.
template <class T, class Keep>
std::vector<const T*> collect_refs_if(std::span<const T* const> records, Keep keep) {
  std::vector<const T*> kept;
  for (const T* record : records) {
    if (!keep(*record)) continue;
    if (kept.empty()) kept.reserve(4);
    kept.push_back(record);
  }
  return kept;
}

// Records whose identity key (as `key_of` reads it) equals `key`.
template <class T, class KeyOf>
std::vector<const T*> collect_refs_matching_key(std::span<const T> records, const UuidV7& key,
                                                KeyOf key_of) {
  return collect_refs_if(records, [&](const T& record) { return key_of(record) == key; });
}

inline std::vector<const PcbFootprintDefinition*> collect_footprint_definitions_with_id(
    std::span<const PcbFootprintDefinition* const> definitions, const UuidV7& id) {
  return collect_refs_if(
      definitions, [&](const PcbFootprintDefinition& definition) { return definition.id == id; });
}

inline std::vector<const PcbLocalPad*> collect_local_pads_with_id(std::span<const PcbLocalPad> pads,
                                                                  const UuidV7& id) {
  return collect_refs_if(pads, [&](const PcbLocalPad& pad) { return pad.id == id; });
}

// Components whose identity is the one a source pad binding names.
inline std::vector<const PcbComponent*> collect_components_with_binding_identity(
    std::span<const PcbComponent* const> components, const UuidV7& component) {
  return collect_refs_if(components,
                         [&](const PcbComponent& candidate) { return candidate.id == component; });
}

// The pose of the footprint that owns a source pad, as the pad rebinding sees it.
struct SourceOwnerPose {
  std::optional<std::string> designator{};
  std::int64_t x = 0;
  std::int64_t y = 0;
  double rotation = 0;
  // Top or bottom; none matches no component.
  std::optional<PcbLayerSide> side{};
};

// Whether a component is the placed owner of a source pad: designators both absent or equal,
// equal position and rotation (a NaN never matches), and its placement side the owner's side.
inline bool component_matches_source_owner(const PcbComponent& component,
                                           const SourceOwnerPose& owner) {
  if (component.refdes != owner.designator) return false;
  if (component.x != owner.x || component.y != owner.y) return false;
  if (!(component.rotation == owner.rotation)) return false;
  if (!owner.side || (*owner.side != PcbLayerSide::top && *owner.side != PcbLayerSide::bottom)) {
    return false;
  }
  return component.placement_side == *owner.side;
}

inline std::vector<const PcbComponent*> collect_components_matching_source_owner(
    std::span<const PcbComponent* const> components, const SourceOwnerPose& owner) {
  return collect_refs_if(components, [&](const PcbComponent& component) {
    return component_matches_source_owner(component, owner);
  });
}

}  // namespace pcb::selection
