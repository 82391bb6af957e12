#include "cad/kicad_tobble/kicad-tobble-core/pcb/drill_features.hpp"

namespace kicad::pcb_file {

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& ch : out) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return out;
}

Read<std::optional<TypedDrill>> read_pad_drill_form(std::string_view source, const Forms& children,
                                                    const PcbReadLimits& limits) {
  const ProjectedForm* drill = find_child_form(children, "drill");
  if (!drill) return std::optional<TypedDrill>();
  PCB_TRY(atoms, read_form_atoms(source, *drill, 3));
  if (atoms.empty()) return std::optional<TypedDrill>();
  TypedDrill out;
  std::size_t first = 0;
  if (atom_text(atoms[0]) == "oval") {
    out.oval = true;
    first = 1;
  }
  if (atoms.size() <= first) return std::optional<TypedDrill>();
  PCB_TRY(diameter, read_finite_number_atom(atoms[first], *drill));
  out.diameter = diameter;
  if (out.oval && atoms.size() == 3) {
    PCB_TRY(second, read_finite_number_atom(atoms[2], *drill));
    out.second_diameter = second;
  }
  PCB_TRY(members, read_child_forms(source, *drill, 4, limits));
  PCB_TRY(offset, child_number_pair_or(source, members, "offset", {0, 0}));
  out.offset = offset;
  return std::optional<TypedDrill>(out);
}

Read<std::optional<TypedSecondaryDrill>> read_backdrill_form(std::string_view source,
                                                             const Forms& children,
                                                             std::string_view head,
                                                             const PcbReadLimits& limits) {
  const ProjectedForm* form = find_child_form(children, head);
  if (!form) return std::optional<TypedSecondaryDrill>();
  PCB_TRY(members, read_child_forms(source, *form, limits.max_drill_feature_forms, limits));
  TypedSecondaryDrill out;
  PCB_TRY(size, child_finite_number(source, members, "size"));
  out.size = size;
  if (const ProjectedForm* layers = find_child_form(members, "layers")) {
    PCB_TRY(atoms, first_two_form_atoms(source, *layers));
    if (atoms.size() == 2) {
      out.start_layer = atom_text(atoms[0]);
      out.end_layer = atom_text(atoms[1]);
    }
  }
  if (!out.size && out.start_layer.empty() && out.end_layer.empty()) {
    return std::optional<TypedSecondaryDrill>();
  }
  out.span = form->span;
  return std::optional<TypedSecondaryDrill>(std::move(out));
}

Read<std::optional<TypedPostMachining>> read_post_machining_form(std::string_view source,
                                                                 const Forms& children,
                                                                 std::string_view head,
                                                                 const PcbReadLimits& limits) {
  const ProjectedForm* form = find_child_form(children, head);
  if (!form) return std::optional<TypedPostMachining>();
  PCB_TRY(kind, first_atom_text(source, *form));
  if (!kind || kind->empty()) return std::optional<TypedPostMachining>();
  PCB_TRY(members, read_child_forms(source, *form, limits.max_drill_feature_forms, limits));
  TypedPostMachining out;
  out.kind = std::move(*kind);
  PCB_TRY(size, child_finite_number(source, members, "size"));
  PCB_TRY(depth, child_finite_number(source, members, "depth"));
  PCB_TRY(angle, child_finite_number(source, members, "angle"));
  out.size = size;
  out.depth = depth;
  out.angle = angle;
  out.span = form->span;
  return std::optional<TypedPostMachining>(std::move(out));
}

Read<std::optional<TypedZoneLayerConnections>> read_zone_layer_connections(
    std::string_view source, const Forms& children, const PcbReadLimits& limits) {
  const ProjectedForm* form = find_child_form(children, "zone_layer_connections");
  if (!form) return std::optional<TypedZoneLayerConnections>();
  PCB_TRY(atoms, read_form_atoms(source, *form, limits.max_zone_layer_connections,
                                 "max_zone_layer_connections"));
  TypedZoneLayerConnections out;
  for (const Token& atom : atoms) out.layers.push_back(atom_text(atom));
  out.span = form->span;
  return std::optional<TypedZoneLayerConnections>(std::move(out));
}

