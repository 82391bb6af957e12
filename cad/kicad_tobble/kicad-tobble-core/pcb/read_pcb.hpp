#pragma once

#include <string_view>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/cursor.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/document.hpp"

namespace kicad {

// One top-level net declaration.
struct PcbNetDeclaration {
  std::int64_t code = 0;
  std::string name;
  sexpr::ByteSpan span;
};

// Indexes one board file into the typed document: the file is projected once at depths 0
// and 1, the forms of the requested families are sorted into their lists (footprints once
// more for their children) and the net table is built. Nothing else is decoded.
std::expected<TypedPcbDocument, KicadSourceError> read_kicad_pcb(std::string_view source,
                                                                 const PcbReadLimits& limits,
                                                                 PcbSourceFamilies families);

std::expected<PcbNetDeclaration, KicadSourceError> read_pcb_net_form(std::string_view source,
                                                                     const ProjectedForm& form);

std::expected<PcbNetTable, KicadSourceError> build_pcb_net_table(
    std::string_view source, const std::vector<ProjectedForm>& nets);

// Sets to 0 the counts of the families not requested (`unknown_forms` is never cleared).
void clear_unselected_counts(PcbFamilyCounts& counts, PcbSourceFamilies requested);

}  // namespace kicad
