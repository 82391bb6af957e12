#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/footprint_header.hpp"

#include "cad/kicad_tobble/kicad-tobble-core/pcb/scalars.hpp"

namespace kicad {

pcb::Read<FootprintHeader> read_footprint_header(std::string_view source,
                                                 const sexpr::ProjectedForm& footprint,
                                                 const PcbReadLimits& limits) {
  FootprintHeader header;
  PCB_TRY(atoms, pcb::read_form_atoms(source, footprint, limits.max_footprint_atoms));
  if (atoms.empty()) {
    return std::unexpected(pcb::form_error("Expected footprint library link", footprint.start));
  }
  header.library_link = pcb::atom_text(atoms.front());
  header.locked = pcb::has_symbol_atom(atoms, "locked");
  PCB_TRY(children,
          pcb::project_child_forms(source, footprint, limits.max_footprint_items, limits));
  if (const auto* at = pcb::find_child_form(children, "at")) {
    PCB_TRY(values, pcb::read_form_atoms(source, *at, 8));
    std::optional<double>* slots[3] = {&header.x, &header.y, &header.angle};
    for (std::size_t i = 0; i < values.size() && i < 3; ++i) {
      PCB_TRY(number, pcb::read_finite_number_atom(values[i], *at));
      *slots[i] = number;
    }
  }
  PCB_TRY(margin, pcb::child_finite_number(source, children, "solder_mask_margin"));
  header.solder_mask_margin = margin;
  PCB_TRY(layer, pcb::child_text(source, children, "layer"));
  header.layer = std::move(layer);
  PCB_TRY(uuid, pcb::child_uuid_text(source, children));
  header.uuid = std::move(uuid);
  PCB_TRY(descr, pcb::child_text(source, children, "descr"));
  header.descr = std::move(descr);
  PCB_TRY(tags, pcb::child_text(source, children, "tags"));
  header.tags = std::move(tags);
  PCB_TRY(attributes,
          pcb::child_atom_texts(source, children, "attr", limits.max_footprint_list_atoms));
  header.attributes = std::move(attributes);
  if (!header.locked) {
    PCB_TRY(locked, pcb::child_flag(source, children, "locked"));
    header.locked = locked;
  }
  for (const auto& child : children) {
    if (!child.head) continue;
    if (*child.head == "property") {
      PCB_TRY(pair, pcb::first_two_form_atoms(source, child));
      if (pair.size() < 2) continue;
      const std::string name = pcb::atom_text(pair[0]);
      if (name == "Reference" && !header.reference) header.reference = pcb::atom_text(pair[1]);
      if (name == "Value" && !header.value) header.value = pcb::atom_text(pair[1]);
    } else if (*child.head == "fp_text") {
      PCB_TRY(pair, pcb::first_two_form_atoms(source, child));
      if (pair.size() < 2) continue;
      const std::string kind = pcb::atom_text(pair[0]);
      if (kind == "reference" && !header.reference) header.reference = pcb::atom_text(pair[1]);
      if (kind == "value" && !header.value) header.value = pcb::atom_text(pair[1]);
    }
  }
  return header;
}

}  // namespace kicad
