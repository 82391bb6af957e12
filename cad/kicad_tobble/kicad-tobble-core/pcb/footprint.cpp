#include "cad/kicad_tobble/kicad-tobble-core/pcb/footprint.hpp"

#include "cad/kicad_tobble/kicad-tobble-core/pcb/plain_items.hpp"

namespace kicad::pcb_file {
namespace {

std::string_view trim(std::string_view text) {
  const auto space = [](char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f' || ch == '\v';
  };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

sexpr::ByteSpan token_span(const ProjectedForm& form, const Token& token) {
  const std::uint64_t start = form.span.start + token.location.offset;
  return {start, start + token.text.size()};
}

Read<std::optional<double>> value_number(std::string_view source, const ProjectedForm& form) {
  return form_finite_number(source, form);
}

}  // namespace

Read<FootprintPropertyPair> read_footprint_property_pair(std::string_view source,
                                                         const ProjectedForm& property,
                                                         std::uint64_t atom_limit) {
  PCB_TRY(atoms, read_form_atoms(source, property, atom_limit));
  if (atoms.empty()) return std::unexpected(form_error("Expected property name", property.end));
  if (atoms.size() < 2) return std::unexpected(form_error("Expected property value", property.end));
  return FootprintPropertyPair{atom_text(atoms[0]), atom_text(atoms[1]), property.span,
                               token_span(property, atoms[1])};
}

Read<TypedFootprint> read_footprint_form_exact(std::string_view source,
                                               const PcbFootprintEntry& entry,
                                               const PcbReadLimits& limits) {
  const ProjectedForm& form = entry.form;
  FormMembers members =
      read_form_members(source, form, limits.max_footprint_atoms, "max_footprint_atoms",
                        limits.max_footprint_items, limits);
  PCB_TRY(atoms, std::move(members.atoms));
  if (atoms.empty()) {
    return std::unexpected(form_error("Expected footprint library link", form.end));
  }
  TypedFootprint out;
  out.library_link = atom_text(atoms[0]);
  PCB_TRY(children, std::move(members.children));
  if (has_symbol_atom(atoms, "locked")) {
    out.locked = true;
  } else {
    PCB_TRY(locked, child_flag_bounded(source, children, "locked", kNoBound));
    out.locked = locked;
  }
  PCB_TRY(fonts, child_flag_bounded(source, children, "embedded_fonts", kNoBound));
  out.embedded_fonts = fonts;
  if (find_child_form(children, "duplicate_pad_numbers_are_jumpers")) {
    PCB_TRY(jumpers,
            child_flag_bounded(source, children, "duplicate_pad_numbers_are_jumpers", kNoBound));
    out.duplicate_pad_numbers_are_jumpers = jumpers;
  }
  const std::uint64_t list_atoms = limits.max_footprint_list_atoms;
  for (const ProjectedForm& child : children) {
    if (!child.head) continue;
    const std::string_view head = *child.head;
    if (head == "at") {
      PCB_TRY(values,
              read_form_atoms(source, child, limits.max_footprint_atoms, "max_footprint_atoms"));
      std::optional<double>* fields[] = {&out.at_x, &out.at_y, &out.at_angle};
      for (std::size_t i = 0; i < 3; ++i) {
        const std::optional<Token> token =
            i < values.size() ? std::optional<Token>(values[i]) : std::optional<Token>();
        PCB_TRY(number, optional_finite_number_atom(token, child));
        *fields[i] = number;
      }
    } else if (head == "property") {
      PCB_TRY(pair, read_footprint_property_pair(source, child, limits.max_footprint_atoms));
      if (pair.name == "Reference" && !out.reference) out.reference = pair.value;
      if (pair.name == "Value" && !out.value) out.value = pair.value;
    } else if (head == "uuid" || head == "tstamp") {
      if (!out.uuid) {
        PCB_TRY(uuid, first_atom_text(source, child));
        out.uuid = std::move(uuid);
      }
    } else if (head == "path" || head == "layer" || head == "sheetname" || head == "sheetfile") {
      PCB_TRY(text, first_atom_text(source, child));
      std::optional<std::string>& field = head == "path"        ? out.path
                                          : head == "layer"     ? out.layer
                                          : head == "sheetname" ? out.sheetname
                                                                : out.sheetfile;
      field = std::move(text);
    } else if (head == "descr" || head == "tags") {
      PCB_TRY(text, first_atom_text(source, child));
      (head == "descr" ? out.descr : out.tags) = text.value_or(std::string());
    } else if (head == "attr") {
      const std::uint64_t remaining =
          list_atoms > out.attr.size() ? list_atoms - out.attr.size() : 0;
      PCB_TRY(values, read_form_atoms(source, child, remaining, "max_footprint_list_atoms"));
      for (const Token& value : values) out.attr.push_back(atom_text(value));
    } else if (head == "private_layers") {
      PCB_TRY(values, read_form_atoms(source, child, list_atoms, "max_footprint_list_atoms"));
      out.private_layers.clear();
      for (const Token& value : values) out.private_layers.push_back(atom_text(value));
    } else if (head == "component_classes") {
      PCB_TRY(classes, read_child_forms(source, child, list_atoms, limits));
      out.component_classes.clear();
      for (const ProjectedForm& item : classes) {
        if (!item.head || *item.head != "class") continue;
        PCB_TRY(text, first_atom_text(source, item));
        out.component_classes.push_back(text.value_or(std::string()));
      }
    } else if (head == "jumper_pad_groups") {
      PCB_TRY(groups, read_child_forms(source, child, list_atoms, limits));
      out.jumper_pad_groups.clear();
      for (const ProjectedForm& group : groups) {
        PCB_TRY(values, read_form_atoms(source, group, list_atoms, "max_footprint_list_atoms"));
        PadGroup typed;
        if (group.head) typed.pads.push_back(*group.head);
        for (const Token& value : values) typed.pads.push_back(atom_text(value));
        if (typed.pads.empty()) continue;
        typed.span = group.span;
        out.jumper_pad_groups.push_back(std::move(typed));
      }
    } else if (head == "net_tie_pad_groups") {
      PCB_TRY(values, read_form_atoms(source, child, list_atoms, "max_footprint_list_atoms"));
      out.net_tie_pad_groups.clear();
      for (const Token& value : values) {
        const std::string text = atom_text(value);
        PadGroup typed;
        std::string_view rest = text;
        while (true) {
          const std::size_t comma = rest.find(',');
          const std::string_view piece = trim(rest.substr(0, comma));
          if (!piece.empty()) typed.pads.emplace_back(piece);
          if (comma == std::string_view::npos) break;
          rest.remove_prefix(comma + 1);
        }
        if (typed.pads.empty()) continue;
        typed.text = std::string(value.text);
        typed.span = token_span(child, value);
        out.net_tie_pad_groups.push_back(std::move(typed));
      }
    } else if (head == "zone_connect") {
      PCB_TRY(value, form_integer(source, child));
      out.zone_connect = value;
    } else if (head == "clearance" || head == "thermal_gap" || head == "thermal_width" ||
               head == "solder_mask_margin" || head == "solder_paste_margin" ||
               head == "solder_paste_margin_ratio") {
      PCB_TRY(value, value_number(source, child));
      std::optional<double>& field = head == "clearance"            ? out.clearance
                                     : head == "thermal_gap"        ? out.thermal_gap
                                     : head == "thermal_width"      ? out.thermal_width
                                     : head == "solder_mask_margin" ? out.solder_mask_margin
                                     : head == "solder_paste_margin"
                                         ? out.solder_paste_margin
                                         : out.solder_paste_margin_ratio;
      field = value;
    }
  }
  out.property_count = entry.property_count;
  out.graphic_count = entry.graphic_count;
  out.text_count = entry.text_count;
  out.text_box_count = entry.text_box_count;
  out.pad_count = entry.pad_count;
  out.model_count = entry.model_count;
  out.embedded_file_count = entry.embedded_file_count;
  out.span = form.span;
  return out;
}

Read<FootprintSheetAttrs> read_footprint_sheet_attrs_exact(std::string_view source,
                                                           const ProjectedForm& footprint,
                                                           std::uint64_t footprint_index,
                                                           const PcbReadLimits& limits) {
  PCB_TRY(children, read_child_forms(source, footprint, limits.max_footprint_items, limits));
  FootprintSheetAttrs out;
  PCB_TRY(at,
          child_number_triple_or(source, children, "at", {0, 0, 0}, limits.max_footprint_atoms));
  out.x = at.x;
  out.y = at.y;
  out.angle = at.z;
  PCB_TRY(layer, child_text(source, children, "layer"));
  if (layer) out.layer = std::move(*layer);
  PCB_TRY(locked, child_flag(source, children, "locked"));
  out.locked = locked;
  const auto non_empty = [](std::optional<std::string> text) {
    return text && text->empty() ? std::nullopt : text;
  };
  PCB_TRY(path, child_text(source, children, "path"));
  PCB_TRY(sheetname, child_text(source, children, "sheetname"));
  PCB_TRY(sheetfile, child_text(source, children, "sheetfile"));
  out.path = non_empty(std::move(path));
  out.sheetname = non_empty(std::move(sheetname));
  out.sheetfile = non_empty(std::move(sheetfile));
  PCB_TRY(uuid, child_uuid_text(source, children));
  out.uuid = std::move(uuid);
  out.footprint_index = footprint_index;
  out.span = footprint.span;
  return out;
}

Read<KicadFootprintModel> read_footprint_model_form(std::string_view source,
                                                    const PcbFootprintChildEntry& model,
                                                    const PcbReadLimits& limits) {
  const ProjectedForm& form = model.form;
  FormMembers members = read_form_members(source, form, limits.max_model_members,
                                          "max_model_members", limits.max_model_members, limits);
  PCB_TRY(atoms, std::move(members.atoms));
  PCB_TRY(children, std::move(members.children));
  KicadFootprintModel out;
  bool bare_hide = false;
  for (std::size_t i = 1; i < atoms.size(); ++i) {
    bare_hide = bare_hide || (atoms[i].kind == lexer::TokenKind::Symbol && atoms[i].text == "hide");
  }
  const ProjectedForm* hide = nullptr;
  std::size_t hide_children = 0;
  for (const ProjectedForm& child : children) {
    if (!child.head || *child.head != "hide") continue;
    if (!hide) hide = &child;
    ++hide_children;
  }
  if (hide_children > 1 || (bare_hide && hide_children == 1)) {
    return std::unexpected(form_error("Ambiguous duplicate model hide declarations", form.start));
  }
  if (bare_hide) {
    out.hide = true;
  } else if (hide) {
    PCB_TRY(value, first_atom_text(source, *hide));
    if (!value || *value == "yes") {
      out.hide = true;
    } else if (*value == "no") {
      out.hide = false;
    } else {
      return std::unexpected(form_error("Expected yes/no for model hide", hide->start));
    }
  }
  const bool legacy = find_child_form(children, "at") != nullptr;
  if (legacy && find_child_form(children, "offset")) {
    return std::unexpected(
        form_error("Mixed legacy and modern model offset declarations", form.start));
  }
  PCB_TRY(offset, model_xyz_child(source, children, legacy ? "at" : "offset", {0, 0, 0}, limits));
  out.offset = legacy ? Triple{offset.x * 25.4, offset.y * 25.4, offset.z * 25.4} : offset;
  const std::optional<Token> first =
      atoms.empty() ? std::optional<Token>() : std::optional<Token>(atoms.front());
  PCB_TRY(path, required_atom_text(first, "Expected model path", form));
  out.path = std::move(path);
  PCB_TRY(scale, model_xyz_child(source, children, "scale", {1, 1, 1}, limits));
  PCB_TRY(rotate, model_xyz_child(source, children, "rotate", {0, 0, 0}, limits));
  out.scale = scale;
  out.rotate = rotate;
  PCB_TRY(opacity, child_finite_number(source, children, "opacity"));
  out.opacity = opacity;
  out.footprint_index = model.footprint_index;
  out.span = form.span;
  return out;
}

Read<TypedFootprint> read_footprint_form(std::string_view source, const PcbFootprintEntry& entry,
                                         const PcbReadLimits& limits) {
  if (auto fast = plain::read_footprint(source, entry, limits)) return std::move(*fast);
  return read_footprint_form_exact(source, entry, limits);
}

Read<FootprintSheetAttrs> read_footprint_sheet_attrs(std::string_view source,
                                                     const ProjectedForm& footprint,
                                                     std::uint64_t footprint_index,
                                                     const PcbReadLimits& limits) {
  if (auto fast = plain::read_footprint_sheet_attrs(source, footprint, footprint_index, limits)) {
    return std::move(*fast);
  }
  return read_footprint_sheet_attrs_exact(source, footprint, footprint_index, limits);
}

}  // namespace kicad::pcb_file
