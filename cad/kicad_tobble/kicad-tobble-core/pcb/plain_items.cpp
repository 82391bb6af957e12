#include "cad/kicad_tobble/kicad-tobble-core/pcb/plain_items.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

#include <algorithm>
#include <type_traits>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/plain_values.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/sexpr/number_text.hpp"

// Each decoder follows its exact reader step by step; where the exact reader reports an
// error, the decoder gives up instead (a bare `return std::nullopt`), so the two cannot
// disagree on a result, only on who produces it.
namespace kicad::pcb_file::plain {
namespace {

// ---- Tracks ---------------------------------------------------------------------------

// resolve_route_locked: bare "locked" atoms, each right before a child form, and locked
// child forms of one boolean word; the last one in source order wins.
std::optional<bool> route_locked(const Values& values, const Node& item,
                                 const PcbReadLimits& limits) {
  const Tree& tree = values.tree();
  bool locked = false;
  for (const Node* member = tree.first(item); member; member = tree.next(*member)) {
    if (!member->is_form()) {
      if (!member->is_symbol("locked")) continue;
      const Node* after = tree.next(*member);
      if (!after || !after->is_form()) return std::nullopt;  // not before a declaration
      locked = true;
      continue;
    }
    if (member->text != "locked") continue;
    if (member->atom_count > limits.max_form_items || member->form_count > limits.max_form_items ||
        member->form_count != 0 || member->atom_count > 1) {
      return std::nullopt;
    }
    const Node* word = tree.first_atom(*member);
    if (!word) {
      locked = true;
    } else if (word->is_symbol("yes") || word->is_symbol("true")) {
      locked = true;
    } else if (word->is_symbol("no") || word->is_symbol("false")) {
      locked = false;
    } else {
      return std::nullopt;
    }
  }
  return locked;
}

template <class Track>
std::optional<Track> read_track(std::string_view source, const ProjectedForm& form,
                                const PcbReadLimits& limits) {
  const Tree* tree = read_tree(source, form, limits);
  if (!tree) return std::nullopt;
  const Node& item = tree->root();
  if (item.atom_count > limits.max_form_items || item.form_count > limits.max_form_items) {
    return std::nullopt;
  }
  const Values values(*tree, form);
  Track out;
  PLAIN_TRY(start, values.required_child_coordinate(item, "start"));
  out.start = start;
  if constexpr (std::is_same_v<Track, KicadPcbArcTrack>) {
    PLAIN_TRY(mid, values.required_child_coordinate(item, "mid"));
    out.mid = mid;
  }
  PLAIN_TRY(end, values.required_child_coordinate(item, "end"));
  out.end = end;
  PLAIN_TRY(width, values.child_number(item, "width"));
  out.width = width;
  out.layer = values.child_text(item, "layer");
  if (tree->child(item, "layers")) {
    PLAIN_TRY(layers, values.child_atom_texts(item, "layers", limits.max_form_items));
    out.layers = std::move(layers);
  }
  PLAIN_TRY(margin, values.child_number(item, "solder_mask_margin"));
  out.solder_mask_margin = margin;
  PLAIN_TRY(locked, route_locked(values, item, limits));
  out.locked = locked;
  out.net = values.net_child_unbounded(item);
  out.uuid = values.child_uuid_text(item);
  out.span = form.span;
  return out;
}

// ---- Vias -----------------------------------------------------------------------------

TypedTriState yes_no_child(const Values& values, const Node& form, std::string_view head) {
  const auto text = values.child_text(form, head);
  if (!text) return TypedTriState();
  const std::string lowered = ascii_lower(*text);
  if (lowered == "yes") return TypedTriState(true);
  if (lowered == "no") return TypedTriState(false);
  return TypedTriState();
}

std::optional<std::optional<TypedViaTreatment>> treatment(const Values& values, const Node& item,
                                                          std::string_view head,
                                                          const PcbReadLimits& limits) {
  const Node* form = values.tree().child(item, head);
  if (!form) return std::optional<TypedViaTreatment>();
  if (form->form_count > limits.max_tenting_items) return std::nullopt;
  const TypedTriState front = yes_no_child(values, *form, "front");
  const TypedTriState back = yes_no_child(values, *form, "back");
  if (!front && !back) return std::optional<TypedViaTreatment>();
  return std::optional<TypedViaTreatment>(TypedViaTreatment{front, back, values.span(*form)});
}

}  // namespace

// ---- Footprint texts ------------------------------------------------------------------

std::optional<TypedPrimaryPlacement> primary_at(const Tree& tree, const Node& at,
                                                const PcbReadLimits& limits) {
  if (at.atom_count > limits.max_form_items || at.form_count > limits.max_form_items ||
      at.form_count != 0) {
    return std::nullopt;
  }
  const Node* atoms[4] = {nullptr, nullptr, nullptr, nullptr};
  std::size_t count = 0;
  for (const Node* member = tree.first(at); member && count < 4; member = tree.next(*member)) {
    atoms[count++] = member;  // no child forms here: every member is an atom
  }
  TypedPrimaryPlacement out;
  if (count < 2) return std::nullopt;
  PLAIN_TRY(x, finite_number(*atoms[0]));
  PLAIN_TRY(y, finite_number(*atoms[1]));
  out.x = x;
  out.y = y;
  std::size_t trailing = 2;
  if (count > 2 && text(*atoms[2]) != "unlocked") {
    PLAIN_TRY(angle, finite_number(*atoms[2]));
    out.angle = angle;
    trailing = 3;
  }
  if (at.atom_count > trailing) {
    const Node& word = *atoms[trailing];
    if (!word.is_symbol("unlocked") || at.atom_count > trailing + 1) return std::nullopt;
    out.unlocked = true;
  }
  return out;
}

namespace {

// read_text_color.
std::optional<std::optional<TypedTextColor>> text_color(const Tree& tree, const Node& font,
                                                        std::uint64_t atom_limit) {
  const Node* form = tree.child(font, "color");
  if (!form) return std::optional<TypedTextColor>();
  if (form->atom_count > std::min<std::uint64_t>(atom_limit, 4)) return std::nullopt;
  if (form->atom_count < 4) return std::optional<TypedTextColor>();
  const Node* atoms[4] = {nullptr, nullptr, nullptr, nullptr};
  std::size_t count = 0;
  for (const Node* member = tree.first(*form); member; member = tree.next(*member)) {
    if (!member->is_form()) atoms[count++] = member;
  }
  PLAIN_TRY(red, integer(*atoms[0]));
  PLAIN_TRY(green, integer(*atoms[1]));
  PLAIN_TRY(blue, integer(*atoms[2]));
  PLAIN_TRY(alpha, finite_number(*atoms[3]));
  return std::optional<TypedTextColor>(TypedTextColor{red, green, blue, alpha});
}

bool has_symbol_member(const Tree& tree, const Node& form, std::string_view word) {
  for (const Node* member = tree.first(form); member; member = tree.next(*member)) {
    if (member->is_symbol(word)) return true;
  }
  return false;
}

// read_text_effects_form.
std::optional<std::optional<TypedTextEffects>> text_effects(const Values& values, const Node& item,
                                                            const PcbReadLimits& limits) {
  const Tree& tree = values.tree();
  const Node* effects = tree.child(item, "effects");
  if (!effects) return std::optional<TypedTextEffects>();
  if (effects->atom_count > std::min<std::uint64_t>(limits.max_effects_items, 64) ||
      effects->form_count > limits.max_effects_items) {
    return std::nullopt;
  }
  TypedTextEffects out;
  PLAIN_TRY(justify, values.child_atom_texts(*effects, "justify", limits.max_justify_atoms));
  out.justify = std::move(justify);
  if (const Node* font = tree.child(*effects, "font")) {
    if (font->atom_count > std::min<std::uint64_t>(limits.max_font_items, 64) ||
        font->form_count > limits.max_font_items) {
      return std::nullopt;
    }
    if (const Node* size = tree.child(*font, "size")) {
      if (size->atom_count > std::min<std::uint64_t>(limits.max_font_items, 2)) {
        return std::nullopt;
      }
      const auto [height, width] = tree.first_two_atoms(*size);
      if (height) {
        PLAIN_TRY(value, finite_number(*height));
        out.font.height = value;
      }
      if (width) {
        PLAIN_TRY(value, finite_number(*width));
        out.font.width = value;
      }
    }
    out.font.face = values.child_text(*font, "face");
    PLAIN_TRY(thickness, values.child_number(*font, "thickness"));
    out.font.thickness = thickness;
    out.font.bold = has_symbol_member(tree, *font, "bold") || values.child_flag(*font, "bold");
    out.font.italic =
        has_symbol_member(tree, *font, "italic") || values.child_flag(*font, "italic");
    PLAIN_TRY(line_spacing, values.child_number(*font, "line_spacing"));
    out.font.line_spacing = line_spacing;
    PLAIN_TRY(color, text_color(tree, *font, limits.max_font_items));
    out.font.color = color;
  }
  out.hide = has_symbol_member(tree, *effects, "hide") || values.child_flag(*effects, "hide");
  out.href = values.child_text(*effects, "href");
  out.span = values.span(*effects);
  return std::optional<TypedTextEffects>(std::move(out));
}

// A bare word among the atoms after the first two.
bool trailing_symbol(const Tree& tree, const Node& item, std::string_view word) {
  std::size_t index = 0;
  for (const Node* member = tree.first(item); member; member = tree.next(*member)) {
    if (member->is_form()) continue;
    if (index++ >= 2 && member->is_symbol(word)) return true;
  }
  return false;
}

std::optional<TypedFootprintText> footprint_text(std::string_view source,
                                                 const PcbFootprintChildEntry& entry,
                                                 const PcbReadLimits& limits, bool property) {
  const ProjectedForm& form = entry.form;
  const Tree* tree = read_tree(source, form, limits);
  if (!tree) return std::nullopt;
  const Node& item = tree->root();
  if (item.atom_count > std::min<std::uint64_t>(limits.max_form_items, 256) ||
      item.form_count > limits.max_form_items) {
    return std::nullopt;
  }
  const Values values(*tree, form);
  TypedFootprintText out;
  if (const Node* at = tree->child(item, "at")) {
    PLAIN_TRY(placement, primary_at(*tree, *at, limits));
    out.placement = placement;
  }
  out.placement_complete = property && tree->child(item, "at") && tree->child(item, "layer");
  PLAIN_TRY(effects, text_effects(values, item, limits));
  if (effects) out.effects = std::move(*effects);
  if (const Node* layer = tree->child(item, "layer")) {
    if (layer->atom_count > std::min<std::uint64_t>(limits.max_form_items, 8)) return std::nullopt;
    if (const Node* name = tree->first_atom(*layer)) {
      out.layer = text(*name);
      out.knockout = has_symbol_member(*tree, *layer, "knockout");
    }
  }
  const auto [name, value] = tree->first_two_atoms(item);
  if (!name || !value) return std::nullopt;
  out.name = text(*name);
  out.value = text(*value);
  out.hide =
      trailing_symbol(*tree, item, "hide") || values.child_flag(item, "hide") || out.effects.hide;
  out.unlocked = trailing_symbol(*tree, item, "unlocked") || values.child_flag(item, "unlocked");
  if (const Node* cache = tree->child(item, "render_cache")) {
    out.render_cache_span = values.span(*cache);
  }
  out.uuid = values.child_uuid_text(item);
  out.span = form.span;
  out.footprint_index = entry.footprint_index;
  return out;
}

// ---- Graphics -------------------------------------------------------------------------

// Child heads a graphic reads itself; others are listed as unsupported.
bool is_common_graphic_member(std::string_view head) {
  static constexpr std::string_view kCommon[] = {"at",
                                                 "mid",
                                                 "end",
                                                 "pts",
                                                 "net",
                                                 "fill",
                                                 "uuid",
                                                 "start",
                                                 "width",
                                                 "layer",
                                                 "center",
                                                 "layers",
                                                 "tstamp",
                                                 "locked",
                                                 "border",
                                                 "radius",
                                                 "solder_mask_margin"};
  return std::find(std::begin(kCommon), std::end(kCommon), head) != std::end(kCommon);
}

// read_polygon_points, for lists of xy points.
std::optional<std::vector<PolygonElement>> polygon_points(const Tree& tree, const Node& pts,
                                                          const PcbReadLimits& limits) {
  if (pts.form_count > limits.max_graphic_points) return std::nullopt;
  std::vector<PolygonElement> out;
  out.reserve(pts.form_count);
  for (const Node* member = tree.first(pts); member; member = tree.next(*member)) {
    if (!member->is_form()) continue;
    if (member->text != "xy" || member->form_count != 0 || member->atom_count != 2) {
      return std::nullopt;
    }
    if (out.size() + 1 > limits.max_graphic_points) return std::nullopt;
    const auto [first, second] = tree.first_two_atoms(*member);
    PLAIN_TRY(x, finite_number(*first));
    PLAIN_TRY(y, finite_number(*second));
    out.emplace_back(geom::FloatPoint2D{x, y});
  }
  return out;
}

// read_graphic_locked for graphics other than texts.
std::optional<bool> graphic_locked(const Tree& tree, const Node& item,
                                   const PcbReadLimits& limits) {
  bool locked = false;
  bool atom_seen = false;
  bool form_seen = false;
  for (const Node* member = tree.first(item); member; member = tree.next(*member)) {
    if (member->is_form()) {
      form_seen = true;
      continue;
    }
    if (member->is_symbol("locked")) {
      if (atom_seen || form_seen) return std::nullopt;  // not the first atom, or after geometry
      locked = true;
    }
    atom_seen = true;
  }
  for (const Node* member = tree.first(item); member; member = tree.next(*member)) {
    if (!member->is_form() || member->text != "locked") continue;
    if (member->atom_count > limits.max_form_items || member->form_count > limits.max_form_items ||
        member->form_count != 0 || member->atom_count > 1) {
      return std::nullopt;
    }
    const Node* word = tree.first_atom(*member);
    if (!word || word->is_symbol("yes") || word->is_symbol("true")) {
      locked = true;
    } else if (word->is_symbol("no") || word->is_symbol("false")) {
      locked = false;
    } else {
      return std::nullopt;
    }
  }
  return locked;
}

// ---- Footprints -----------------------------------------------------------------------

// The footprint's own children that its readers look into; the members of the others
// (pads, graphics, texts, models and the like) are checked but not kept.
bool footprint_reads_into(std::string_view head, std::uint64_t depth) {
  if (depth != 1) return true;
  static constexpr std::string_view kHeads[] = {"at",
                                                "property",
                                                "uuid",
                                                "tstamp",
                                                "path",
                                                "layer",
                                                "sheetname",
                                                "sheetfile",
                                                "descr",
                                                "tags",
                                                "attr",
                                                "private_layers",
                                                "component_classes",
                                                "jumper_pad_groups",
                                                "net_tie_pad_groups",
                                                "zone_connect",
                                                "clearance",
                                                "thermal_gap",
                                                "thermal_width",
                                                "solder_mask_margin",
                                                "solder_paste_margin",
                                                "solder_paste_margin_ratio",
                                                "locked",
                                                "embedded_fonts",
                                                "duplicate_pad_numbers_are_jumpers"};
  return std::find(std::begin(kHeads), std::end(kHeads), head) != std::end(kHeads);
}

bool sheet_attrs_read_into(std::string_view head, std::uint64_t depth) {
  if (depth != 1) return true;
  static constexpr std::string_view kHeads[] = {"at",        "layer",     "locked", "path",
                                                "sheetname", "sheetfile", "uuid",   "tstamp"};
  return std::find(std::begin(kHeads), std::end(kHeads), head) != std::end(kHeads);
}

std::string_view trim(std::string_view text) {
  const auto space = [](char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f' || ch == '\v';
  };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<KicadPcbSegment> read_segment(std::string_view source, const ProjectedForm& form,
                                            const PcbReadLimits& limits) {
  return read_track<KicadPcbSegment>(source, form, limits);
}

std::optional<KicadPcbArcTrack> read_arc_track(std::string_view source, const ProjectedForm& form,
                                               const PcbReadLimits& limits) {
  return read_track<KicadPcbArcTrack>(source, form, limits);
}

std::optional<TypedVia> read_via(std::string_view source, const ProjectedForm& form,
                                 const PcbReadLimits& limits) {
  const Tree* tree = read_tree(source, form, limits);
  if (!tree) return std::nullopt;
  const Node& item = tree->root();
  if (item.atom_count > limits.max_via_atoms || item.form_count > limits.max_via_padstack_forms) {
    return std::nullopt;
  }
  // Members read by readers of their own, left to the exact reader.
  for (const std::string_view head :
       {"backdrill", "tertiary_drill", "front_post_machining", "back_post_machining",
        "zone_layer_connections", "padstack"}) {
    if (tree->child(item, head)) return std::nullopt;
  }
  const Values values(*tree, form);
  TypedVia via;
  PLAIN_TRY(at, values.child_number_pair_or_zero(item, "at"));
  via.at = at;
  PLAIN_TRY(size, values.child_number(item, "size"));
  PLAIN_TRY(drill, values.child_number(item, "drill"));
  via.size = size.value_or(0);
  via.drill = drill.value_or(0);
  PLAIN_TRY(layers, values.child_atom_texts(item, "layers", limits.max_layers));
  via.layers = std::move(layers);
  const auto free = values.child_text(item, "free");
  via.free = free && word_is_yes(*free);
  PLAIN_TRY(tenting, treatment(values, item, "tenting", limits));
  PLAIN_TRY(covering, treatment(values, item, "covering", limits));
  PLAIN_TRY(plugging, treatment(values, item, "plugging", limits));
  via.tenting = tenting;
  via.covering = covering;
  via.plugging = plugging;
  via.capping = yes_no_child(values, item, "capping");
  via.filling = yes_no_child(values, item, "filling");
  via.net = values.net_child_unbounded(item);
  via.uuid = values.child_uuid_text(item);
  for (const std::string_view word : {"blind", "buried", "micro"}) {
    bool present = false;
    for (const Node* member = tree->first(item); member; member = tree->next(*member)) {
      present = present || (!member->is_form() && member->text == word);
    }
    if (present) {
      via.via_type = std::string(word);
      break;
    }
  }
  via.remove_unused_layers = values.child_tristate_flag(item, "remove_unused_layers");
  via.keep_end_layers = values.child_tristate_flag(item, "keep_end_layers");
  via.start_end_only = values.child_tristate_flag(item, "start_end_only");
  via.span = form.span;
  return via;
}

std::optional<TypedPad> read_pad(std::string_view source, const PcbFootprintChildEntry& entry,
                                 const PcbReadLimits& limits) {
  const ProjectedForm& form = entry.form;
  const Tree* tree = read_tree(source, form, limits);
  if (!tree) return std::nullopt;
  const Node& item = tree->root();
  if (item.atom_count > limits.max_pad_atoms || item.form_count > limits.max_pad_member_forms) {
    return std::nullopt;
  }
  // Custom shapes, padstacks and the drilling features have readers of their own; pads
  // with them are left to the exact reader.
  for (const std::string_view head :
       {"options", "primitives", "padstack", "teardrops", "backdrill", "tertiary_drill",
        "front_post_machining", "back_post_machining", "zone_layer_connections"}) {
    if (tree->child(item, head)) return std::nullopt;
  }
  const Values values(*tree, form);
  TypedPad pad;
  PLAIN_TRY(at, values.child_number_triple_or(item, "at", {0, 0, 0}, limits.max_pad_atoms));
  pad.at = {at.x, at.y, at.z};
  PLAIN_TRY(size, values.child_number_pair_or(item, "size", {0, 0}));
  pad.size = size;
  if (const Node* delta = tree->child(item, "rect_delta")) {
    const auto [x, y] = tree->first_two_atoms(*delta);
    if (x && y) {
      PLAIN_TRY(dx, finite_number(*x));
      PLAIN_TRY(dy, finite_number(*y));
      pad.rect_delta = geom::FloatPoint2D{dx, dy};
    }
  }
  const Node* atoms[3] = {nullptr, nullptr, nullptr};
  std::size_t count = 0;
  for (const Node* member = tree->first(item); member && count < 3; member = tree->next(*member)) {
    if (!member->is_form()) atoms[count++] = member;
  }
  if (count < 3) return std::nullopt;
  pad.kind = text(*atoms[1]);
  if (const Node* drill = tree->child(item, "drill")) {
    if (drill->atom_count > 3 || drill->form_count > 4) return std::nullopt;
    const Node* parts[3] = {nullptr, nullptr, nullptr};
    std::size_t found = 0;
    for (const Node* member = tree->first(*drill); member; member = tree->next(*member)) {
      if (!member->is_form()) parts[found++] = member;
    }
    if (found > 0) {
      TypedDrill typed;
      std::size_t first = 0;
      if (text(*parts[0]) == "oval") {
        typed.oval = true;
        first = 1;
      }
      if (found > first) {
        PLAIN_TRY(diameter, finite_number(*parts[first]));
        typed.diameter = diameter;
        if (typed.oval && found == 3) {
          PLAIN_TRY(second, finite_number(*parts[2]));
          typed.second_diameter = second;
        }
        PLAIN_TRY(offset, values.child_number_pair_or(*drill, "offset", {0, 0}));
        typed.offset = offset;
        pad.drill = typed;
      }
    }
  }
  pad.plating = !pad.drill                   ? PadPlating::NoDrill
                : pad.kind == "np_thru_hole" ? PadPlating::NonPlated
                                             : PadPlating::Plated;
  pad.number = text(*atoms[0]);
  pad.shape = text(*atoms[2]);
  if (tree->child(item, "layers")) {
    pad.has_layers = true;
    PLAIN_TRY(layers, values.child_atom_texts(item, "layers", limits.max_layers));
    pad.layers = std::move(layers);
  }
  PLAIN_TRY(net, values.net_child(item, limits.max_pad_atoms));
  pad.net = std::move(net);
  pad.uuid = values.child_uuid_text(item);
  pad.pinfunction = values.child_text(item, "pinfunction");
  pad.pintype = values.child_text(item, "pintype");
  PLAIN_TRY(die_length, values.child_number(item, "die_length"));
  PLAIN_TRY(roundrect_rratio, values.child_number(item, "roundrect_rratio"));
  PLAIN_TRY(chamfer_ratio, values.child_number(item, "chamfer_ratio"));
  PLAIN_TRY(chamfer, values.child_atom_texts(item, "chamfer", limits.max_chamfer_corners));
  PLAIN_TRY(mask, values.child_number(item, "solder_mask_margin"));
  PLAIN_TRY(paste, values.child_number(item, "solder_paste_margin"));
  PLAIN_TRY(paste_ratio, values.child_number(item, "solder_paste_margin_ratio"));
  const auto clearance = values.child_text(item, "clearance");
  PLAIN_TRY(bridge_width, values.child_number(item, "thermal_bridge_width"));
  PLAIN_TRY(bridge_angle, values.child_number(item, "thermal_bridge_angle"));
  PLAIN_TRY(gap, values.child_number(item, "thermal_gap"));
  PLAIN_TRY(zone_connect, values.child_integer(item, "zone_connect"));
  pad.die_length = die_length;
  pad.roundrect_rratio = roundrect_rratio;
  pad.chamfer_ratio = chamfer_ratio;
  pad.chamfer = std::move(chamfer);
  pad.solder_mask_margin = mask;
  pad.solder_paste_margin = paste;
  pad.solder_paste_margin_ratio = paste_ratio;
  pad.clearance = clearance ? sexpr::parse_float_text(*clearance) : std::nullopt;
  pad.thermal_bridge_width = bridge_width;
  pad.thermal_bridge_angle = bridge_angle;
  pad.thermal_gap = gap;
  pad.zone_connect = zone_connect;
  pad.remove_unused_layers = values.child_tristate_flag(item, "remove_unused_layers");
  pad.keep_end_layers = values.child_tristate_flag(item, "keep_end_layers");
  pad.footprint_index = entry.footprint_index;
  pad.span = form.span;
  return pad;
}

std::optional<TypedFootprintText> read_footprint_text(std::string_view source,
                                                      const PcbFootprintChildEntry& entry,
                                                      const PcbReadLimits& limits) {
  return footprint_text(source, entry, limits, false);
}

std::optional<TypedFootprintText> read_footprint_property(std::string_view source,
                                                          const PcbFootprintChildEntry& entry,
                                                          const PcbReadLimits& limits) {
  return footprint_text(source, entry, limits, true);
}

std::optional<KicadPcbGraphic> read_graphic(std::string_view source, const ProjectedForm& form,
                                            const PcbReadLimits& limits) {
  KicadPcbGraphic out;
  out.kind = form.head ? classify_graphic_head(*form.head) : GraphicKind::Other;
  if (out.kind == GraphicKind::Other || out.kind == GraphicKind::Text ||
      out.kind == GraphicKind::TextBox) {
    return std::nullopt;
  }
  const Tree* tree = read_tree(source, form, limits);
  if (!tree) return std::nullopt;
  const Node& item = tree->root();
  if (item.text != *form.head || item.atom_count > limits.max_form_items ||
      item.form_count > limits.max_form_items) {
    return std::nullopt;
  }
  const Values values(*tree, form);
  if (const Node* pts = tree->child(item, "pts")) {
    PLAIN_TRY(elements, polygon_points(*tree, *pts, limits));
    out.elements = std::move(elements);
    out.points.reserve(out.elements.size());
    for (const PolygonElement& element : out.elements)
      out.points.push_back(std::get<geom::FloatPoint2D>(element));
  }
  for (const Node* child = tree->first(item); child; child = tree->next(*child)) {
    if (!child->is_form()) continue;
    if (child->text == "stroke") {
      if (child->form_count > std::min<std::uint64_t>(limits.max_form_items, 16)) {
        return std::nullopt;
      }
      if (tree->child(*child, "width")) {
        PLAIN_TRY(width, values.child_number(*child, "width"));
        if (!width) return std::nullopt;
        out.width = *width;
        out.width_present = true;
      }
      if (const Node* type = tree->child(*child, "type")) {
        if (auto text = values.first_atom_text(*type)) out.stroke_type = std::move(text);
      }
    } else if (child->text == "width") {
      const Node* token = tree->first_atom(*child);
      if (!token) return std::nullopt;
      PLAIN_TRY(width, finite_number(*token));
      out.width = width;
      out.width_present = true;
    }
  }
  if (const Node* fill = tree->child(item, "fill")) {
    auto value = values.first_atom_text(*fill);
    if (!value) return std::nullopt;
    out.fill = std::move(value);
  }
  if (has_symbol_member(*tree, item, "border")) {
    out.border = true;
  } else if (const Node* border = tree->child(item, "border")) {
    const auto value = values.first_atom_text(*border);
    out.border = !value || *value == "yes";
  }
  for (const Node* child = tree->first(item); child; child = tree->next(*child)) {
    if (!child->is_form() || is_common_graphic_member(child->text)) continue;
    if (child->text == "stroke") {
      if (child->form_count > limits.max_form_items) return std::nullopt;
      for (const Node* member = tree->first(*child); member; member = tree->next(*member)) {
        if (!member->is_form() || member->text == "width" || member->text == "type") continue;
        out.unsupported_members.push_back("stroke." + std::string(member->text));
      }
      continue;
    }
    out.unsupported_members.emplace_back(child->text);
  }
  PLAIN_TRY(at, values.optional_child_coordinate(item, "at"));
  PLAIN_TRY(start, values.optional_child_coordinate(item, "start"));
  PLAIN_TRY(mid, values.optional_child_coordinate(item, "mid"));
  PLAIN_TRY(end, values.optional_child_coordinate(item, "end"));
  PLAIN_TRY(center, values.optional_child_coordinate(item, "center"));
  out.at = at;
  out.start = start;
  out.mid = mid;
  out.end = end;
  out.center = center;
  out.layer = values.child_text(item, "layer");
  if (tree->child(item, "layers")) {
    PLAIN_TRY(layers, values.child_atom_texts(item, "layers", limits.max_form_items));
    out.layers = std::move(layers);
  }
  if (tree->child(item, "net")) {
    PLAIN_TRY(net, values.net_child(item, limits.max_form_items));
    out.net = std::move(net);
  }
  PLAIN_TRY(radius, values.child_number(item, "radius"));
  PLAIN_TRY(margin, values.child_number(item, "solder_mask_margin"));
  out.radius = radius;
  out.solder_mask_margin = margin;
  PLAIN_TRY(locked, graphic_locked(*tree, item, limits));
  out.locked = locked;
  out.uuid = values.child_uuid_text(item);
  out.span = form.span;
  return out;
}

std::optional<TypedFootprint> read_footprint(std::string_view source,
                                             const PcbFootprintEntry& entry,
                                             const PcbReadLimits& limits) {
  const ProjectedForm& form = entry.form;
  // The footprint's own members and theirs; the members of pads, graphics and the other
  // deeper forms are passed over.
  const Tree* tree = read_tree(source, form, limits, {2, footprint_reads_into});
  if (!tree) return std::nullopt;
  const Node& item = tree->root();
  if (item.atom_count > limits.max_footprint_atoms ||
      item.form_count > limits.max_footprint_items) {
    return std::nullopt;
  }
  const Values values(*tree, form);
  TypedFootprint out;
  const Node* link = tree->first_atom(item);
  if (!link) return std::nullopt;
  out.library_link = text(*link);
  if (has_symbol_member(*tree, item, "locked")) {
    out.locked = true;
  } else {
    PLAIN_TRY(locked, values.child_flag_bounded(item, "locked", kNoBound));
    out.locked = locked;
  }
  PLAIN_TRY(fonts, values.child_flag_bounded(item, "embedded_fonts", kNoBound));
  out.embedded_fonts = fonts;
  if (tree->child(item, "duplicate_pad_numbers_are_jumpers")) {
    PLAIN_TRY(jumpers,
              values.child_flag_bounded(item, "duplicate_pad_numbers_are_jumpers", kNoBound));
    out.duplicate_pad_numbers_are_jumpers = jumpers;
  }
  const std::uint64_t list_atoms = limits.max_footprint_list_atoms;
  for (const Node* child = tree->first(item); child; child = tree->next(*child)) {
    if (!child->is_form()) continue;
    const std::string_view head = child->text;
    if (head == "at") {
      if (child->atom_count > limits.max_footprint_atoms) return std::nullopt;
      std::optional<double>* fields[] = {&out.at_x, &out.at_y, &out.at_angle};
      std::size_t index = 0;
      for (const Node* member = tree->first(*child); member && index < 3;
           member = tree->next(*member)) {
        if (member->is_form()) continue;
        PLAIN_TRY(number, finite_number(*member));
        *fields[index++] = number;
      }
      for (; index < 3; ++index) *fields[index] = std::nullopt;
    } else if (head == "property") {
      if (child->atom_count > limits.max_footprint_atoms) return std::nullopt;
      const auto [name_atom, value_atom] = tree->first_two_atoms(*child);
      if (!name_atom || !value_atom) return std::nullopt;
      const std::string name = text(*name_atom);
      if (name == "Reference" && !out.reference) out.reference = text(*value_atom);
      if (name == "Value" && !out.value) out.value = text(*value_atom);
    } else if (head == "uuid" || head == "tstamp") {
      if (!out.uuid) out.uuid = values.first_atom_text(*child);
    } else if (head == "path" || head == "layer" || head == "sheetname" || head == "sheetfile") {
      std::optional<std::string>& field = head == "path"        ? out.path
                                          : head == "layer"     ? out.layer
                                          : head == "sheetname" ? out.sheetname
                                                                : out.sheetfile;
      field = values.first_atom_text(*child);
    } else if (head == "descr" || head == "tags") {
      (head == "descr" ? out.descr : out.tags) =
          values.first_atom_text(*child).value_or(std::string());
    } else if (head == "attr") {
      const std::uint64_t remaining =
          list_atoms > out.attr.size() ? list_atoms - out.attr.size() : 0;
      PLAIN_TRY(words, values.atom_texts(*child, remaining));
      for (std::string& word : words) out.attr.push_back(std::move(word));
    } else if (head == "private_layers") {
      PLAIN_TRY(words, values.atom_texts(*child, list_atoms));
      out.private_layers = std::move(words);
    } else if (head == "component_classes" || head == "jumper_pad_groups") {
      return std::nullopt;  // lists of forms, left to the exact reader
    } else if (head == "net_tie_pad_groups") {
      if (child->atom_count > list_atoms) return std::nullopt;
      out.net_tie_pad_groups.clear();
      for (const Node* value = tree->first(*child); value; value = tree->next(*value)) {
        if (value->is_form()) continue;
        const std::string written = text(*value);
        PadGroup group;
        std::string_view rest = written;
        while (true) {
          const std::size_t comma = rest.find(',');
          const std::string_view piece = trim(rest.substr(0, comma));
          if (!piece.empty()) group.pads.emplace_back(piece);
          if (comma == std::string_view::npos) break;
          rest.remove_prefix(comma + 1);
        }
        if (group.pads.empty()) continue;
        group.text = std::string(value->text);
        group.span = values.span(*value);
        out.net_tie_pad_groups.push_back(std::move(group));
      }
    } else if (head == "zone_connect") {
      PLAIN_TRY(value, values.form_integer(*child));
      out.zone_connect = value;
    } else if (head == "clearance" || head == "thermal_gap" || head == "thermal_width" ||
               head == "solder_mask_margin" || head == "solder_paste_margin" ||
               head == "solder_paste_margin_ratio") {
      PLAIN_TRY(value, values.form_number(*child));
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

std::optional<FootprintSheetAttrs> read_footprint_sheet_attrs(std::string_view source,
                                                              const ProjectedForm& footprint,
                                                              std::uint64_t footprint_index,
                                                              const PcbReadLimits& limits) {
  const Tree* tree = read_tree(source, footprint, limits, {2, sheet_attrs_read_into});
  if (!tree) return std::nullopt;
  const Node& item = tree->root();
  if (item.form_count > limits.max_footprint_items) return std::nullopt;
  const Values values(*tree, footprint);
  FootprintSheetAttrs out;
  PLAIN_TRY(at, values.child_number_triple_or(item, "at", {0, 0, 0}, limits.max_footprint_atoms));
  out.x = at.x;
  out.y = at.y;
  out.angle = at.z;
  if (auto layer = values.child_text(item, "layer")) out.layer = std::move(*layer);
  out.locked = values.child_flag(item, "locked");
  const auto non_empty = [](std::optional<std::string> text) {
    return text && text->empty() ? std::nullopt : text;
  };
  out.path = non_empty(values.child_text(item, "path"));
  out.sheetname = non_empty(values.child_text(item, "sheetname"));
  out.sheetfile = non_empty(values.child_text(item, "sheetfile"));
  out.uuid = values.child_uuid_text(item);
  out.footprint_index = footprint_index;
  out.span = footprint.span;
  return out;
}

}  // namespace kicad::pcb_file::plain
