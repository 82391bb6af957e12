#include "cad/kicad_tobble/kicad-tobble-core/pcb/text_effects.hpp"

#include <algorithm>

namespace kicad::pcb_file {

Read<std::optional<TypedTextEffects>> read_text_effects_form(std::string_view source,
                                                             const Forms& children,
                                                             const PcbReadLimits& limits) {
  const ProjectedForm* effects = find_child_form(children, "effects");
  if (!effects) return std::optional<TypedTextEffects>();
  TypedTextEffects out;
  FormMembers effect_members =
      read_form_members(source, *effects, std::min<std::uint64_t>(limits.max_effects_items, 64), {},
                        limits.max_effects_items, limits);
  PCB_TRY(atoms, std::move(effect_members.atoms));
  PCB_TRY(members, std::move(effect_members.children));
  PCB_TRY(justify, child_atom_texts(source, members, "justify", limits.max_justify_atoms));
  out.justify = std::move(justify);
  if (const ProjectedForm* font = find_child_form(members, "font")) {
    FormMembers font_parts =
        read_form_members(source, *font, std::min<std::uint64_t>(limits.max_font_items, 64), {},
                          limits.max_font_items, limits);
    PCB_TRY(font_atoms, std::move(font_parts.atoms));
    PCB_TRY(font_members, std::move(font_parts.children));
    if (const ProjectedForm* size = find_child_form(font_members, "size")) {
      PCB_TRY(size_atoms,
              read_form_atoms(source, *size, std::min<std::uint64_t>(limits.max_font_items, 2)));
      if (!size_atoms.empty()) {
        PCB_TRY(height, read_finite_number_atom(size_atoms[0], *size));
        out.font.height = height;
      }
      if (size_atoms.size() > 1) {
        PCB_TRY(width, read_finite_number_atom(size_atoms[1], *size));
        out.font.width = width;
      }
    }
    PCB_TRY(face, child_text(source, font_members, "face"));
    out.font.face = std::move(face);
    PCB_TRY(thickness, child_finite_number(source, font_members, "thickness"));
    out.font.thickness = thickness;
    if (has_symbol_atom(font_atoms, "bold")) {
      out.font.bold = true;
    } else {
      PCB_TRY(bold, child_flag(source, font_members, "bold"));
      out.font.bold = bold;
    }
    if (has_symbol_atom(font_atoms, "italic")) {
      out.font.italic = true;
    } else {
      PCB_TRY(italic, child_flag(source, font_members, "italic"));
      out.font.italic = italic;
    }
    PCB_TRY(line_spacing, child_finite_number(source, font_members, "line_spacing"));
    out.font.line_spacing = line_spacing;
    PCB_TRY(color, kicad::read_text_color(source, font_members, limits.max_font_items));
    out.font.color = color;
  }
  if (has_symbol_atom(atoms, "hide")) {
    out.hide = true;
  } else {
    PCB_TRY(hide, child_flag(source, members, "hide"));
    out.hide = hide;
  }
  PCB_TRY(href, child_text(source, members, "href"));
  out.href = std::move(href);
  out.span = effects->span;
  return std::optional<TypedTextEffects>(std::move(out));
}

}  // namespace kicad::pcb_file
