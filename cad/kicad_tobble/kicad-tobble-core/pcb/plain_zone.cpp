#include <algorithm>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/form_scan.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/plain_items.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/plain_values.hpp"

// The zone decoder, step by step as read_pcb_zone_form_exact; where that reader reports an
// error, this one gives up. Point lists, most of a zone's text, are passed over by the tree
// and read by the scanner's point-list reading, as the exact reader reads them.
namespace kicad::pcb_file::plain {
namespace {

bool keeps_zone_members(std::string_view head, std::uint64_t) { return head != "pts"; }

// flat_child_atoms: a form of bare-word head with atoms only.
std::optional<std::vector<const Node*>> flat_atoms(const Tree& tree, const Node& form,
                                                   const PcbReadLimits& limits) {
  if (form.atom_count > limits.max_form_items || form.form_count > limits.max_form_items ||
      form.form_count != 0 || lexer::classify_atom(form.text) != lexer::TokenKind::Symbol) {
    return std::nullopt;
  }
  std::vector<const Node*> out;
  for (const Node* member = tree.first(form); member; member = tree.next(*member)) {
    out.push_back(member);
  }
  return out;
}

std::optional<std::optional<TypedZoneKeepout>> keepout(const Tree& tree, const Node& zone,
                                                       const PcbReadLimits& limits) {
  static constexpr std::string_view kNames[] = {"tracks", "vias", "pads", "copperpour",
                                                "footprints"};
  std::optional<TypedZoneKeepout> out;
  for (const Node* form = tree.first(zone); form; form = tree.next(*form)) {
    if (!form->is_form() || form->text != "keepout") continue;
    if (!out) out.emplace();
    if (form->atom_count != 0 || form->form_count > limits.max_form_items) return std::nullopt;
    out->pads = "allowed";
    out->footprints = "allowed";
    out->declared[2] = false;
    out->declared[4] = false;
    std::string* fields[] = {&out->tracks, &out->vias, &out->pads, &out->copperpour,
                             &out->footprints};
    for (const Node* rule = tree.first(*form); rule; rule = tree.next(*rule)) {
      PLAIN_TRY(atoms, flat_atoms(tree, *rule, limits));
      if (atoms.size() != 1 ||
          !(atoms[0]->is_symbol("allowed") || atoms[0]->is_symbol("not_allowed"))) {
        return std::nullopt;
      }
      const auto name = std::find(std::begin(kNames), std::end(kNames), rule->text);
      if (name == std::end(kNames)) return std::nullopt;
      const auto index = static_cast<std::size_t>(name - std::begin(kNames));
      *fields[index] = std::string(atoms[0]->text);
      out->declared[index] = true;
    }
  }
  return out;
}

std::optional<std::optional<TypedZonePlacement>> placement(const Tree& tree, const Node& zone,
                                                           const PcbReadLimits& limits) {
  const Node* form = nullptr;
  for (const Node* member = tree.first(zone); member; member = tree.next(*member)) {
    if (!member->is_form() || member->text != "placement") continue;
    if (form) return std::nullopt;  // repeated
    form = member;
  }
  if (!form) return std::optional<TypedZonePlacement>();
  if (form->atom_count != 0 || form->form_count > limits.max_form_items) return std::nullopt;
  TypedZonePlacement out;
  for (const Node* member = tree.first(*form); member; member = tree.next(*member)) {
    PLAIN_TRY(atoms, flat_atoms(tree, *member, limits));
    if (atoms.size() != 1) return std::nullopt;
    const Node& value = *atoms[0];
    if (member->text == "enabled") {
      if (!value.is_symbol("yes") && !value.is_symbol("no")) return std::nullopt;
      out.enabled = value.text == "yes";
      out.has_enabled = true;
      continue;
    }
    ZonePlacementSourceType type;
    if (member->text == "sheetname") {
      type = ZonePlacementSourceType::Sheetname;
    } else if (member->text == "component_class") {
      type = ZonePlacementSourceType::ComponentClass;
    } else if (member->text == "group") {
      type = ZonePlacementSourceType::Group;
    } else {
      return std::nullopt;
    }
    if (value.kind != lexer::TokenKind::Symbol && value.kind != lexer::TokenKind::QuotedString) {
      return std::nullopt;
    }
    out.source_type = type;
    out.source = text(value);
  }
  return std::optional<TypedZonePlacement>(std::move(out));
}

std::optional<bool> island(const Tree& tree, const Node& polygon, const PcbReadLimits& limits) {
  const Node* first = nullptr;
  for (const Node* member = tree.first(polygon); member; member = tree.next(*member)) {
    if (!member->is_form() || member->text != "island") continue;
    if (first) return std::nullopt;  // repeated
    first = member;
  }
  if (!first) return false;
  if (first->form_count != 0 || lexer::classify_atom(first->text) != lexer::TokenKind::Symbol ||
      first->atom_count > limits.max_form_items || first->atom_count > 1) {
    return std::nullopt;
  }
  const Node* word = tree.first_atom(*first);
  if (!word) return true;
  if (word->is_symbol("yes") || word->is_symbol("true")) return true;
  if (word->is_symbol("no") || word->is_symbol("false")) return false;
  return std::nullopt;
}

// read_zone_points for lists the point-list reading takes.
std::optional<std::vector<ZonePoint>> points(std::string_view source, std::uint64_t base,
                                             const Tree& tree, const Node& polygon,
                                             const PcbReadLimits& limits, std::uint64_t& total) {
  const Node* pts = tree.child(polygon, "pts");
  if (!pts) return std::vector<ZonePoint>();
  const std::uint64_t remaining =
      limits.max_zone_points > total ? limits.max_zone_points - total : 0;
  const std::uint64_t start = base + pts->offset;
  auto plain = scan::plain_points(source.substr(start, pts->end - pts->offset), remaining, limits,
                                  source.size() - start);
  if (!plain) return std::nullopt;
  total += plain->size();
  return plain;
}

}  // namespace

std::optional<TypedZone> read_zone(std::string_view source, const ProjectedForm& form,
                                   const PcbReadLimits& limits) {
  const Tree* tree = read_tree(source, form, limits, {64, keeps_zone_members});
  if (!tree) return std::nullopt;
  const Node& item = tree->root();
  if (item.form_count > limits.max_form_items) return std::nullopt;
  const Values values(*tree, form);
  TypedZone zone;
  if (const Node* layers = tree->child(item, "layers")) {
    PLAIN_TRY(names, values.atom_texts(*layers, limits.max_layers));
    zone.layers = std::move(names);
    zone.layers_plural = !zone.layers.empty();
  }
  if (!zone.layers_plural) {
    if (auto layer = values.child_text(item, "layer")) zone.layers.push_back(std::move(*layer));
  }
  if (const Node* net_name = tree->child(item, "net_name")) {
    zone.has_net_name_form = true;
    zone.net_name_text = values.first_atom_text(*net_name).value_or(std::string());
  }
  PLAIN_TRY(net, values.net_child(item, kNoBound));
  zone.net = std::move(net);
  if (zone.has_net_name_form) zone.net.name = zone.net_name_text;

  const Node* hatch = tree->child(item, "hatch");
  std::pair<const Node*, const Node*> hatch_atoms{nullptr, nullptr};
  if (hatch) {
    if (hatch->atom_count > 2) return std::nullopt;
    hatch_atoms = tree->first_two_atoms(*hatch);
  }

  if (const Node* connect = tree->child(item, "connect_pads")) {
    if (connect->atom_count > limits.max_form_items ||
        connect->form_count > limits.max_form_items) {
      return std::nullopt;
    }
    for (const Node* member = tree->first(*connect); member; member = tree->next(*member)) {
      if (member->is_form()) {
        PLAIN_TRY(atoms, flat_atoms(*tree, *member, limits));
        if (member->text != "clearance" || atoms.size() != 1) return std::nullopt;
        const Node& value = *atoms[0];
        if (value.kind != lexer::TokenKind::Integer && value.kind != lexer::TokenKind::Float) {
          return std::nullopt;
        }
        PLAIN_TRY(clearance, finite_number(value));
        zone.connect_pads_clearance = clearance;
      } else {
        if (!member->is_symbol("yes") && !member->is_symbol("no") &&
            !member->is_symbol("thru_hole_only")) {
          return std::nullopt;
        }
        zone.connect_pads_mode = std::string(member->text);
      }
    }
  }

  const Node* fill = tree->child(item, "fill");
  if (fill) {
    if (fill->atom_count > 1 || fill->form_count > limits.max_form_items) return std::nullopt;
    const Node* enabled = tree->first_atom(*fill);
    zone.fill_enabled = enabled && text(*enabled) == "yes";
    for (const Node* setting = tree->first(*fill); setting; setting = tree->next(*setting)) {
      if (!setting->is_form()) continue;
      const std::string_view head = setting->text;
      if (head == "mode") {
        const std::string value = values.first_atom_text(*setting).value_or(std::string());
        if (value != "polygon") zone.unmodeled_fill_settings.push_back("mode=" + value);
      } else if (head != "thermal_gap" && head != "thermal_bridge_width" &&
                 head != "island_removal_mode" && head != "island_area_min") {
        zone.unmodeled_fill_settings.emplace_back(head);
      }
    }
  }

  std::uint64_t total = 0;
  for (const Node* child = tree->first(item); child; child = tree->next(*child)) {
    if (!child->is_form()) continue;
    const std::string_view head = child->text;
    if (head == "property") return std::nullopt;  // per-layer properties: the exact reader's
    if (head != "polygon" && head != "filled_polygon") continue;
    if (zone.polygons.size() + zone.filled_polygons.size() >= limits.max_zone_polygons ||
        child->form_count > limits.max_form_items) {
      return std::nullopt;
    }
    if (head == "polygon") {
      PLAIN_TRY(outline, points(source, form.span.start, *tree, *child, limits, total));
      zone.polygons.push_back({std::move(outline), values.span(*child)});
      continue;
    }
    TypedZoneFilledPolygon filled;
    filled.layer = values.child_text(*child, "layer").value_or(std::string());
    PLAIN_TRY(is_island, island(*tree, *child, limits));
    filled.island = is_island;
    PLAIN_TRY(outline, points(source, form.span.start, *tree, *child, limits, total));
    filled.points = std::move(outline);
    filled.span = values.span(*child);
    zone.filled_polygons.push_back(std::move(filled));
  }

  zone.locked = values.child_flag(item, "locked");
  zone.uuid = values.child_uuid_text(item);
  zone.name = values.child_text(item, "name");
  if (hatch_atoms.first) zone.hatch_style = text(*hatch_atoms.first);
  if (hatch_atoms.second) {
    PLAIN_TRY(pitch, finite_number(*hatch_atoms.second));
    zone.hatch_pitch = pitch;
  }
  PLAIN_TRY(priority, values.child_integer(item, "priority"));
  zone.priority = priority.value_or(0);
  PLAIN_TRY(min_thickness, values.child_number(item, "min_thickness"));
  zone.min_thickness = min_thickness.value_or(0.25);
  const auto filled_areas = values.child_text(item, "filled_areas_thickness");
  zone.filled_areas_thickness = filled_areas && *filled_areas == "yes";

  if (fill) {
    PLAIN_TRY(gap, values.child_number(*fill, "thermal_gap"));
    PLAIN_TRY(bridge, values.child_number(*fill, "thermal_bridge_width"));
    PLAIN_TRY(island_mode, values.child_integer(*fill, "island_removal_mode"));
    PLAIN_TRY(island_area, values.child_number(*fill, "island_area_min"));
    zone.thermal_gap = gap.value_or(0.5);
    zone.thermal_bridge_width = bridge.value_or(0.5);
    zone.island_removal_mode = island_mode;
    zone.island_area_min = island_area;
  }

  PLAIN_TRY(rules, keepout(*tree, item, limits));
  PLAIN_TRY(placed, placement(*tree, item, limits));
  zone.keepout = std::move(rules);
  zone.placement = std::move(placed);
  zone.span = form.span;
  return zone;
}

}  // namespace kicad::pcb_file::plain
