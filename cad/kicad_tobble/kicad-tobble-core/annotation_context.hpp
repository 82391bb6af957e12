#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kicad {

// What the annotation source check reads of a captured schematic's library definitions.
struct AnnotationLibraryProperty {
  std::string key;
  std::string value;
};
struct AnnotationLibraryEntry {
  std::string name;
  std::vector<AnnotationLibraryProperty> properties;
  std::uint8_t flag = 0;
};
struct AnnotationLibraryMember {
  std::string primary_key;
  std::string secondary_key;
};
struct AnnotationLibraryDefinition {
  std::vector<AnnotationLibraryMember> members;
  std::map<std::string, std::size_t, std::less<>> name_index;
  std::vector<AnnotationLibraryEntry> entries;
};
struct AnnotationPlacedSymbol {
  std::uint64_t ordinal = 0;
  std::string library_id;
  std::string scope;
};
struct AnnotationOwnedLibraryFacts {
  std::string description;
  std::string library_id;
  std::string entry_name;
};

// The captured context; `Occurrence` is the captured occurrence record (its first field, the
// text `key`, indexes it together with the ordinal) and `Footprint` the captured footprint
// record. Both need only equality.
template <class Occurrence, class Footprint>
struct AnnotationCapturedContext {
  std::vector<std::pair<std::uint64_t, Occurrence>> occurrences;
  std::vector<AnnotationPlacedSymbol> placed_symbols;
  std::map<std::string, AnnotationLibraryDefinition, std::less<>> definitions;
  std::vector<Footprint> footprints;
};

template <class Occurrence>
struct AnnotationSourceOccurrence {
  std::uint64_t ordinal = 0;
  Occurrence record;
  std::string library_id;
  std::string scope;
  std::size_t member_index = 0;
  std::uint8_t flag = 0;
  std::optional<AnnotationOwnedLibraryFacts> library_facts;
};

template <class Occurrence, class Footprint>
struct AnnotationSourceMember {
  std::optional<Footprint> footprint;
  std::vector<AnnotationSourceOccurrence<Occurrence>> occurrences;
};

// Proves that every annotation source member was built from this captured context and that
// its cached facts are current; the first disagreement is returned as a message.
template <class Occurrence, class Footprint>
std::optional<std::string> verify_annotation_source_context(
    const AnnotationCapturedContext<Occurrence, Footprint>& context,
    const std::vector<AnnotationSourceMember<Occurrence, Footprint>>& members) {
  std::map<std::pair<std::uint64_t, std::string_view>, const Occurrence*> captured;
  for (const auto& [ordinal, record] : context.occurrences) {
    captured.emplace(std::pair<std::uint64_t, std::string_view>(ordinal, record.key), &record);
  }
  for (const auto& member : members) {
    for (const auto& occurrence : member.occurrences) {
      const auto found = captured.find({occurrence.ordinal, occurrence.record.key});
      if (found == captured.end() || !(*found->second == occurrence.record)) {
        return "Annotation assembly Source member belongs to a different captured context";
      }
      if (occurrence.ordinal < 1 || occurrence.ordinal > context.placed_symbols.size() ||
          context.placed_symbols[occurrence.ordinal - 1].ordinal != occurrence.ordinal) {
        return "Annotation Source occurrence does not resolve";
      }
      const AnnotationPlacedSymbol& placed = context.placed_symbols[occurrence.ordinal - 1];
      if (placed.library_id != occurrence.library_id || placed.scope != occurrence.scope) {
        return "Annotation Source occurrence scope is stale or foreign";
      }
      const auto definition = context.definitions.find(occurrence.library_id);
      if (definition == context.definitions.end()) {
        return "Annotation Source definition does not resolve";
      }
      const AnnotationLibraryDefinition& library = definition->second;
      if (occurrence.member_index >= library.members.size()) {
        return "Annotation Source symbol does not resolve";
      }
      const AnnotationLibraryMember& symbol = library.members[occurrence.member_index];
      auto entry_at = library.name_index.find(symbol.secondary_key);
      if (entry_at == library.name_index.end())
        entry_at = library.name_index.find(symbol.primary_key);
      std::uint8_t flag = 2;
      const std::string* name = nullptr;
      const std::string* description = nullptr;
      if (entry_at != library.name_index.end()) {
        const AnnotationLibraryEntry& entry = library.entries.at(entry_at->second);
        flag = entry.flag;
        name = &entry.name;
        for (const auto& property : entry.properties) {
          if (property.key == "Description") {
            description = &property.value;
            break;
          }
        }
      }
      bool current = occurrence.flag == flag;
      if (!occurrence.library_facts) {
        current = current && description == nullptr;
      } else {
        const auto& facts = *occurrence.library_facts;
        current = current && description != nullptr && *description == facts.description &&
                  name != nullptr && *name == facts.entry_name &&
                  facts.library_id == occurrence.library_id;
      }
      if (!current) return "Annotation owned library facts are stale or foreign";
    }
    if (member.footprint) {
      bool matched = false;
      for (const auto& footprint : context.footprints) {
        if (footprint == *member.footprint) {
          matched = true;
          break;
        }
      }
      if (!matched) return "Annotation assembly footprint belongs to a different captured context";
    }
  }
  return std::nullopt;
}

}  // namespace kicad
