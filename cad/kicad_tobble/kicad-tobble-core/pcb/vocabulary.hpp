#pragma once

#include "cad/kicad_tobble/kicad-tobble-core/pcb/scalars.hpp"

// The board's top-level vocabulary, variant names and the library symbol name lookup.
namespace kicad::pcb_file {

inline GraphicKind graphic_kind_of_head(std::string_view head) {
  return classify_graphic_head(head);
}

// The heads the board reader knows directly under kicad_pcb (fp_ heads belong in footprints).
bool is_known_top_level_head(std::string_view head);

// False only for the word "portrait" (quoted or bare).
bool is_not_portrait_atom(const Token& atom);

struct VariantNameDescription {
  std::string name;
  std::optional<std::string> description;
  sexpr::ByteSpan span;
};

Read<VariantNameDescription> read_variant_name_description(std::string_view source,
                                                           const ProjectedForm& variant,
                                                           const PcbReadLimits& limits);

}  // namespace kicad::pcb_file
