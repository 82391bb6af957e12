#include "cad/kicad_tobble/kicad-tobble-core/pcb/via.hpp"

#include <algorithm>
#include "cad/kicad_tobble/kicad-tobble-core/pcb/plain_items.hpp"

namespace kicad::pcb_file {

bool word_is_yes(std::string_view text) { return ascii_lower(text) == "yes"; }

Read<TypedTriState> read_yes_no_child(std::string_view source, const Forms& children,
                                      std::string_view head) {
  PCB_TRY(text, child_text(source, children, head));
  if (!text) return TypedTriState();
  const std::string lowered = ascii_lower(*text);
  if (lowered == "yes") return TypedTriState(true);
  if (lowered == "no") return TypedTriState(false);
  return TypedTriState();
}

Read<std::optional<TypedViaTreatment>> read_front_back_treatment_form(std::string_view source,
                                                                      const Forms& children,
                                                                      std::string_view head,
                                                                      const PcbReadLimits& limits) {
  const ProjectedForm* form = find_child_form(children, head);
  if (!form) return std::optional<TypedViaTreatment>();
  PCB_TRY(sides, read_child_forms(source, *form, limits.max_tenting_items, limits));
  PCB_TRY(front, read_yes_no_child(source, sides, "front"));
  PCB_TRY(back, read_yes_no_child(source, sides, "back"));
  if (!front && !back) return std::optional<TypedViaTreatment>();
  return std::optional<TypedViaTreatment>(TypedViaTreatment{front, back, form->span});
}

Read<std::optional<TypedViaPadstack>> read_via_padstack_form(std::string_view source,
                                                             const Forms& via_children,
                                                             const PcbReadLimits& limits) {
  const ProjectedForm* form = find_child_form(via_children, "padstack");
  if (!form) return std::optional<TypedViaPadstack>();
  PCB_TRY(members, read_child_forms(source, *form, limits.max_via_padstack_forms, limits));
  TypedViaPadstack out;
  for (const ProjectedForm& member : members) {
    if (!member.head || *member.head != "layer") continue;
    if (out.rows.size() >= limits.max_layers)
      return std::unexpected(typed_limit_error("max_layers"));
    PCB_TRY(parts, read_child_forms(source, member, limits.max_via_padstack_forms, limits));
    TypedViaPadstackRow row;
    PCB_TRY(layer, first_atom_text(source, member));
    row.layer = layer.value_or(std::string());
    PCB_TRY(size, child_finite_number(source, parts, "size"));
    row.size = size;
    row.span = member.span;
    out.rows.push_back(std::move(row));
  }
  PCB_TRY(mode, child_text(source, members, "mode"));
  out.mode = std::move(mode);
  out.span = form->span;
  return std::optional<TypedViaPadstack>(std::move(out));
}

Read<TypedVia> read_pcb_via_form_exact(std::string_view source, const ProjectedForm& form,
                                       const PcbReadLimits& limits) {
  FormMembers members = read_form_members(source, form, limits.max_via_atoms, "max_via_atoms",
                                          limits.max_via_padstack_forms, limits);
  PCB_TRY(atoms, std::move(members.atoms));
  PCB_TRY(children, std::move(members.children));
  TypedVia via;
  PCB_TRY(at, child_number_pair_or_zero(source, children, "at"));
  via.at = at;
  PCB_TRY(size, child_finite_number(source, children, "size"));
  PCB_TRY(drill, child_finite_number(source, children, "drill"));
  via.size = size.value_or(0);
  via.drill = drill.value_or(0);
  PCB_TRY(layers, child_atom_texts(source, children, "layers", limits.max_layers));
  via.layers = std::move(layers);
  PCB_TRY(free, child_text(source, children, "free"));
  via.free = free && word_is_yes(*free);
  PCB_TRY(tenting, read_front_back_treatment_form(source, children, "tenting", limits));
  PCB_TRY(covering, read_front_back_treatment_form(source, children, "covering", limits));
  PCB_TRY(plugging, read_front_back_treatment_form(source, children, "plugging", limits));
  via.tenting = tenting;
  via.covering = covering;
  via.plugging = plugging;
  PCB_TRY(capping, read_yes_no_child(source, children, "capping"));
  PCB_TRY(filling, read_yes_no_child(source, children, "filling"));
  via.capping = capping;
  via.filling = filling;
  PCB_TRY(net, read_net_child_unbounded(source, children));
  via.net = std::move(net);
  PCB_TRY(uuid, child_uuid_text(source, children));
  via.uuid = std::move(uuid);
  for (const std::string_view word : {"blind", "buried", "micro"}) {
    const bool present = std::any_of(atoms.begin(), atoms.end(),
                                     [&](const Token& atom) { return atom.text == word; });
    if (present) {
      via.via_type = std::string(word);
      break;
    }
  }
  PCB_TRY(backdrill, read_backdrill_form(source, children, "backdrill", limits));
  PCB_TRY(tertiary, read_backdrill_form(source, children, "tertiary_drill", limits));
  PCB_TRY(front_post, read_post_machining_form(source, children, "front_post_machining", limits));
  PCB_TRY(back_post, read_post_machining_form(source, children, "back_post_machining", limits));
  PCB_TRY(connections, read_zone_layer_connections(source, children, limits));
  via.backdrill = std::move(backdrill);
  via.tertiary_drill = std::move(tertiary);
  via.front_post_machining = std::move(front_post);
  via.back_post_machining = std::move(back_post);
  via.zone_layer_connections = std::move(connections);
  PCB_TRY(remove_unused, read_child_tristate_flag(source, children, "remove_unused_layers"));
  PCB_TRY(keep_end, read_child_tristate_flag(source, children, "keep_end_layers"));
  PCB_TRY(start_end, read_child_tristate_flag(source, children, "start_end_only"));
  via.remove_unused_layers = remove_unused;
  via.keep_end_layers = keep_end;
  via.start_end_only = start_end;
  PCB_TRY(padstack, read_via_padstack_form(source, children, limits));
  via.padstack = std::move(padstack);
  via.span = form.span;
  return via;
}

Read<TypedVia> read_pcb_via_form_with_net(const TypedPcbDocument& document,
                                          const ProjectedForm& form) {
  const PcbReadLimits limits = document.limits;
  PCB_TRY(via, read_pcb_via_form(document.source, form, limits));
  via.net = resolve_pcb_net_ref(document.net_table, std::move(via.net));
  return std::move(via);
}

Read<TypedVia> read_pcb_via_form(std::string_view source, const ProjectedForm& form,
                                 const PcbReadLimits& limits) {
  if (auto fast = plain::read_via(source, form, limits)) return std::move(*fast);
  return read_pcb_via_form_exact(source, form, limits);
}

}  // namespace kicad::pcb_file
