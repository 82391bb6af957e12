#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/text_attribute_readers.hpp"

#include <algorithm>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/scalars.hpp"

namespace kicad {

using lexer::TokenKind;

pcb_file::Read<TextLayer> read_text_layer(std::string_view source, const pcb_file::Forms& children,
                                          std::uint64_t atom_limit) {
  const sexpr::ProjectedForm* form = pcb_file::find_child_form(children, "layer");
  if (form == nullptr) return TextLayer{"F.SilkS", false};
  PCB_TRY(atoms, pcb_file::read_form_atoms(source, *form, std::min<std::uint64_t>(atom_limit, 8)));
  if (atoms.empty()) return TextLayer{"F.SilkS", false};
  TextLayer layer;
  layer.layer = pcb_file::atom_text(atoms.front());
  layer.knockout = std::any_of(atoms.begin(), atoms.end(), [](const lexer::Token& atom) {
    return atom.kind == TokenKind::Symbol && atom.text == "knockout";
  });
  return layer;
}

pcb_file::Read<std::optional<TextColor>> read_text_color(std::string_view source,
                                                         const pcb_file::Forms& children,
                                                         std::uint64_t atom_limit) {
  const sexpr::ProjectedForm* form = pcb_file::find_child_form(children, "color");
  if (form == nullptr) return std::optional<TextColor>();
  PCB_TRY(atoms, pcb_file::read_form_atoms(source, *form, std::min<std::uint64_t>(atom_limit, 4)));
  if (atoms.size() < 4) return std::optional<TextColor>();
  PCB_TRY(red, pcb_file::read_integer_atom(atoms[0], *form));
  PCB_TRY(green, pcb_file::read_integer_atom(atoms[1], *form));
  PCB_TRY(blue, pcb_file::read_integer_atom(atoms[2], *form));
  PCB_TRY(alpha, pcb_file::read_finite_number_atom(atoms[3], *form));
  return std::optional<TextColor>(TextColor{red, green, blue, alpha});
}

pcb_file::Read<std::optional<bool>> read_form_flag(std::string_view source,
                                                   const pcb_file::Tokens& atoms,
                                                   const pcb_file::Forms& children,
                                                   std::string_view name) {
  for (const auto& atom : atoms) {
    if (atom.kind == TokenKind::Symbol && atom.text == name) return std::optional<bool>(true);
  }
  const sexpr::ProjectedForm* form = pcb_file::find_child_form(children, name);
  if (form == nullptr) return std::optional<bool>();
  PCB_TRY(text, pcb_file::first_atom_text(source, *form));
  return std::optional<bool>(!text || *text == "yes");
}

}  // namespace kicad
