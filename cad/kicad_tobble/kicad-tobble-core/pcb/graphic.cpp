#include "cad/kicad_tobble/kicad-tobble-core/pcb/graphic.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

#include "cad/kicad_tobble/kicad-tobble-core/pcb/plain_items.hpp"

#include <algorithm>
#include <unordered_set>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/drill_features.hpp"

namespace kicad::pcb_file {
namespace {

constexpr std::string_view kLockedShape =
    "Graphic locked requires one boolean token or an empty form";

bool is_bare(const Token& token, std::string_view word) {
  return token.kind == lexer::TokenKind::Symbol && token.text == word;
}

std::optional<Token> atom_at(const Tokens& atoms, std::size_t index) {
  return index < atoms.size() ? std::optional<Token>(atoms[index]) : std::optional<Token>();
}

class MemberAudit {
 public:
  MemberAudit(std::string_view source, const PcbReadLimits& limits, bool text_kind,
              std::vector<std::string>& out)
      : source_(source), limits_(limits), text_kind_(text_kind), out_(out) {}

  Read<void> run(const Forms& children) {
    static const std::unordered_set<std::string_view> kCommon = {"at",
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
    for (const ProjectedForm& child : children) {
      if (!child.head) continue;
      const std::string_view head = *child.head;
      if (kCommon.contains(head)) continue;
      if (head == "stroke") {
        PCB_TRY(members, read_child_forms(source_, child, limits_.max_form_items, limits_));
        for (const ProjectedForm& member : members) {
          if (!member.head || *member.head == "width" || *member.head == "type") continue;
          out_.push_back("stroke." + *member.head);
        }
        continue;
      }
      if (text_kind_ && (head == "hide" || head == "text" || head == "render_cache")) continue;
      if (text_kind_ && head == "effects") {
        PCB_CHECK(effects(child));
        continue;
      }
      out_.emplace_back(head);
    }
    return {};
  }

 private:
  Read<void> level(const ProjectedForm& form, std::string_view prefix,
                   std::initializer_list<std::string_view> bare_ok,
                   std::initializer_list<std::string_view> children_ok, bool descend) {
    FormMembers parts = read_form_members(source_, form, limits_.max_form_items, "max_form_items",
                                          limits_.max_form_items, limits_);
    PCB_TRY(atoms, std::move(parts.atoms));
    for (const Token& atom : atoms) {
      const bool ok = atom.kind == lexer::TokenKind::Symbol &&
                      std::find(bare_ok.begin(), bare_ok.end(), atom.text) != bare_ok.end();
      if (!ok) out_.push_back(std::string(prefix) + atom_text(atom));
    }
    PCB_TRY(members, std::move(parts.children));
    for (const ProjectedForm& member : members) {
      if (!member.head) continue;
      const std::string_view head = *member.head;
      if (descend && head == "font") {
        PCB_CHECK(level(member, "effects.font.", {"bold", "italic"},
                        {"face", "size", "bold", "italic", "thickness", "line_spacing"}, false));
        continue;
      }
      if (descend && head == "justify") {
        PCB_CHECK(level(member, "effects.justify.", {"top", "left", "right", "bottom", "mirror"},
                        {"top", "left", "right", "bottom", "mirror"}, false));
        continue;
      }
      if (std::find(children_ok.begin(), children_ok.end(), head) != children_ok.end()) continue;
      out_.push_back(std::string(prefix) + std::string(head));
    }
    return {};
  }

  Read<void> effects(const ProjectedForm& form) {
    return level(form, "effects.", {"hide"}, {"hide"}, true);
  }

  std::string_view source_;
  const PcbReadLimits& limits_;
  bool text_kind_;
  std::vector<std::string>& out_;
};

}  // namespace

Read<bool> read_graphic_locked(std::string_view source, const ProjectedForm& form,
                               const Tokens& atoms, const Forms& children,
                               const PcbReadLimits& limits) {
  constexpr std::string_view kBare = "Graphic bare locked token must precede its geometry";
  bool locked = false;
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    if (!is_bare(atoms[i], "locked")) continue;
    if (i > 0) return std::unexpected(form_error(kBare, form.start));
    const std::uint64_t position = form.span.start + atoms[i].location.offset;
    if (!children.empty() && position >= children.front().span.start) {
      return std::unexpected(form_error(kBare, form.start));
    }
    locked = true;
  }
  const bool text_head = form.head && *form.head == "gr_text";
  for (const ProjectedForm& child : children) {
    if (!child.head || *child.head != "locked") continue;
    PCB_TRY(values, read_form_atoms(source, child, limits.max_form_items, "max_form_items"));
    PCB_TRY(nested, read_child_forms(source, child, limits.max_form_items, limits));
    if (!nested.empty()) return std::unexpected(form_error(kLockedShape, child.start));
    if (values.empty()) {
      if (text_head) {
        return std::unexpected(
            form_error("Graphic text locked requires one boolean token", child.start));
      }
      locked = true;
      continue;
    }
    if (values.size() > 1 || values[0].kind != lexer::TokenKind::Symbol) {
      return std::unexpected(form_error(kLockedShape, child.start));
    }
    const std::string_view word = values[0].text;
    if (word == "yes" || word == "true") {
      locked = true;
    } else if (word == "no" || word == "false") {
      locked = false;
    } else {
      return std::unexpected(form_error("Graphic locked requires yes/no/true/false", child.start));
    }
  }
  return locked;
}

Read<KicadPcbGraphic> read_pcb_graphic_form_exact(std::string_view source,
                                                  const ProjectedForm& form,
                                                  const PcbReadLimits& limits) {
  KicadPcbGraphic out;
  out.kind = form.head ? classify_graphic_head(*form.head) : GraphicKind::Other;
  if (out.kind == GraphicKind::Other) {
    return std::unexpected(form_error("Expected board graphic form", form.start));
  }
  FormMembers members = read_form_members(source, form, limits.max_form_items, "max_form_items",
                                          limits.max_form_items, limits);
  PCB_TRY(atoms, std::move(members.atoms));
  PCB_TRY(children, std::move(members.children));
  if (const ProjectedForm* pts = find_child_form(children, "pts")) {
    PCB_TRY(elements, read_polygon_points(source, *pts, limits));
    out.elements = std::move(elements);
    for (const PolygonElement& element : out.elements) {
      if (const geom::FloatPoint2D* point = std::get_if<geom::FloatPoint2D>(&element))
        out.points.push_back(*point);
    }
  }
  for (const ProjectedForm& child : children) {
    if (!child.head) continue;
    if (*child.head == "stroke") {
      PCB_TRY(members,
              read_child_forms(source, child, std::min<std::uint64_t>(limits.max_form_items, 16),
                               limits));
      if (find_child_form(members, "width")) {
        PCB_TRY(width, child_finite_number(source, members, "width"));
        if (!width) {
          return std::unexpected(form_error("Expected graphic stroke width value", child.start));
        }
        out.width = *width;
        out.width_present = true;
      }
      if (const ProjectedForm* type = find_child_form(members, "type")) {
        PCB_TRY(text, first_atom_text(source, *type));
        if (text) out.stroke_type = std::move(text);
      }
    } else if (*child.head == "width") {
      PCB_TRY(token, first_form_atom(source, child));
      PCB_TRY(width,
              required_finite_number_atom(token, "Expected legacy graphic width value", child));
      out.width = width;
      out.width_present = true;
    }
  }
  if (const ProjectedForm* fill = find_child_form(children, "fill")) {
    PCB_TRY(value, first_atom_text(source, *fill));
    if (!value) {
      return std::unexpected(form_error(
          "Present graphic fill requires a supported scalar token; refusing omitted-fill inference",
          form.start));
    }
    out.fill = std::move(value);
  }
  PCB_TRY(border, kicad::read_form_flag(source, atoms, children, "border"));
  out.border = border;
  const bool text_kind = out.kind == GraphicKind::Text || out.kind == GraphicKind::TextBox;
  PCB_CHECK(MemberAudit(source, limits, text_kind, out.unsupported_members).run(children));
  if (out.kind == GraphicKind::Text) {
    const std::size_t index = !atoms.empty() && is_bare(atoms[0], "locked") ? 1 : 0;
    PCB_TRY(text, required_atom_text(atom_at(atoms, index), "Expected board text", form));
    out.text = std::move(text);
  } else if (out.kind == GraphicKind::TextBox && !atoms.empty()) {
    out.text = atom_text(atoms[0]);
  }
  PCB_TRY(at, optional_child_coordinate(source, children, "at"));
  PCB_TRY(start, optional_child_coordinate(source, children, "start"));
  PCB_TRY(mid, optional_child_coordinate(source, children, "mid"));
  PCB_TRY(end, optional_child_coordinate(source, children, "end"));
  PCB_TRY(center, optional_child_coordinate(source, children, "center"));
  out.at = at;
  out.start = start;
  out.mid = mid;
  out.end = end;
  out.center = center;
  PCB_TRY(layer, child_text(source, children, "layer"));
  out.layer = std::move(layer);
  if (find_child_form(children, "layers")) {
    PCB_TRY(layers, child_atom_texts(source, children, "layers", limits.max_form_items));
    out.layers = std::move(layers);
  }
  if (find_child_form(children, "net")) {
    PCB_TRY(net, read_net_child(source, children, limits.max_form_items));
    out.net = std::move(net);
  }
  PCB_TRY(radius, child_finite_number(source, children, "radius"));
  PCB_TRY(margin, child_finite_number(source, children, "solder_mask_margin"));
  out.radius = radius;
  out.solder_mask_margin = margin;
  if (out.kind == GraphicKind::TextBox) {
    if (has_symbol_atom(atoms, "locked")) {
      out.locked = true;
    } else {
      PCB_TRY(locked, child_flag(source, children, "locked"));
      out.locked = locked;
    }
  } else {
    PCB_TRY(locked, read_graphic_locked(source, form, atoms, children, limits));
    out.locked = locked;
  }
  PCB_TRY(uuid, child_uuid_text(source, children));
  out.uuid = std::move(uuid);
  out.span = form.span;
  return out;
}

Read<std::optional<KicadEdgeCutsGraphic>> read_pcb_graphic_from_span(std::string_view source,
                                                                     const ProjectedForm& form,
                                                                     std::uint8_t owner_tag,
                                                                     std::uint64_t index,
                                                                     const PcbReadLimits& limits) {
  PCB_TRY(children, read_child_forms(source, form, limits.max_form_items, limits));
  PCB_TRY(layer, child_text(source, children, "layer"));
  if (!layer || *layer != "Edge.Cuts") return std::optional<KicadEdgeCutsGraphic>();
  PCB_TRY(graphic, read_pcb_graphic_form(source, form, limits));
  return std::optional<KicadEdgeCutsGraphic>(
      KicadEdgeCutsGraphic{owner_tag, index, std::move(graphic)});
}

Read<KicadBoardText> read_board_text_form(std::string_view source, std::uint64_t source_index,
                                          const ProjectedForm& form, const PcbReadLimits& limits) {
  FormMembers members = read_form_members(source, form, limits.max_form_items, "max_form_items",
                                          limits.max_form_items, limits);
  PCB_TRY(atoms, std::move(members.atoms));
  PCB_TRY(children, std::move(members.children));
  KicadBoardText out;
  PCB_TRY(at, child_number_triple_or(source, children, "at", {0, 0, 0}, kNoBound));
  out.at = at;
  PCB_TRY(effects, read_text_effects_form(source, children, limits));
  if (effects) out.effects = std::move(*effects);
  PCB_TRY(layer, kicad::read_text_layer(source, children, limits.max_form_items));
  out.layer = std::move(layer.layer);
  out.knockout = layer.knockout;
  const std::size_t index = !atoms.empty() && is_bare(atoms[0], "locked") ? 1 : 0;
  PCB_TRY(text, required_atom_text(atom_at(atoms, index), "Expected board text", form));
  out.text = std::move(text);
  if (has_symbol_atom(atoms, "hide")) {
    out.hidden = true;
  } else {
    PCB_TRY(hide, child_flag(source, children, "hide"));
    out.hidden = hide || out.effects.hide;
  }
  PCB_TRY(locked, read_graphic_locked(source, form, atoms, children, limits));
  out.locked = locked;
  if (const ProjectedForm* cache = find_child_form(children, "render_cache")) {
    out.render_cache_present = true;
    out.render_cache_span = cache->span;
  }
  PCB_TRY(uuid, child_uuid_text(source, children));
  out.uuid = std::move(uuid);
  out.source_index = source_index;
  out.span = form.span;
  return out;
}

Read<bool> read_child_lenient_flag(std::string_view source, const Forms& children,
                                   std::string_view head) {
  const ProjectedForm* child = find_child_form(children, head);
  if (!child) return false;
  PCB_TRY(token, first_form_atom(source, *child));
  if (!token) return true;
  return is_flag_text(ascii_lower(atom_text(*token)));
}

namespace {

bool is_number_token(const Token& token) {
  return token.kind == lexer::TokenKind::Integer || token.kind == lexer::TokenKind::Float;
}

Read<std::optional<std::int64_t>> read_dimension_orientation(std::string_view source,
                                                             const Forms& children,
                                                             const PcbReadLimits& limits) {
  std::optional<std::int64_t> out;
  for (const ProjectedForm& child : children) {
    if (!child.head || *child.head != "orientation") continue;
    PCB_TRY(atoms, read_form_atoms(source, child, kNoBound));
    PCB_TRY(nested, read_child_forms(source, child, limits.max_form_items, limits));
    if (atoms.size() != 1 || atoms[0].kind != lexer::TokenKind::Integer || !nested.empty()) {
      return std::unexpected(
          make_source_error("dimension orientation requires one unquoted integer", std::nullopt,
                            source_stage::kStructure, source_kind::kInvalidValue));
    }
    PCB_TRY(value, read_integer_atom(atoms[0], child));
    out = value;
  }
  return out;
}

Read<std::optional<std::string>> read_dimension_override_value(std::string_view source,
                                                               const Forms& children,
                                                               const PcbReadLimits& limits) {
  std::optional<std::string> out;
  for (const ProjectedForm& format : children) {
    if (!format.head || *format.head != "format") continue;
    PCB_TRY(members, read_child_forms(source, format, limits.max_form_items, limits));
    for (const ProjectedForm& member : members) {
      if (!member.head || *member.head != "override_value") continue;
      PCB_TRY(atoms, read_form_atoms(source, member, kNoBound));
      PCB_TRY(nested, read_child_forms(source, member, limits.max_form_items, limits));
      if (atoms.size() != 1 || !nested.empty()) {
        return std::unexpected(
            form_error("dimension override_value requires one scalar", member.end));
      }
      out = atom_text(atoms[0]);
    }
  }
  return out;
}

}  // namespace

Read<KicadPcbDimension> read_pcb_dimension_form(std::string_view source, const ProjectedForm& form,
                                                const PcbReadLimits& limits) {
  PCB_TRY(children, read_child_forms(source, form, limits.max_form_items, limits));
  KicadPcbDimension out;
  for (const ProjectedForm& pts : children) {
    if (!pts.head || *pts.head != "pts") continue;
    PCB_TRY(rows, read_child_forms(source, pts, limits.max_graphic_points, limits));
    std::vector<geom::FloatPoint2D> points;
    for (const ProjectedForm& row : rows) {
      if (!row.head || *row.head != "xy") {
        return std::unexpected(form_error("Expected dimension witness point row", row.end));
      }
      PCB_TRY(atoms, read_form_atoms(source, row, kNoBound));
      PCB_TRY(nested, read_child_forms(source, row, limits.max_form_items, limits));
      if (atoms.size() != 2 || !is_number_token(atoms[0]) || !is_number_token(atoms[1]) ||
          !nested.empty()) {
        return std::unexpected(
            form_error("Expected two finite unquoted dimension coordinates", row.end));
      }
      PCB_TRY(x, read_finite_number_atom(atoms[0], row));
      PCB_TRY(y, read_finite_number_atom(atoms[1], row));
      points.push_back({x, y});
    }
    if (points.size() != 2) {
      return std::unexpected(form_error("Expected two dimension witness points", pts.end));
    }
    out.witness_points = std::move(points);
  }
  if (const ProjectedForm* format = find_child_form(children, "format")) {
    PCB_TRY(members, read_child_forms(source, *format, limits.max_form_items, limits));
    PCB_TRY(prefix, child_text(source, members, "prefix"));
    PCB_TRY(suffix, child_text(source, members, "suffix"));
    PCB_TRY(units, child_integer(source, members, "units"));
    PCB_TRY(units_format, child_integer(source, members, "units_format"));
    PCB_TRY(precision, child_integer(source, members, "precision"));
    PCB_TRY(override_value, read_dimension_override_value(source, children, limits));
    PCB_TRY(suppress, read_child_lenient_flag(source, members, "suppress_zeroes"));
    out.format.prefix = prefix.value_or(std::string());
    out.format.suffix = suffix.value_or(std::string());
    out.format.units = units.value_or(2);
    out.format.units_format = units_format.value_or(1);
    out.format.precision = precision.value_or(4);
    out.format.override_value = std::move(override_value);
    out.format.suppress_zeroes = suppress;
  }
  if (const ProjectedForm* style = find_child_form(children, "style")) {
    PCB_TRY(members, read_child_forms(source, *style, limits.max_form_items, limits));
    PCB_TRY(thickness, child_finite_number(source, members, "thickness"));
    PCB_TRY(arrow_length, child_finite_number(source, members, "arrow_length"));
    PCB_TRY(position_mode, child_integer(source, members, "text_position_mode"));
    PCB_TRY(direction, child_text(source, members, "arrow_direction"));
    PCB_TRY(extension_height, child_finite_number(source, members, "extension_height"));
    PCB_TRY(extension_offset, child_finite_number(source, members, "extension_offset"));
    PCB_TRY(aligned, read_child_lenient_flag(source, members, "keep_text_aligned"));
    PCB_TRY(frame, child_integer(source, members, "text_frame"));
    out.style.thickness = thickness.value_or(0.2);
    out.style.arrow_length = arrow_length.value_or(1.27);
    out.style.text_position_mode = position_mode;
    out.style.arrow_direction = direction.value_or("outward");
    out.style.extension_height = extension_height.value_or(0.58642);
    out.style.extension_offset = extension_offset.value_or(0);
    out.style.keep_text_aligned = aligned;
    out.style.text_frame = frame;
  }
  if (const ProjectedForm* text = find_child_form(children, "gr_text")) {
    PCB_TRY(atoms, read_form_atoms(source, *text, kNoBound));
    PCB_TRY(members, read_child_forms(source, *text, limits.max_form_items, limits));
    KicadDimensionText typed;
    if (const ProjectedForm* at = find_child_form(members, "at")) {
      PCB_TRY(position, read_form_atoms(source, *at, kNoBound));
      PCB_TRY(x, optional_finite_number_atom(atom_at(position, 0), *at));
      PCB_TRY(y, optional_finite_number_atom(atom_at(position, 1), *at));
      typed.x = x.value_or(0);
      typed.y = y.value_or(0);
    }
    PCB_TRY(value, required_atom_text(atom_at(atoms, 0), "Expected dimension text", *text));
    typed.text = std::move(value);
    PCB_TRY(layer, child_text(source, members, "layer"));
    if (layer) typed.layer = std::move(*layer);
    if (has_symbol_atom(atoms, "locked")) {
      typed.locked = true;
    } else {
      PCB_TRY(locked, child_flag(source, members, "locked"));
      typed.locked = locked;
    }
    PCB_TRY(uuid, child_uuid_text(source, members));
    typed.uuid = std::move(uuid);
    typed.span = text->span;
    out.text = std::move(typed);
  }
  PCB_TRY(type, child_text(source, children, "type"));
  PCB_TRY(layer, child_text(source, children, "layer"));
  if (type) out.type = std::move(*type);
  if (layer) out.layer = std::move(*layer);
  PCB_TRY(height, child_finite_number(source, children, "height"));
  PCB_TRY(leader, child_finite_number(source, children, "leader_length"));
  out.height = height.value_or(0);
  out.leader_length = leader;
  PCB_TRY(orientation, read_dimension_orientation(source, children, limits));
  out.orientation = orientation;
  PCB_TRY(locked, read_child_lenient_flag(source, children, "locked"));
  out.locked = locked;
  PCB_TRY(uuid, child_uuid_text(source, children));
  out.uuid = std::move(uuid);
  out.span = form.span;
  return out;
}

Read<KicadPcbGraphic> read_pcb_graphic_form(std::string_view source, const ProjectedForm& form,
                                            const PcbReadLimits& limits) {
  if (auto fast = plain::read_graphic(source, form, limits)) return std::move(*fast);
  return read_pcb_graphic_form_exact(source, form, limits);
}

}  // namespace kicad::pcb_file
