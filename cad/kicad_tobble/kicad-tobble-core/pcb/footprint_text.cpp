#include "cad/kicad_tobble/kicad-tobble-core/pcb/footprint_text.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

#include "cad/kicad_tobble/kicad-tobble-core/pcb/plain_items.hpp"

#include <algorithm>

namespace kicad::pcb_file {
namespace {

constexpr std::string_view kTrailing = "primary placement has an invalid trailing token";

std::optional<Token> atom_at(const Tokens& atoms, std::size_t index) {
  return index < atoms.size() ? std::optional<Token>(atoms[index]) : std::optional<Token>();
}

// A bare word among the atoms after the first two (the kind and text, or name and value).
bool trailing_symbol(const Tokens& atoms, std::string_view word) {
  for (std::size_t i = 2; i < atoms.size(); ++i) {
    if (atoms[i].kind == lexer::TokenKind::Symbol && atoms[i].text == word) return true;
  }
  return false;
}

Read<void> read_text_common(std::string_view source, const ProjectedForm& form,
                            const PcbReadLimits& limits, bool property, std::string_view no_name,
                            std::string_view no_value, TypedFootprintText& out) {
  FormMembers members =
      read_form_members(source, form, std::min<std::uint64_t>(limits.max_form_items, 256), {},
                        limits.max_form_items, limits);
  PCB_TRY(atoms, std::move(members.atoms));
  PCB_TRY(children, std::move(members.children));
  PCB_TRY(placement, read_primary_placement(source, children, limits));
  out.placement = placement;
  out.placement_complete =
      property && find_child_form(children, "at") && find_child_form(children, "layer");
  const auto read_effects = [&]() -> Read<void> {
    PCB_TRY(effects, read_text_effects_form(source, children, limits));
    if (effects) out.effects = std::move(*effects);
    return {};
  };
  const auto read_layer = [&]() -> Read<void> {
    PCB_TRY(layer, kicad::read_text_layer(source, children, limits.max_form_items));
    out.layer = std::move(layer.layer);
    out.knockout = layer.knockout;
    return {};
  };
  const auto read_name_value = [&]() -> Read<void> {
    PCB_TRY(name, required_atom_text(atom_at(atoms, 0), no_name, form));
    PCB_TRY(value, required_atom_text(atom_at(atoms, 1), no_value, form));
    out.name = std::move(name);
    out.value = std::move(value);
    return {};
  };
  const auto read_hide = [&]() -> Read<void> {
    PCB_TRY(hide, child_flag(source, children, "hide"));
    out.hide = trailing_symbol(atoms, "hide") || hide || out.effects.hide;
    return {};
  };
  const auto read_unlocked = [&]() -> Read<void> {
    PCB_TRY(unlocked, child_flag(source, children, "unlocked"));
    out.unlocked = trailing_symbol(atoms, "unlocked") || unlocked;
    return {};
  };
  const auto read_uuid = [&]() -> Read<void> {
    PCB_TRY(uuid, child_uuid_text(source, children));
    out.uuid = std::move(uuid);
    return {};
  };
  if (const ProjectedForm* cache = find_child_form(children, "render_cache")) {
    out.render_cache_span = cache->span;
  }
  // The two readers take the same readings in slightly different orders, which decides
  // the error reported first when a form has several faults.
  if (property) {
    PCB_CHECK(read_layer());
    PCB_CHECK(read_effects());
    PCB_CHECK(read_hide());
    PCB_CHECK(read_name_value());
    PCB_CHECK(read_unlocked());
  } else {
    PCB_CHECK(read_effects());
    PCB_CHECK(read_layer());
    PCB_CHECK(read_name_value());
    PCB_CHECK(read_hide());
    PCB_CHECK(read_unlocked());
  }
  PCB_CHECK(read_uuid());
  out.span = form.span;
  return {};
}

}  // namespace

Read<TypedPrimaryPlacement> read_primary_placement(std::string_view source, const Forms& children,
                                                   const PcbReadLimits& limits) {
  const ProjectedForm* at = find_child_form(children, "at");
  if (!at) return TypedPrimaryPlacement{};
  return read_primary_at(source, *at, limits);
}

Read<TypedPrimaryPlacement> read_primary_at(std::string_view source, const ProjectedForm& at,
                                            const PcbReadLimits& limits) {
  TypedPrimaryPlacement out;
  FormMembers members = read_form_members(source, at, limits.max_form_items, "max_form_items",
                                          limits.max_form_items, limits);
  PCB_TRY(nested, std::move(members.children));
  if (!nested.empty()) return std::unexpected(form_error(kTrailing, at.start));
  PCB_TRY(atoms, std::move(members.atoms));
  PCB_TRY(x, required_finite_number_atom(atom_at(atoms, 0), "Expected footprint text X coordinate",
                                         at));
  PCB_TRY(y, required_finite_number_atom(atom_at(atoms, 1), "Expected footprint text Y coordinate",
                                         at));
  out.x = x;
  out.y = y;
  std::size_t trailing = 2;
  if (atoms.size() > 2 && atom_text(atoms[2]) != "unlocked") {
    PCB_TRY(angle, read_finite_number_atom(atoms[2], at));
    out.angle = angle;
    trailing = 3;
  }
  if (atoms.size() > trailing) {
    const Token& word = atoms[trailing];
    if (word.kind != lexer::TokenKind::Symbol || word.text != "unlocked" ||
        atoms.size() > trailing + 1) {
      return std::unexpected(form_error(kTrailing, at.start));
    }
    out.unlocked = true;
  }
  return out;
}

Read<TypedFootprintText> read_footprint_text_form_exact(std::string_view source,
                                                        const PcbFootprintChildEntry& text,
                                                        const PcbReadLimits& limits) {
  TypedFootprintText out;
  PCB_CHECK(read_text_common(source, text.form, limits, false, "Expected footprint text kind",
                             "Expected footprint text", out));
  out.footprint_index = text.footprint_index;
  return out;
}

Read<TypedFootprintText> read_footprint_property_form_exact(std::string_view source,
                                                            const PcbFootprintChildEntry& property,
                                                            const PcbReadLimits& limits) {
  TypedFootprintText out;
  PCB_CHECK(read_text_common(source, property.form, limits, true,
                             "Expected footprint property name",
                             "Expected footprint property value", out));
  out.footprint_index = property.footprint_index;
  return out;
}

Read<TypedFootprintTextBox> read_footprint_text_box_form(std::string_view source,
                                                         const ProjectedForm& form,
                                                         std::uint64_t source_index,
                                                         const PcbReadLimits& limits) {
  TypedFootprintTextBox out;
  PCB_TRY(atoms,
          read_form_atoms(source, form, std::min<std::uint64_t>(limits.max_form_items, 256)));
  PCB_TRY(children, read_child_forms(source, form, limits.max_form_items, limits));
  if (const ProjectedForm* pts = find_child_form(children, "pts")) {
    PCB_TRY(items, read_child_forms(source, *pts, limits.max_text_box_points, limits));
    for (const ProjectedForm& item : items) {
      if (!item.head || *item.head != "xy") continue;
      PCB_TRY(pair, first_two_form_atoms(source, item));
      if (pair.size() < 2) continue;
      PCB_TRY(x, read_finite_number_atom(pair[0], item));
      PCB_TRY(y, read_finite_number_atom(pair[1], item));
      out.points.push_back({x, y});
    }
  }
  PCB_TRY(start, optional_child_coordinate(source, children, "start"));
  PCB_TRY(end, optional_child_coordinate(source, children, "end"));
  out.start = start.value_or(geom::FloatPoint2D{});
  out.end = end.value_or(geom::FloatPoint2D{});
  if (!out.points.empty() && (!start || !end)) {
    out.start = out.end = out.points.front();
    for (const geom::FloatPoint2D& p : out.points) {
      out.start = {std::min(out.start.x, p.x), std::min(out.start.y, p.y)};
      out.end = {std::max(out.end.x, p.x), std::max(out.end.y, p.y)};
    }
  }
  if (const ProjectedForm* margins = find_child_form(children, "margins")) {
    PCB_TRY(values,
            read_form_atoms(source, *margins, std::min<std::uint64_t>(limits.max_form_items, 4)));
    for (std::size_t i = 0; i < values.size() && i < 4; ++i) {
      PCB_TRY(value, read_finite_number_atom(values[i], *margins));
      out.margins[i] = value;
    }
  }
  if (const ProjectedForm* stroke = find_child_form(children, "stroke")) {
    PCB_TRY(members, read_child_forms(source, *stroke, limits.max_effects_items, limits));
    PCB_TRY(width, child_finite_number(source, members, "width"));
    PCB_TRY(type, child_text(source, members, "type"));
    out.stroke_width = width;
    out.stroke_type = std::move(type);
  }
  if (!atoms.empty()) out.text = atom_text(atoms[0]);
  PCB_TRY(angle, child_finite_number(source, children, "angle"));
  out.angle = angle.value_or(0);
  PCB_TRY(layer, child_text(source, children, "layer"));
  if (layer) out.layer = std::move(*layer);
  PCB_TRY(locked, kicad::read_form_flag(source, atoms, children, "locked"));
  out.locked = locked.value_or(false);
  PCB_TRY(effects, read_text_effects_form(source, children, limits));
  if (effects) out.effects = std::move(*effects);
  PCB_TRY(border, kicad::read_form_flag(source, atoms, children, "border"));
  PCB_TRY(knockout, kicad::read_form_flag(source, atoms, children, "knockout"));
  out.border = border;
  out.knockout = knockout;
  if (const ProjectedForm* cache = find_child_form(children, "render_cache")) {
    out.render_cache_span = cache->span;
  }
  PCB_TRY(uuid, child_uuid_text(source, children));
  out.uuid = std::move(uuid);
  out.span = form.span;
  out.source_index = source_index;
  return out;
}

Read<TypedFootprintText> read_footprint_text_form(std::string_view source,
                                                  const PcbFootprintChildEntry& text,
                                                  const PcbReadLimits& limits) {
  if (auto fast = plain::read_footprint_text(source, text, limits)) return std::move(*fast);
  return read_footprint_text_form_exact(source, text, limits);
}

Read<TypedFootprintText> read_footprint_property_form(std::string_view source,
                                                      const PcbFootprintChildEntry& property,
                                                      const PcbReadLimits& limits) {
  if (auto fast = plain::read_footprint_property(source, property, limits)) {
    return std::move(*fast);
  }
  return read_footprint_property_form_exact(source, property, limits);
}

}  // namespace kicad::pcb_file