Read<TypedTriState> read_child_tristate_flag(std::string_view source, const Forms& children,
                                             std::string_view head) {
  const ProjectedForm* form = find_child_form(children, head);
  if (!form) return TypedTriState();
  PCB_TRY(token, first_form_atom(source, *form));
  if (!token) return TypedTriState(true);
  return TypedTriState(is_flag_text(ascii_lower(atom_text(*token))));
}

namespace {

struct TeardropReader {
  std::string_view source;
  const ProjectedForm& form;
  const Forms& members;
  const Tokens& atoms;

  const Token* pair_value(std::string_view name) const {
    for (std::size_t i = 0; i + 1 < atoms.size(); i += 2) {
      if (atom_text(atoms[i]) == name) return &atoms[i + 1];
    }
    return nullptr;
  }

  Read<std::optional<double>> number(std::string_view name) const {
    PCB_TRY(child, child_finite_number(source, members, name));
    if (child) return child;
    const Token* value = pair_value(name);
    if (!value) return std::optional<double>();
    PCB_TRY(parsed, read_finite_number_atom(*value, form));
    return std::optional<double>(parsed);
  }

  static Read<TypedTriState> yes_no(const Token& token, const ProjectedForm& owner) {
    const std::string lowered = ascii_lower(token.text);
    if (lowered == "yes" || lowered == "true") return TypedTriState(true);
    if (lowered == "no" || lowered == "false") return TypedTriState(false);
    return std::unexpected(token_error("Expected yes/no for teardrops field", owner, token));
  }

  Read<TypedTriState> flag(std::string_view name) const {
    if (const ProjectedForm* child = find_child_form(members, name)) {
      PCB_TRY(token, first_form_atom(source, *child));
      if (!token) return TypedTriState();
      return yes_no(*token, *child);
    }
    const Token* value = pair_value(name);
    if (!value) return TypedTriState();
    return yes_no(*value, form);
  }
};

}  // namespace

Read<std::optional<TypedTeardrops>> read_pad_teardrops_form(std::string_view source,
                                                            const Forms& children,
                                                            const PcbReadLimits& limits) {
  const ProjectedForm* form = find_child_form(children, "teardrops");
  if (!form) return std::optional<TypedTeardrops>();
  PCB_TRY(members, read_child_forms(source, *form, limits.max_drill_feature_forms, limits));
  PCB_TRY(atoms, read_form_atoms(source, *form, limits.max_teardrop_atoms, "max_teardrop_atoms"));
  const TeardropReader reader{source, *form, members, atoms};
  TypedTeardrops out;
  PCB_TRY(best_length_ratio, reader.number("best_length_ratio"));
  PCB_TRY(max_length, reader.number("max_length"));
  PCB_TRY(best_width_ratio, reader.number("best_width_ratio"));
  PCB_TRY(max_width, reader.number("max_width"));
  PCB_TRY(curved_edges, reader.flag("curved_edges"));
  PCB_TRY(filter_ratio, reader.number("filter_ratio"));
  PCB_TRY(enabled, reader.flag("enabled"));
  PCB_TRY(allow_two_segments, reader.flag("allow_two_segments"));
  PCB_TRY(prefer_zone_connections, reader.flag("prefer_zone_connections"));
  out.best_length_ratio = best_length_ratio;
  out.max_length = max_length;
  out.best_width_ratio = best_width_ratio;
  out.max_width = max_width;
  out.curved_edges = curved_edges;
  out.filter_ratio = filter_ratio;
  out.enabled = enabled;
  out.allow_two_segments = allow_two_segments;
  out.prefer_zone_connections = prefer_zone_connections;
  out.span = form->span;
  return std::optional<TypedTeardrops>(out);
}

}  // namespace kicad::pcb_file
