#pragma once

#include <optional>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/primary/primary.hpp"

// The primary field checks on plain trees (plain_form.hpp): each reads a candidate's text
// once instead of asking the form cursor for every level, and gives an answer only where the
// exact check gives that same answer; anything unusual, and every refusal, is left to the
// exact check, which then reports it.
namespace kicad::pcb_file::primary::plain {

// True only where the attribute checks of a candidate's form pass.
bool attributes_pass(std::string_view source, const ProjectedForm& form,
                     const PcbReadLimits& limits);

// fold_effective_primary_field where it succeeds; no value where it refuses or where a
// candidate's text is not plain.
std::optional<std::optional<TypedFootprintText>> fold_effective_field(
    std::string_view source, const std::vector<PrimaryFieldEvent>& events,
    const TypedFootprint& footprint, std::int64_t version, std::string_view role,
    const PcbReadLimits& limits);

}  // namespace kicad::pcb_file::primary::plain
