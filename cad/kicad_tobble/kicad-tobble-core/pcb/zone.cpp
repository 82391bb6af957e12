#include "cad/kicad_tobble/kicad-tobble-core/pcb/zone.hpp"

#include "cad/kicad_tobble/kicad-tobble-core/pcb/form_scan.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/plain_items.hpp"

namespace kicad::pcb_file {
namespace {

constexpr std::string_view kPolygonLimit = "PCB zone polygons exceed max_zone_polygons";
constexpr std::string_view kPointLimit = "PCB zone points exceed max_zone_points";
constexpr std::string_view kIslandRepeat = "Repeated or nested island forms are unqualified";

// The token after "(" of a form: its head token as lexed, or none when the text ends first.
Read<std::optional<Token>> head_token(std::string_view source, const ProjectedForm& form) {
  auto text = check_form_span(form, source);
  if (!text) return std::unexpected(std::move(text).error());
  lexer::Lexer lexer(*text);
  Token token;
  for (int i = 0; i < 2; ++i) {
    const lexer::Step step = lexer.advance(token);
    if (step == lexer::Step::Error) {
      KicadSourceError error = lexer.error();
      if (error.location) error.location = absolute_location(form, *error.location);
      return std::unexpected(std::move(error));
    }
    if (step == lexer::Step::End) return std::optional<Token>();
  }
  return std::optional<Token>(token);
}

// A flat (name value...) child: atoms, valid span, a bare-word head and no nested form.
Read<Tokens> flat_child_atoms(std::string_view source, const ProjectedForm& child,
                              const PcbReadLimits& limits, std::string_view malformed) {
  PCB_TRY(atoms, read_form_atoms(source, child, limits.max_form_items, "max_form_items"));
  PCB_TRY(head, head_token(source, child));
  if (!head || head->kind != lexer::TokenKind::Symbol) {
    return std::unexpected(form_error(malformed, child.start));
  }
  PCB_TRY(nested, read_child_forms(source, child, limits.max_form_items, limits));
  if (!nested.empty()) return std::unexpected(form_error(malformed, child.start));
  return std::move(atoms);
}

Read<bool> read_island(std::string_view source, const Forms& children,
                       const PcbReadLimits& limits) {
  const ProjectedForm* first = nullptr;
  std::size_t count = 0;
  for (const ProjectedForm& child : children) {
    if (!child.head || *child.head != "island") continue;
    if (!first) first = &child;
    ++count;
  }
  if (!first) return false;
  if (count > 1) return std::unexpected(form_error(kIslandRepeat, first->start));
  PCB_TRY(nested, read_child_forms(source, *first, limits.max_form_items, limits));
  if (!nested.empty()) return std::unexpected(form_error(kIslandRepeat, first->start));
  PCB_TRY(head, head_token(source, *first));
  if (!head || head->kind != lexer::TokenKind::Symbol) {
    return std::unexpected(form_error("Expected island atom", first->start));
  }
  PCB_TRY(atoms, read_form_atoms(source, *first, limits.max_form_items, "max_form_items"));
  if (atoms.empty()) return true;
  if (atoms.size() > 1 || atoms[0].kind != lexer::TokenKind::Symbol) {
    return std::unexpected(
        form_error("Expected one island boolean atom or bare form", first->start));
  }
  const std::string_view word = atoms[0].text;
  if (word == "yes" || word == "true") return true;
  if (word == "no" || word == "false") return false;
  return std::unexpected(form_error("Expected island yes/no/true/false atom", first->start));
}

}  // namespace

Read<std::vector<ZonePoint>> read_zone_points(std::string_view source, const Forms& children,
                                              const PcbReadLimits& limits, std::uint64_t& total) {
  std::vector<ZonePoint> out;
  const ProjectedForm* pts = find_child_form(children, "pts");
  if (!pts) return out;
  const std::uint64_t remaining =
      limits.max_zone_points > total ? limits.max_zone_points - total : 0;
  // Cached fills hold most of a board's points: a list written the plain way is read in one
  // pass; anything else (and a list over the point budget) is read element by element, which
  // also reports the error.
  if (auto text = check_form_span(*pts, source)) {
    if (auto plain =
            scan::plain_points(*text, remaining, limits, source.size() - pts->span.start)) {
      total += plain->size();
      return std::move(*plain);
    }
  }
  auto items = read_child_forms(source, *pts, remaining, limits);
  if (!items) {
    KicadSourceError error = std::move(items).error();
    if (error.kind != source_kind::kLimit) return std::unexpected(std::move(error));
    return std::unexpected(make_source_error(std::string(kPointLimit),
                                             error.location.value_or(kFileStart),
                                             source_stage::kStructure, source_kind::kLimit));
  }
  out.reserve(items->size());
  for (const ProjectedForm& item : *items) {
    if (!item.head || *item.head != "xy") {
      return std::unexpected(form_error(
          "Zone outline and filled-polygon readers currently require XY elements; arc or unknown "
          "elements are not omitted",
          item.start));
    }
    PCB_TRY(atoms, read_form_atoms(source, item, 2));
    const auto atom = [&](std::size_t i) {
      return atoms.size() > i ? std::optional<Token>(atoms[i]) : std::optional<Token>();
    };
    PCB_TRY(x, required_finite_number_atom(atom(0), "Expected zone point x", item));
    PCB_TRY(y, required_finite_number_atom(atom(1), "Expected zone point y", item));
    out.push_back({x, y});
  }
  total += out.size();
  return out;
}

Read<TypedZoneGeometry> read_zone_geometry(std::string_view source, const Forms& zone_children,
                                           const PcbReadLimits& limits) {
  TypedZoneGeometry out;
  std::uint64_t total = 0;
  for (const ProjectedForm& child : zone_children) {
    if (!child.head) continue;
    const std::string_view head = *child.head;
    if (head == "property") {
      PCB_TRY(members, read_child_forms(source, child, limits.max_form_items, limits));
      const ProjectedForm* hatch = find_child_form(members, "hatch_position");
      if (!hatch) continue;
      PCB_TRY(hatch_members, read_child_forms(source, *hatch, limits.max_form_items, limits));
      const ProjectedForm* xy = find_child_form(hatch_members, "xy");
      if (!xy) continue;
      PCB_TRY(atoms, read_form_atoms(source, *xy, 2));
      if (atoms.size() < 2) continue;
      TypedZoneLayerProperty property;
      PCB_TRY(layer, child_text(source, members, "layer"));
      property.layer = layer.value_or(std::string());
      PCB_TRY(x, read_finite_number_atom(atoms[0], *xy));
      PCB_TRY(y, read_finite_number_atom(atoms[1], *xy));
      property.hatch_position = {x, y};
      if (out.layer_properties.size() >= limits.max_zone_hatch_positions) {
        return std::unexpected(typed_limit_error("max_zone_hatch_positions"));
      }
      property.span = child.span;
      out.layer_properties.push_back(std::move(property));
    } else if (head == "polygon" || head == "filled_polygon") {
      if (out.polygons.size() + out.filled_polygons.size() >= limits.max_zone_polygons) {
        return std::unexpected(form_error(kPolygonLimit, kFileStart, source_kind::kLimit));
      }
      PCB_TRY(members, read_child_forms(source, child, limits.max_form_items, limits));
      if (head == "polygon") {
        PCB_TRY(points, read_zone_points(source, members, limits, total));
        out.polygons.push_back({std::move(points), child.span});
        continue;
      }
      TypedZoneFilledPolygon filled;
      PCB_TRY(layer, child_text(source, members, "layer"));
      filled.layer = layer.value_or(std::string());
      PCB_TRY(island, read_island(source, members, limits));
      filled.island = island;
      PCB_TRY(points, read_zone_points(source, members, limits, total));
      filled.points = std::move(points);
      filled.span = child.span;
      out.filled_polygons.push_back(std::move(filled));
    }
  }
  return out;
}

Read<std::optional<TypedZoneKeepout>> read_zone_keepout(std::string_view source,
                                                        const Forms& zone_children,
                                                        const PcbReadLimits& limits) {
  std::optional<TypedZoneKeepout> out;
  for (const ProjectedForm& keepout : zone_children) {
    if (!keepout.head || *keepout.head != "keepout") continue;
    if (!out) out.emplace();
    PCB_TRY(bare, read_form_atoms(source, keepout, kNoBound));
    if (!bare.empty()) {
      return std::unexpected(form_error("Expected keepout restriction child", keepout.start));
    }
    out->pads = "allowed";
    out->footprints = "allowed";
    out->declared[2] = false;
    out->declared[4] = false;
    PCB_TRY(rules, read_child_forms(source, keepout, limits.max_form_items, limits));
    for (const ProjectedForm& rule : rules) {
      PCB_TRY(atoms, flat_child_atoms(source, rule, limits, "Expected keepout restriction atom"));
      if (atoms.size() != 1) {
        return std::unexpected(
            form_error("Expected one keepout allowed/not_allowed atom", rule.start));
      }
      const Token& value = atoms[0];
      if (value.kind != lexer::TokenKind::Symbol ||
          (value.text != "allowed" && value.text != "not_allowed")) {
        return std::unexpected(form_error("Expected keepout allowed/not_allowed atom", rule.start));
      }
      static constexpr std::string_view kNames[] = {"tracks", "vias", "pads", "copperpour",
                                                    "footprints"};
      std::string* fields[] = {&out->tracks, &out->vias, &out->pads, &out->copperpour,
                               &out->footprints};
      const std::string_view name = rule.head ? std::string_view(*rule.head) : "";
      std::size_t index = 0;
      while (index < 5 && kNames[index] != name) ++index;
      if (index == 5) return std::unexpected(form_error("Unknown keepout restriction", rule.start));
      *fields[index] = std::string(value.text);
      out->declared[index] = true;
    }
  }
  return out;
}

Read<std::optional<TypedZonePlacement>> read_zone_placement(std::string_view source,
                                                            const Forms& zone_children,
                                                            const PcbReadLimits& limits) {
  const ProjectedForm* placement = nullptr;
  for (const ProjectedForm& child : zone_children) {
    if (!child.head || *child.head != "placement") continue;
    if (placement) {
      return std::unexpected(form_error("Repeated placement stanzas require ordered interpretation",
                                        placement->start));
    }
    placement = &child;
  }
  if (!placement) return std::optional<TypedZonePlacement>();
  PCB_TRY(bare, read_form_atoms(source, *placement, kNoBound));
  if (!bare.empty())
    return std::unexpected(form_error("Expected placement child", placement->start));
  PCB_TRY(members, read_child_forms(source, *placement, limits.max_form_items, limits));
  TypedZonePlacement out;
  for (const ProjectedForm& member : members) {
    PCB_TRY(atoms, flat_child_atoms(source, member, limits, "Expected placement scalar child"));
    if (atoms.size() != 1) {
      return std::unexpected(form_error("Expected one placement value", member.start));
    }
    const Token& value = atoms[0];
    const std::string_view head = member.head ? std::string_view(*member.head) : "";
    if (head == "enabled") {
      if (value.kind != lexer::TokenKind::Symbol || (value.text != "yes" && value.text != "no")) {
        return std::unexpected(form_error("Expected enabled yes/no atom", member.start));
      }
      out.enabled = value.text == "yes";
      out.has_enabled = true;
      continue;
    }
    ZonePlacementSourceType type;
    if (head == "sheetname") {
      type = ZonePlacementSourceType::Sheetname;
    } else if (head == "component_class") {
      type = ZonePlacementSourceType::ComponentClass;
    } else if (head == "group") {
      type = ZonePlacementSourceType::Group;
    } else {
      return std::unexpected(form_error("Unknown placement child", member.start));
    }
    if (value.kind != lexer::TokenKind::Symbol && value.kind != lexer::TokenKind::QuotedString) {
      return std::unexpected(form_error("Expected placement selector string", member.start));
    }
    out.source_type = type;
    out.source = atom_text(value);
  }
  return std::optional<TypedZonePlacement>(std::move(out));
}

Read<TypedZone> read_pcb_zone_form_exact(std::string_view source, const ProjectedForm& form,
                                         const PcbReadLimits& limits) {
  PCB_TRY(children, read_child_forms(source, form, limits.max_form_items, limits));
  TypedZone zone;
  if (const ProjectedForm* layers = find_child_form(children, "layers")) {
    PCB_TRY(atoms, read_form_atoms(source, *layers, limits.max_layers, "max_layers"));
    for (const Token& atom : atoms) zone.layers.push_back(atom_text(atom));
    zone.layers_plural = !zone.layers.empty();
  }
  if (!zone.layers_plural) {
    PCB_TRY(layer, child_text(source, children, "layer"));
    if (layer) zone.layers.push_back(std::move(*layer));
  }
  if (const ProjectedForm* net_name = find_child_form(children, "net_name")) {
    zone.has_net_name_form = true;
    PCB_TRY(text, first_atom_text(source, *net_name));
    zone.net_name_text = text.value_or(std::string());
  }
  PCB_TRY(net, read_net_child(source, children, kNoBound));
  zone.net = std::move(net);
  if (zone.has_net_name_form) zone.net.name = zone.net_name_text;

  Tokens hatch;
  if (const ProjectedForm* form_hatch = find_child_form(children, "hatch")) {
    PCB_TRY(atoms, read_form_atoms(source, *form_hatch, 2));
    hatch = std::move(atoms);
  }
  const ProjectedForm* hatch_form = find_child_form(children, "hatch");

  if (const ProjectedForm* connect = find_child_form(children, "connect_pads")) {
    PCB_TRY(atoms, read_form_atoms(source, *connect, limits.max_form_items, "max_form_items"));
    for (const Token& atom : atoms) {
      if (atom.kind != lexer::TokenKind::Symbol ||
          (atom.text != "yes" && atom.text != "no" && atom.text != "thru_hole_only")) {
        return std::unexpected(form_error("Expected known connect_pads mode atom", connect->start));
      }
      zone.connect_pads_mode = std::string(atom.text);
    }
    PCB_TRY(members, read_child_forms(source, *connect, limits.max_form_items, limits));
    for (const ProjectedForm& member : members) {
      PCB_TRY(values, read_form_atoms(source, member, limits.max_form_items, "max_form_items"));
      PCB_TRY(head, head_token(source, member));
      if (!head || head->kind != lexer::TokenKind::Symbol || !member.head ||
          *member.head != "clearance") {
        return std::unexpected(form_error("Expected connect_pads clearance child", member.start));
      }
      PCB_TRY(nested, read_child_forms(source, member, limits.max_form_items, limits));
      if (!nested.empty()) {
        return std::unexpected(form_error("Expected connect_pads clearance child", member.start));
      }
      if (values.size() != 1) {
        return std::unexpected(
            form_error("Expected one connect_pads clearance number", member.start));
      }
      if (values[0].kind != lexer::TokenKind::Integer &&
          values[0].kind != lexer::TokenKind::Float) {
        return std::unexpected(form_error("Expected connect_pads clearance number", member.start));
      }
      PCB_TRY(clearance, read_finite_number_atom(values[0], member));
      zone.connect_pads_clearance = clearance;
    }
  }

  Forms fill_children;
  if (const ProjectedForm* fill = find_child_form(children, "fill")) {
    PCB_TRY(atoms, read_form_atoms(source, *fill, 1));
    zone.fill_enabled = !atoms.empty() && atom_text(atoms[0]) == "yes";
    PCB_TRY(members, read_child_forms(source, *fill, limits.max_form_items, limits));
    fill_children = std::move(members);
  }
  for (const ProjectedForm& setting : fill_children) {
    if (!setting.head) continue;
    const std::string_view head = *setting.head;
    if (head == "mode") {
      PCB_TRY(mode, first_atom_text(source, setting));
      const std::string value = mode.value_or(std::string());
      if (value != "polygon") zone.unmodeled_fill_settings.push_back("mode=" + value);
    } else if (head != "thermal_gap" && head != "thermal_bridge_width" &&
               head != "island_removal_mode" && head != "island_area_min") {
      zone.unmodeled_fill_settings.emplace_back(head);
    }
  }

  PCB_TRY(geometry, read_zone_geometry(source, children, limits));
  zone.layer_properties = std::move(geometry.layer_properties);
  zone.polygons = std::move(geometry.polygons);
  zone.filled_polygons = std::move(geometry.filled_polygons);

  PCB_TRY(locked, child_flag(source, children, "locked"));
  zone.locked = locked;
  PCB_TRY(uuid, child_uuid_text(source, children));
  zone.uuid = std::move(uuid);
  PCB_TRY(name, child_text(source, children, "name"));
  zone.name = std::move(name);
  if (!hatch.empty()) zone.hatch_style = atom_text(hatch[0]);
  if (hatch.size() > 1) {
    PCB_TRY(pitch, read_finite_number_atom(hatch[1], *hatch_form));
    zone.hatch_pitch = pitch;
  }
  PCB_TRY(priority, child_integer(source, children, "priority"));
  zone.priority = priority.value_or(0);
  PCB_TRY(min_thickness, child_finite_number(source, children, "min_thickness"));
  zone.min_thickness = min_thickness.value_or(0.25);
  PCB_TRY(filled_areas, child_text(source, children, "filled_areas_thickness"));
  zone.filled_areas_thickness = filled_areas && *filled_areas == "yes";

  PCB_TRY(gap, child_finite_number(source, fill_children, "thermal_gap"));
  PCB_TRY(bridge, child_finite_number(source, fill_children, "thermal_bridge_width"));
  PCB_TRY(island_mode, child_integer(source, fill_children, "island_removal_mode"));
  PCB_TRY(island_area, child_finite_number(source, fill_children, "island_area_min"));
  zone.thermal_gap = gap.value_or(0.5);
  zone.thermal_bridge_width = bridge.value_or(0.5);
  zone.island_removal_mode = island_mode;
  zone.island_area_min = island_area;

  PCB_TRY(keepout, read_zone_keepout(source, children, limits));
  PCB_TRY(placement, read_zone_placement(source, children, limits));
  zone.keepout = std::move(keepout);
  zone.placement = std::move(placement);
  zone.span = form.span;
  return zone;
}

Read<TypedZone> read_pcb_zone_form(std::string_view source, const ProjectedForm& form,
                                   const PcbReadLimits& limits) {
  if (auto fast = plain::read_zone(source, form, limits)) return std::move(*fast);
  return read_pcb_zone_form_exact(source, form, limits);
}

}  // namespace kicad::pcb_file
