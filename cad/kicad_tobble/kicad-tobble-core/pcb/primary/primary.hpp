#pragma once

#include <array>
#include <map>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/document.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/footprint.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/footprint_text.hpp"

// A footprint's effective Reference, Value and Description from its fp_text and property
// candidates across file format versions. Anything that cannot be reproduced exactly is
// refused as "not qualified" (an unlocated error of stage 2, kind 7) rather than guessed.
namespace kicad::pcb_file::primary {

enum class PrimaryRole : std::uint8_t { Reference, Value, Description };

std::string_view role_name(PrimaryRole role);

// Files below this version write the Description as the legacy "ki_description" property
// and hide properties by default.
inline constexpr std::int64_t kPrimaryVersionThreshold = 20230620;

struct PrimaryFieldEvent {
  TypedFootprintText record;  // its name replaced by the role name
  ProjectedForm form;
  bool from_text = false;
  bool legacy_description = false;
};

using PrimaryOutcome = std::expected<std::optional<TypedFootprintText>, KicadSourceError>;

struct PrimaryFieldSlot {
  std::string role;
  PrimaryOutcome outcome;
};

struct PrimaryFieldBatch {
  std::array<PrimaryFieldSlot, 3> slots;
  std::int64_t version = 0;
  std::map<std::string, std::string> raw_values;
};

bool is_not_qualified(const KicadSourceError& error);

Read<std::optional<PrimaryRole>> classify_primary_field_name(std::string_view name,
                                                             std::int64_t version);
Read<std::vector<PrimaryFieldEvent>> collect_footprint_primary_events(
    const TypedPcbDocument& document, std::uint64_t footprint_index);
Read<std::optional<TypedFootprintText>> read_primary_field(const TypedPcbDocument& document,
                                                           std::uint64_t footprint_index,
                                                           std::string_view selector);

// The effective field of one role from that role's candidates in source order.
Read<std::optional<TypedFootprintText>> fold_effective_primary_field(
    std::string_view source, const std::vector<PrimaryFieldEvent>& events,
    const TypedFootprint& footprint, std::int64_t version, std::string_view role,
    const PcbReadLimits& limits);

// The attribute checks of a candidate's form: no bare "unlocked" after its name and value,
// and well-formed placements, booleans, numeric leaves and layers, effects and fonts
// included.
Read<void> validate_primary_attributes(std::string_view source, const ProjectedForm& form,
                                       const PcbReadLimits& limits);
// Whether the footprint is placed at the origin without rotation.
bool footprint_placement_is_identity(const TypedFootprint& footprint);

// The check and the fold without the plain readers of plain_primary.hpp in front of them:
// the fallback for text those leave alone, and the reference they are tested against.
Read<void> validate_primary_attributes_exact(std::string_view source, const ProjectedForm& form,
                                             const PcbReadLimits& limits);
Read<std::optional<TypedFootprintText>> fold_effective_primary_field_exact(
    std::string_view source, const std::vector<PrimaryFieldEvent>& events,
    const TypedFootprint& footprint, std::int64_t version, std::string_view role,
    const PcbReadLimits& limits);

// The runs of one footprint's property and text entries in the document's lists.
struct SourceForms {
  std::pair<std::size_t, std::size_t> properties;
  std::pair<std::size_t, std::size_t> texts;
};

// Refuses a document without the footprint family or an index past its footprints.
Read<void> check_footprint_family(const TypedPcbDocument& document, std::uint64_t index);
Read<SourceForms> select_primary_source_forms(const TypedPcbDocument& document,
                                              std::uint64_t index);
// The primary candidates of the selected forms, checked, in source order.
Read<std::vector<PrimaryFieldEvent>> collect_primary_events(const TypedPcbDocument& document,
                                                            const SourceForms& forms,
                                                            std::int64_t version);

}  // namespace kicad::pcb_file::primary
