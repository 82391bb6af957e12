#include "cad/kicad_tobble/kicad-tobble-core/pcb/vocabulary.hpp"

#include <array>
#include <unordered_set>

namespace kicad::pcb_file {

bool is_known_top_level_head(std::string_view head) {
  static const std::unordered_set<std::string_view> kHeads = {"net",
                                                              "via",
                                                              "arc",
                                                              "zone",
                                                              "paper",
                                                              "setup",
                                                              "group",
                                                              "image",
                                                              "table",
                                                              "layers",
                                                              "module",
                                                              "gr_arc",
                                                              "version",
                                                              "general",
                                                              "segment",
                                                              "gr_text",
                                                              "gr_line",
                                                              "gr_rect",
                                                              "gr_poly",
                                                              "barcode",
                                                              "variants",
                                                              "property",
                                                              "gr_curve",
                                                              "generator",
                                                              "footprint",
                                                              "dimension",
                                                              "generated",
                                                              "gr_circle",
                                                              "title_block",
                                                              "gr_text_box",
                                                              "embedded_fonts",
                                                              "embedded_files",
                                                              "generator_version"};
  return kHeads.contains(head);
}

bool is_not_portrait_atom(const Token& atom) { return atom_text(atom) != "portrait"; }

Read<VariantNameDescription> read_variant_name_description(std::string_view source,
                                                           const ProjectedForm& variant,
                                                           const PcbReadLimits& limits) {
  PCB_TRY(children, read_child_forms(source, variant, limits.max_form_items, limits));
  VariantNameDescription out;
  PCB_TRY(name, child_text(source, children, "name"));
  out.name = name.value_or(std::string());
  PCB_TRY(description, child_text(source, children, "description"));
  if (description && !description->empty()) out.description = std::move(description);
  out.span = variant.span;
  return out;
}

}  // namespace kicad::pcb_file
