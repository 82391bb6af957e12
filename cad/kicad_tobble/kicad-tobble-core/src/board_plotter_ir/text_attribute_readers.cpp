#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/text_attribute_readers.hpp"

#include <algorithm>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/scalars.hpp"

namespace kicad {

using lexer::TokenKind;

pcb::Read<TextLayer> read_text_layer(std::string_view source, const pcb::Forms& children,
                                     std::uint64_t atom_limit) {
  const sexpr::ProjectedForm* form = pcb::find_child_form(children, "layer");
  if (form == nullptr) return TextLayer{"F.SilkS", false};
  PCB_TRY(atoms, pcb::read_form_atoms(source, *form, std::min<std::uint64_t>(atom_limit, 8)));
  if (atoms.empty()) return TextLayer{"F.SilkS", false};
  TextLayer layer;
  layer.layer = pcb::atom_text(atoms.front());
  layer.knockout = std::any_of(atoms.begin(), atoms.end(), [](const lexer::Token& atom) {
    return atom.kind == TokenKind::Symbol && atom.text == "knockout";
  });
  return layer;
}

pcb::Read<std::optional<TextColor>> read_text_color(std::string_view source,
                                                    const pcb::Forms& children,
                                                    std::uint64_t atom_limit) {
  const sexpr::ProjectedForm* form = pcb::find_child_form(children, "color");
  if (form == nullptr) return std::optional<TextColor>();
  PCB_TRY(atoms, pcb::read_form_atoms(source, *form, std::min<std::uint64_t>(atom_limit, 4)));
  if (atoms.size() < 4) return std::optional<TextColor>();
  PCB_TRY(red, pcb::read_integer_atom(atoms[0], *form));
  PCB_TRY(green, pcb::read_integer_atom(atoms[1], *form));
  PCB_TRY(blue, pcb::read_integer_atom(atoms[2], *form));
  PCB_TRY(alpha, pcb::read_finite_number_atom(atoms[3], *form));
  return std::optional<TextColor>(TextColor{red, green, blue, alpha});
}

pcb::Read<std::optional<bool>> read_form_flag(std::string_view source, const pcb::Tokens& atoms,
                                              const pcb::Forms& children, std::string_view name) {
  for (const auto& atom : atoms) {
    if (atom.kind == TokenKind::Symbol && atom.text == name) return std::optional<bool>(true);
  }
  const sexpr::ProjectedForm* form = pcb::find_child_form(children, name);
  if (form == nullptr) return std::optional<bool>();
  PCB_TRY(text, pcb::first_atom_text(source, *form));
  return std::optional<bool>(!text || *text == "yes");
}

}  // namespace kicad
