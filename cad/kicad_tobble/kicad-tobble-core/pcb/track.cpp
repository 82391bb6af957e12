#include "cad/kicad_tobble/kicad-tobble-core/pcb/track.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

#include "cad/kicad_tobble/kicad-tobble-core/pcb/plain_items.hpp"

#include <algorithm>

#include "cad/kicad_tobble/kicad-tobble-core/sexpr/number_text.hpp"

namespace kicad::pcb_file {
namespace {

constexpr std::string_view kLockedToken =
    "Routing locked requires an empty form or one boolean token";

Read<void> read_track_common(std::string_view source, const ProjectedForm& form,
                             const PcbReadLimits& limits, bool arc, KicadPcbSegment& out,
                             geom::FloatPoint2D* mid) {
  FormMembers members = read_form_members(source, form, limits.max_form_items, "max_form_items",
                                          limits.max_form_items, limits);
  PCB_TRY(atoms, std::move(members.atoms));
  PCB_TRY(children, std::move(members.children));
  PCB_TRY(start, required_child_coordinate(source, children, "start", form));
  out.start = start;
  if (arc) {
    PCB_TRY(middle, required_child_coordinate(source, children, "mid", form));
    *mid = middle;
  }
  PCB_TRY(end, required_child_coordinate(source, children, "end", form));
  out.end = end;
  PCB_TRY(width, child_finite_number(source, children, "width"));
  PCB_TRY(layer, child_text(source, children, "layer"));
  out.width = width;
  out.layer = std::move(layer);
  if (find_child_form(children, "layers")) {
    PCB_TRY(layers, child_atom_texts(source, children, "layers", limits.max_form_items));
    out.layers = std::move(layers);
  }
  PCB_TRY(margin, child_finite_number(source, children, "solder_mask_margin"));
  out.solder_mask_margin = margin;
  PCB_TRY(locked, resolve_route_locked(source, form, atoms, children, limits));
  out.locked = locked;
  PCB_TRY(net, read_net_child_unbounded(source, children));
  out.net = std::move(net);
  PCB_TRY(uuid, child_uuid_text(source, children));
  out.uuid = std::move(uuid);
  out.span = form.span;
  return {};
}

}  // namespace

Read<bool> resolve_route_locked(std::string_view source, const ProjectedForm& form,
                                const Tokens& atoms, const Forms& children,
                                const PcbReadLimits& limits) {
  std::vector<std::pair<std::uint64_t, bool>> records;
  for (const Token& atom : atoms) {
    if (atom.kind != lexer::TokenKind::Symbol || atom.text != "locked") continue;
    const std::uint64_t position = form.span.start + atom.location.offset;
    const auto next_child = std::find_if(children.begin(), children.end(), [&](const auto& child) {
      return child.span.start > position;
    });
    const bool atom_between = next_child == children.end() ||
                              std::any_of(atoms.begin(), atoms.end(), [&](const Token& other) {
                                const std::uint64_t at = form.span.start + other.location.offset;
                                return at > position && at < next_child->span.start;
                              });
    if (atom_between) {
      return std::unexpected(
          form_error("Routing bare locked must precede a declaration", form.start));
    }
    records.emplace_back(position, true);
  }
  for (const ProjectedForm& child : children) {
    if (!child.head || *child.head != "locked") continue;
    PCB_TRY(values, read_form_atoms(source, child, limits.max_form_items, "max_form_items"));
    PCB_TRY(nested, read_child_forms(source, child, limits.max_form_items, limits));
    if (!nested.empty()) return std::unexpected(form_error(kLockedToken, child.start));
    if (values.empty()) {
      records.emplace_back(child.span.start, true);
      continue;
    }
    if (values.size() > 1 || values[0].kind != lexer::TokenKind::Symbol) {
      return std::unexpected(form_error(kLockedToken, child.start));
    }
    const std::string_view word = values[0].text;
    if (word == "yes" || word == "true") {
      records.emplace_back(child.span.start, true);
    } else if (word == "no" || word == "false") {
      records.emplace_back(child.span.start, false);
    } else {
      return std::unexpected(form_error("Routing locked requires yes/no/true/false", child.start));
    }
  }
  std::stable_sort(records.begin(), records.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  return records.empty() ? false : records.back().second;
}

Read<KicadPcbSegment> read_pcb_segment_form_exact(std::string_view source,
                                                  const ProjectedForm& form,
                                                  const PcbReadLimits& limits) {
  KicadPcbSegment out;
  PCB_CHECK(read_track_common(source, form, limits, false, out, nullptr));
  return out;
}

Read<KicadPcbArcTrack> read_pcb_arc_track_form_exact(std::string_view source,
                                                     const ProjectedForm& form,
                                                     const PcbReadLimits& limits) {
  KicadPcbArcTrack out;
  PCB_CHECK(read_track_common(source, form, limits, true, out, &out.mid));
  return out;
}

Read<KicadPcbLayer> read_pcb_layers_table(std::string_view source, const ProjectedForm& row) {
  PCB_TRY(atoms, read_form_atoms(source, row, kNoBound));
  const auto ordinal =
      row.head ? sexpr::parse_integer_text(*row.head) : std::optional<std::int64_t>();
  if (!ordinal) return std::unexpected(form_error("Expected layer ordinal", row.start));
  if (atoms.empty()) return std::unexpected(form_error("Expected layer name", row.end));
  if (atoms.size() < 2) return std::unexpected(form_error("Expected layer kind", row.end));
  KicadPcbLayer out;
  out.ordinal = *ordinal;
  out.name = atom_text(atoms[0]);
  out.kind = atom_text(atoms[1]);
  if (atoms.size() > 2) out.user_name = atom_text(atoms[2]);
  out.span = row.span;
  return out;
}

Read<KicadPcbSegment> read_pcb_segment_form(std::string_view source, const ProjectedForm& form,
                                            const PcbReadLimits& limits) {
  if (auto fast = plain::read_segment(source, form, limits)) return std::move(*fast);
  return read_pcb_segment_form_exact(source, form, limits);
}

Read<KicadPcbArcTrack> read_pcb_arc_track_form(std::string_view source, const ProjectedForm& form,
                                               const PcbReadLimits& limits) {
  if (auto fast = plain::read_arc_track(source, form, limits)) return std::move(*fast);
  return read_pcb_arc_track_form_exact(source, form, limits);
}

}  // namespace kicad::pcb_file
