#include "cad/kicad_tobble/kicad-tobble-core/pcb/pad.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

#include "cad/kicad_tobble/kicad-tobble-core/pcb/plain_items.hpp"

#include "cad/kicad_tobble/kicad-tobble-core/sexpr/number_text.hpp"

namespace kicad::pcb_file {
namespace {

std::optional<std::string> non_empty(std::optional<std::string> text) {
  if (text && text->empty()) return std::nullopt;
  return text;
}

Read<void> take_points(std::uint64_t& count, std::uint64_t needed, const PcbReadLimits& limits) {
  const std::uint64_t remaining =
      limits.max_primitive_points > count ? limits.max_primitive_points - count : 0;
  if (remaining < needed) return std::unexpected(typed_limit_error("max_primitive_points"));
  count += needed;
  return {};
}

}  // namespace

Read<std::optional<TypedPadOptions>> read_pad_options_form(std::string_view source,
                                                           const Forms& children,
                                                           const PcbReadLimits& limits) {
  const ProjectedForm* form = find_child_form(children, "options");
  if (!form) return std::optional<TypedPadOptions>();
  PCB_TRY(members, read_child_forms(source, *form, limits.max_pad_member_forms, limits));
  TypedPadOptions out;
  PCB_TRY(clearance, child_text(source, members, "clearance"));
  PCB_TRY(anchor, child_text(source, members, "anchor"));
  out.clearance = non_empty(std::move(clearance));
  out.anchor = non_empty(std::move(anchor));
  out.span = form->span;
  return std::optional<TypedPadOptions>(std::move(out));
}

Read<PadPrimitiveGeometryRecord> read_pad_primitive_geometry(std::string_view source,
                                                             const ProjectedForm& primitive,
                                                             const Forms& children,
                                                             const PcbReadLimits& limits,
                                                             std::uint64_t& point_count) {
  PadPrimitiveGeometryRecord out;
  out.geometry = primitive::Unsupported{};
  std::vector<PolygonElement> elements;
  bool valid = false;
  if (const ProjectedForm* pts = find_child_form(children, "pts")) {
    valid = true;
    PCB_TRY(items, read_child_forms(source, *pts, limits.max_primitive_point_forms, limits));
    for (const ProjectedForm& item : items) {
      const std::string_view head = item.head ? std::string_view(*item.head) : "";
      if (head == "arc") {
        PCB_TRY(parts, read_child_forms(source, item, limits.max_pad_member_forms, limits));
        PCB_TRY(start, optional_child_coordinate(source, parts, "start"));
        PCB_TRY(mid, optional_child_coordinate(source, parts, "mid"));
        PCB_TRY(end, optional_child_coordinate(source, parts, "end"));
        if (start && mid && end) {
          PCB_CHECK(take_points(point_count, 3, limits));
          elements.emplace_back(PolygonArc{*start, *mid, *end});
        } else {
          valid = false;
        }
      } else if (head == "xy") {
        PCB_TRY(atoms, first_two_form_atoms(source, item));
        if (atoms.size() == 2) {
          PCB_CHECK(take_points(point_count, 1, limits));
          PCB_TRY(x, read_finite_number_atom(atoms[0], item));
          PCB_TRY(y, read_finite_number_atom(atoms[1], item));
          out.points.push_back({x, y});
          elements.emplace_back(geom::FloatPoint2D{x, y});
        } else {
          valid = false;
        }
      } else {
        valid = false;
      }
    }
  }
  const std::string_view head = primitive.head ? std::string_view(*primitive.head) : "";
  if (head == "gr_poly") {
    if (valid) out.geometry = primitive::Polygon{std::move(elements)};
    return out;
  }
  if (head == "gr_curve") {
    if (valid && elements.size() == 4 && out.points.size() == 4) {
      primitive::Curve curve;
      for (std::size_t i = 0; i < 4; ++i) curve.points[i] = out.points[i];
      out.geometry = curve;
    }
    return out;
  }
  const bool two_point = head == "gr_line" || head == "gr_rect" || head == "gr_bbox" ||
                         head == "gr_arc" || head == "gr_circle" || head == "gr_vector";
  if (!two_point) return out;
  PCB_TRY(first,
          optional_child_coordinate(source, children, head == "gr_circle" ? "center" : "start"));
  PCB_TRY(end, optional_child_coordinate(source, children, "end"));
  PCB_TRY(mid, optional_child_coordinate(source, children, "mid"));
  const std::uint64_t present = (first ? 1 : 0) + (end ? 1 : 0) + (mid ? 1 : 0);
  PCB_CHECK(take_points(point_count, present, limits));
  if (!first || !end) return out;
  if (head == "gr_line") {
    out.geometry = primitive::Line{*first, *end};
  } else if (head == "gr_rect") {
    PCB_TRY(radius, child_finite_number(source, children, "radius"));
    out.geometry = primitive::Rect{*first, *end, radius};
  } else if (head == "gr_bbox") {
    out.geometry = primitive::BBox{*first, *end};
  } else if (head == "gr_circle") {
    out.geometry = primitive::Circle{*first, *end};
  } else if (head == "gr_vector") {
    out.geometry = primitive::Vector{*first, *end};
  } else if (mid) {
    out.geometry = primitive::Arc{*first, *mid, *end};
  }
  return out;
}

Read<TypedPadPrimitive> read_pad_primitive_graphic(std::string_view source,
                                                   const ProjectedForm& form,
                                                   const PcbReadLimits& limits,
                                                   PrimitiveBudget& budget) {
  PCB_TRY(children, read_child_forms(source, form, limits.max_pad_member_forms, limits));
  TypedPadPrimitive out;
  PCB_TRY(geometry, read_pad_primitive_geometry(source, form, children, limits, budget.points));
  out.geometry = std::move(geometry);
  out.head = form.head.value_or(std::string());
  for (const ProjectedForm& child : children) {
    if (!child.head) continue;
    if (*child.head == "width") {
      PCB_TRY(width, form_finite_number(source, child));
      out.width = width;
    } else if (*child.head == "stroke") {
      PCB_TRY(stroke, read_child_forms(source, child, limits.max_form_items, limits));
      for (const ProjectedForm& member : stroke) {
        if (!member.head || *member.head != "width") continue;
        PCB_TRY(width, form_finite_number(source, member));
        out.width = width;
      }
    }
  }
  PCB_TRY(fill, child_text(source, children, "fill"));
  out.fill = std::move(fill);
  out.span = form.span;
  return out;
}

namespace {

Read<std::vector<TypedPadPrimitive>> read_primitive_list(std::string_view source,
                                                         const ProjectedForm& list,
                                                         std::uint64_t bound,
                                                         const PcbReadLimits& limits,
                                                         PrimitiveBudget& budget) {
  PCB_TRY(forms, read_child_forms(source, list, bound, limits));
  budget.primitives += forms.size();
  std::vector<TypedPadPrimitive> out;
  out.reserve(forms.size());
  for (const ProjectedForm& form : forms) {
    PCB_TRY(primitive, read_pad_primitive_graphic(source, form, limits, budget));
    out.push_back(std::move(primitive));
  }
  return out;
}

}  // namespace

Read<std::vector<TypedPadPrimitive>> read_pad_primitives_form(std::string_view source,
                                                              const Forms& children,
                                                              const PcbReadLimits& limits,
                                                              PrimitiveBudget& budget) {
  const ProjectedForm* list = find_child_form(children, "primitives");
  if (!list) return std::vector<TypedPadPrimitive>();
  const std::uint64_t remaining = limits.max_pad_primitives > budget.primitives
                                      ? limits.max_pad_primitives - budget.primitives
                                      : 0;
  return read_primitive_list(source, *list, remaining, limits, budget);
}

Read<std::optional<TypedPadPadstack>> read_pad_padstack_form(std::string_view source,
                                                             const Forms& pad_children,
                                                             const PcbReadLimits& limits,
                                                             PrimitiveBudget& budget) {
  const ProjectedForm* form = find_child_form(pad_children, "padstack");
  if (!form) return std::optional<TypedPadPadstack>();
  PCB_TRY(members, read_child_forms(source, *form, limits.max_pad_member_forms, limits));
  TypedPadPadstack out;
  for (const ProjectedForm& member : members) {
    if (!member.head || *member.head != "layer") continue;
    if (out.rows.size() >= limits.max_layers)
      return std::unexpected(typed_limit_error("max_layers"));
    PCB_TRY(parts, read_child_forms(source, member, limits.max_pad_member_forms, limits));
    TypedPadstackRow row;
    PCB_TRY(layer, first_atom_text(source, member));
    row.layer = layer.value_or(std::string());
    PCB_TRY(shape, child_text(source, parts, "shape"));
    row.shape = std::move(shape);
    PCB_TRY(size, optional_child_coordinate(source, parts, "size"));
    PCB_TRY(offset, optional_child_coordinate(source, parts, "offset"));
    PCB_TRY(rect_delta, optional_child_coordinate(source, parts, "rect_delta"));
    PCB_TRY(roundrect_rratio, child_finite_number(source, parts, "roundrect_rratio"));
    PCB_TRY(chamfer_ratio, child_finite_number(source, parts, "chamfer_ratio"));
    PCB_TRY(chamfer, child_atom_texts(source, parts, "chamfer", limits.max_chamfer_corners));
    PCB_TRY(clearance, child_finite_number(source, parts, "clearance"));
    PCB_TRY(bridge_width, child_finite_number(source, parts, "thermal_bridge_width"));
    PCB_TRY(bridge_angle, child_finite_number(source, parts, "thermal_bridge_angle"));
    PCB_TRY(gap, child_finite_number(source, parts, "thermal_gap"));
    PCB_TRY(zone_connect, child_integer(source, parts, "zone_connect"));
    PCB_TRY(options, read_pad_options_form(source, parts, limits));
    PCB_TRY(primitives, read_pad_primitives_form(source, parts, limits, budget));
    row.size = size;
    row.offset = offset;
    row.rect_delta = rect_delta;
    row.roundrect_rratio = roundrect_rratio;
    row.chamfer_ratio = chamfer_ratio;
    row.chamfer = std::move(chamfer);
    row.clearance = clearance;
    row.thermal_bridge_width = bridge_width;
    row.thermal_bridge_angle = bridge_angle;
    row.thermal_gap = gap;
    row.zone_connect = zone_connect;
    row.options = std::move(options);
    row.primitives = std::move(primitives);
    row.span = member.span;
    out.rows.push_back(std::move(row));
  }
  PCB_TRY(mode, child_text(source, members, "mode"));
  out.mode = std::move(mode);
  out.span = form->span;
  return std::optional<TypedPadPadstack>(std::move(out));
}

Read<CustomPadParts> read_custom_pad_parts(std::string_view source, const Forms& pad_children,
                                           const PcbReadLimits& limits) {
  CustomPadParts out;
  PCB_TRY(options, read_pad_options_form(source, pad_children, limits));
  out.options = std::move(options);
  PrimitiveBudget budget;
  if (const ProjectedForm* list = find_child_form(pad_children, "primitives")) {
    PCB_TRY(primitives,
            read_primitive_list(source, *list, limits.max_pad_primitives, limits, budget));
    out.primitives = std::move(primitives);
  }
  PCB_TRY(padstack, read_pad_padstack_form(source, pad_children, limits, budget));
  out.padstack = std::move(padstack);
  return out;
}

Read<std::optional<double>> read_pad_clearance(std::string_view source, const Forms& children) {
  PCB_TRY(text, child_text(source, children, "clearance"));
  if (!text) return std::optional<double>();
  return sexpr::parse_float_text(*text);
}

Read<TypedPad> read_pcb_pad_form_exact(std::string_view source, const PcbFootprintChildEntry& entry,
                                       const PcbReadLimits& limits) {
  const ProjectedForm& form = entry.form;
  FormMembers members = read_form_members(source, form, limits.max_pad_atoms, "max_pad_atoms",
                                          limits.max_pad_member_forms, limits);
  PCB_TRY(atoms, std::move(members.atoms));
  PCB_TRY(children, std::move(members.children));
  TypedPad pad;
  PCB_TRY(at, child_number_triple_or(source, children, "at", {0, 0, 0}, limits.max_pad_atoms));
  pad.at = {at.x, at.y, at.z};
  PCB_TRY(size, child_number_pair_or(source, children, "size", {0, 0}));
  pad.size = size;
  if (const ProjectedForm* delta = find_child_form(children, "rect_delta")) {
    PCB_TRY(pair, first_two_form_atoms(source, *delta));
    if (pair.size() == 2) {
      PCB_TRY(x, read_finite_number_atom(pair[0], *delta));
      PCB_TRY(y, read_finite_number_atom(pair[1], *delta));
      pad.rect_delta = geom::FloatPoint2D{x, y};
    }
  }
  if (atoms.size() < 2) return std::unexpected(form_error("Expected pad kind", form.end));
  pad.kind = atom_text(atoms[1]);
  PCB_TRY(drill, read_pad_drill_form(source, children, limits));
  pad.drill = drill;
  pad.plating = !pad.drill                   ? PadPlating::NoDrill
                : pad.kind == "np_thru_hole" ? PadPlating::NonPlated
                                             : PadPlating::Plated;
  PCB_TRY(custom, read_custom_pad_parts(source, children, limits));
  pad.custom = std::move(custom);
  pad.number = atom_text(atoms[0]);
  if (atoms.size() < 3) return std::unexpected(form_error("Expected pad shape", form.end));
  pad.shape = atom_text(atoms[2]);
  if (find_child_form(children, "layers")) {
    pad.has_layers = true;
    PCB_TRY(layers, child_atom_texts(source, children, "layers", limits.max_layers));
    pad.layers = std::move(layers);
  }
  PCB_TRY(net, read_net_child(source, children, limits.max_pad_atoms));
  pad.net = std::move(net);
  PCB_TRY(uuid, child_uuid_text(source, children));
  PCB_TRY(pinfunction, child_text(source, children, "pinfunction"));
  PCB_TRY(pintype, child_text(source, children, "pintype"));
  pad.uuid = std::move(uuid);
  pad.pinfunction = std::move(pinfunction);
  pad.pintype = std::move(pintype);
  PCB_TRY(die_length, child_finite_number(source, children, "die_length"));
  PCB_TRY(roundrect_rratio, child_finite_number(source, children, "roundrect_rratio"));
  PCB_TRY(chamfer_ratio, child_finite_number(source, children, "chamfer_ratio"));
  PCB_TRY(chamfer, child_atom_texts(source, children, "chamfer", limits.max_chamfer_corners));
  PCB_TRY(mask, child_finite_number(source, children, "solder_mask_margin"));
  PCB_TRY(paste, child_finite_number(source, children, "solder_paste_margin"));
  PCB_TRY(paste_ratio, child_finite_number(source, children, "solder_paste_margin_ratio"));
  PCB_TRY(clearance, read_pad_clearance(source, children));
  PCB_TRY(bridge_width, child_finite_number(source, children, "thermal_bridge_width"));
  PCB_TRY(bridge_angle, child_finite_number(source, children, "thermal_bridge_angle"));
  PCB_TRY(gap, child_finite_number(source, children, "thermal_gap"));
  PCB_TRY(zone_connect, child_integer(source, children, "zone_connect"));
  pad.die_length = die_length;
  pad.roundrect_rratio = roundrect_rratio;
  pad.chamfer_ratio = chamfer_ratio;
  pad.chamfer = std::move(chamfer);
  pad.solder_mask_margin = mask;
  pad.solder_paste_margin = paste;
  pad.solder_paste_margin_ratio = paste_ratio;
  pad.clearance = clearance;
  pad.thermal_bridge_width = bridge_width;
  pad.thermal_bridge_angle = bridge_angle;
  pad.thermal_gap = gap;
  pad.zone_connect = zone_connect;
  PCB_TRY(remove_unused, read_child_tristate_flag(source, children, "remove_unused_layers"));
  PCB_TRY(keep_end, read_child_tristate_flag(source, children, "keep_end_layers"));
  pad.remove_unused_layers = remove_unused;
  pad.keep_end_layers = keep_end;
  PCB_TRY(teardrops, read_pad_teardrops_form(source, children, limits));
  pad.teardrops = teardrops;
  PCB_TRY(backdrill, read_backdrill_form(source, children, "backdrill", limits));
  PCB_TRY(tertiary, read_backdrill_form(source, children, "tertiary_drill", limits));
  PCB_TRY(front_post, read_post_machining_form(source, children, "front_post_machining", limits));
  PCB_TRY(back_post, read_post_machining_form(source, children, "back_post_machining", limits));
  PCB_TRY(connections, read_zone_layer_connections(source, children, limits));
  pad.backdrill = std::move(backdrill);
  pad.tertiary_drill = std::move(tertiary);
  pad.front_post_machining = std::move(front_post);
  pad.back_post_machining = std::move(back_post);
  pad.zone_layer_connections = std::move(connections);
  pad.footprint_index = entry.footprint_index;
  pad.span = form.span;
  return pad;
}

Read<TypedPad> read_pcb_pad_form_with_net(const TypedPcbDocument& document,
                                          const PcbFootprintChildEntry& pad) {
  const PcbReadLimits limits = document.limits;
  PCB_TRY(typed, read_pcb_pad_form(document.source, pad, limits));
  typed.net = resolve_pcb_net_ref(document.net_table, std::move(typed.net));
  return std::move(typed);
}

Read<TypedPad> read_pcb_pad_form(std::string_view source, const PcbFootprintChildEntry& entry,
                                 const PcbReadLimits& limits) {
  if (auto fast = plain::read_pad(source, entry, limits)) return std::move(*fast);
  return read_pcb_pad_form_exact(source, entry, limits);
}

}  // namespace kicad::pcb_file
