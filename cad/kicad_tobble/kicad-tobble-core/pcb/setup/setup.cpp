#include "cad/kicad_tobble/kicad-tobble-core/pcb/setup/setup.hpp"

#include <algorithm>

namespace kicad::pcb_file::setup {
namespace {

constexpr std::uint64_t kSideBudget = 8;
constexpr std::uint64_t kLayerBudget = 32;
constexpr std::uint64_t kThicknessAtoms = 8;

}  // namespace

Read<bool> read_side_flag(std::string_view source, const Forms& setup_children,
                          std::string_view treatment, std::string_view side,
                          const PcbReadLimits& limits) {
  const ProjectedForm* form = find_child_form(setup_children, treatment);
  if (!form) return false;
  PCB_TRY(atoms, read_form_atoms(source, *form, kSideBudget));
  if (has_symbol_atom(atoms, side)) return true;
  PCB_TRY(members, read_child_forms(source, *form, kSideBudget, limits));
  return child_flag(source, members, side);
}

Read<TypedStackupLayerProperties> read_stackup_layer(std::string_view source,
                                                     const Forms& layer_children,
                                                     sexpr::ByteSpan range) {
  const Forms children = forms_within_span(layer_children, range.start, range.end);
  TypedStackupLayerProperties out;
  if (const ProjectedForm* thickness = find_child_form(children, "thickness")) {
    PCB_TRY(atoms, read_form_atoms(source, *thickness, kThicknessAtoms));
    const std::optional<Token> first =
        atoms.empty() ? std::optional<Token>() : std::optional<Token>(atoms.front());
    PCB_TRY(value,
            required_finite_number_atom(first, "Expected stackup thickness value", *thickness));
    out.thickness = value;
    out.thickness_locked = has_symbol_atom(atoms, "locked");
  }
  PCB_TRY(material, child_text(source, children, "material"));
  PCB_TRY(epsilon_r, child_finite_number(source, children, "epsilon_r"));
  PCB_TRY(loss_tangent, child_finite_number(source, children, "loss_tangent"));
  PCB_TRY(color, child_text(source, children, "color"));
  out.material = material.value_or(std::string());
  out.epsilon_r = epsilon_r;
  out.loss_tangent = loss_tangent;
  out.color = color.value_or(std::string());
  out.range = range;
  return out;
}

Read<TypedStackup> read_stackup(std::string_view source, const ProjectedForm& stackup,
                                const PcbReadLimits& limits) {
  PCB_TRY(children, read_child_forms(source, stackup, limits.max_setup_items, limits));
  TypedStackup out;
  for (const ProjectedForm& layer : children) {
    if (!layer.head || *layer.head != "layer") continue;
    if (out.layers.size() >= limits.max_stackup_layers)
      return std::unexpected(typed_limit_error("max_stackup_layers"));
    TypedStackupLayer typed;
    PCB_TRY(name, first_atom_text(source, layer));
    typed.name = name.value_or(std::string());
    PCB_TRY(members, read_child_forms(source, layer, kLayerBudget, limits));
    if (find_child_form(members, "addsublayer")) {
      return std::unexpected(
          form_error("Expected bare stackup addsublayer separator", layer.start));
    }
    PCB_TRY(atoms, read_form_atoms(source, layer, kLayerBudget));
    std::vector<std::uint64_t> bounds{layer.span.start};
    for (std::size_t i = 1; i < atoms.size(); ++i) {
      if (atoms[i].kind == lexer::TokenKind::Symbol && atoms[i].text == "addsublayer") {
        bounds.push_back(layer.span.start + atoms[i].location.offset);
      }
    }
    bounds.push_back(layer.span.end - 1);
    PCB_TRY(properties, read_stackup_layer(source, members, {bounds[0], bounds[1]}));
    typed.properties = properties;
    for (std::size_t i = 1; i + 1 < bounds.size(); ++i) {
      PCB_TRY(sublayer, read_stackup_layer(source, members, {bounds[i], bounds[i + 1]}));
      typed.sublayers.push_back(std::move(sublayer));
    }
    PCB_TRY(type, child_text(source, members, "type"));
    typed.type = type.value_or(std::string());
    out.layers.push_back(std::move(typed));
  }
  PCB_TRY(finish, child_text(source, children, "copper_finish"));
  PCB_TRY(constraints, child_flag(source, children, "dielectric_constraints"));
  PCB_TRY(edge_connector, child_text(source, children, "edge_connector"));
  PCB_TRY(edge_plating, child_flag(source, children, "edge_plating"));
  out.copper_finish = finish.value_or(std::string());
  out.dielectric_constraints = constraints;
  out.edge_connector = edge_connector.value_or("none");
  out.edge_plating = edge_plating;
  out.span = stackup.span;
  return out;
}

Read<TypedPcbSetup> read_setup(std::string_view source, const ProjectedForm& setup,
                               const PcbReadLimits& limits) {
  PCB_TRY(children, read_child_forms(source, setup, limits.max_setup_items, limits));
  TypedPcbSetup out;
  PCB_TRY(aux, child_number_pair_or(source, children, "aux_axis_origin", {0, 0}));
  out.aux_axis_origin = aux;
  for (const ProjectedForm& child : children) {
    if (!child.head || *child.head != "grid_origin") continue;
    PCB_TRY(atoms, read_form_atoms(source, child, limits.max_setup_items, "max_setup_items"));
    PCB_TRY(nested, read_child_forms(source, child, limits.max_setup_items, limits));
    const bool numeric = std::all_of(atoms.begin(), atoms.end(), [](const Token& atom) {
      return atom.kind == lexer::TokenKind::Integer || atom.kind == lexer::TokenKind::Float;
    });
    if (atoms.size() != 2 || !numeric || !nested.empty()) {
      return std::unexpected(
          form_error("grid_origin requires exactly two finite numeric coordinates", child.start));
    }
    PCB_TRY(x, read_finite_number_atom(atoms[0], child));
    PCB_TRY(y, read_finite_number_atom(atoms[1], child));
    out.grid_origin = {x, y};
    out.has_grid_origin = true;
  }
  out.has_aux_axis_origin = find_child_form(children, "aux_axis_origin") != nullptr;
  PCB_TRY(bridges, child_flag(source, children, "allow_soldermask_bridges_in_footprints"));
  out.allow_soldermask_bridges_in_footprints = bridges;
  struct Side {
    std::string_view treatment;
    std::string_view side;
    bool* field;
  };
  const Side sides[] = {
      {"tenting", "front", &out.tenting_front},   {"tenting", "back", &out.tenting_back},
      {"covering", "front", &out.covering_front}, {"covering", "back", &out.covering_back},
      {"plugging", "front", &out.plugging_front}, {"plugging", "back", &out.plugging_back}};
  for (const Side& side : sides) {
    PCB_TRY(flag, read_side_flag(source, children, side.treatment, side.side, limits));
    *side.field = flag;
  }
  PCB_TRY(capping, child_flag(source, children, "capping"));
  PCB_TRY(filling, child_flag(source, children, "filling"));
  out.capping = capping;
  out.filling = filling;
  if (const ProjectedForm* stackup = find_child_form(children, "stackup")) {
    PCB_TRY(typed, read_stackup(source, *stackup, limits));
    out.stackup = std::move(typed);
  }
  out.span = setup.span;
  return out;
}

namespace {

KicadSourceError refusal(std::string_view message) {
  return make_source_error(std::string(message), std::nullopt, source_stage::kSemantic,
                           source_kind::kInvalidValue);
}

constexpr std::string_view kNotQualified =
    "duplicate or mixed setup tenting declarations are not qualified";

PcbTentingSide leaf_side(std::string_view word) {
  if (word == "yes") return PcbTentingSide::Yes;
  if (word == "no") return PcbTentingSide::No;
  return PcbTentingSide::Unspecified;
}

}  // namespace

Read<std::optional<PcbSetupTenting>> read_setup_tenting(const TypedPcbDocument& document) {
  if (!family::has(document.selection, family::kSetup)) {
    return std::unexpected(refusal("setup tenting requires setup source family"));
  }
  const ProjectedForm* setup = find_child_form(document.top_level_forms, "setup");
  if (!setup) return std::optional<PcbSetupTenting>();
  const std::string_view source = document.source;
  const PcbReadLimits& limits = document.limits;
  PCB_TRY(children, read_child_forms(source, *setup, limits.max_setup_items, limits));
  const std::uint64_t bound = limits.max_tenting_items;
  std::vector<const ProjectedForm*> tentings;
  std::vector<std::string> sides;
  PcbTentingSide leaves[2] = {PcbTentingSide::Unspecified, PcbTentingSide::Unspecified};
  for (const ProjectedForm& child : children) {
    if (!child.head || *child.head != "tenting") continue;
    tentings.push_back(&child);
    PCB_TRY(atoms, read_form_atoms(source, child, bound, "max_tenting_items"));
    for (const Token& atom : atoms) {
      if (atom.kind != lexer::TokenKind::Symbol || (atom.text != "front" && atom.text != "back")) {
        return std::unexpected(
            make_source_error("setup tenting requires exact front/back side flags", child.start,
                              source_stage::kStructure, source_kind::kMissingFamilies));
      }
      sides.emplace_back(atom.text);
    }
    PCB_TRY(members, read_child_forms(source, child, bound, limits));
    for (const ProjectedForm& leaf : members) {
      const auto bad_leaf = [&] {
        return std::unexpected(
            make_source_error("setup tenting requires exact front/back yes/no/none leaves",
                              leaf.start, source_stage::kStructure, source_kind::kMissingFamilies));
      };
      const bool side_head = leaf.head && (*leaf.head == "front" || *leaf.head == "back");
      if (!side_head) return bad_leaf();
      PCB_TRY(values, read_form_atoms(source, leaf, bound, "max_tenting_items"));
      PCB_TRY(nested, read_child_forms(source, leaf, bound, limits));
      if (values.size() != 1 || !nested.empty() || values[0].kind != lexer::TokenKind::Symbol ||
          (values[0].text != "yes" && values[0].text != "no" && values[0].text != "none")) {
        return bad_leaf();
      }
      sides.push_back(*leaf.head);
      if (tentings.size() == 1) leaves[*leaf.head == "front" ? 0 : 1] = leaf_side(values[0].text);
    }
  }
  if (tentings.size() > 1) return std::unexpected(refusal(kNotQualified));
  std::vector<std::string> sorted = sides;
  std::sort(sorted.begin(), sorted.end());
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
    return std::unexpected(refusal(kNotQualified));
  }
  if (tentings.empty()) return std::optional<PcbSetupTenting>();
  PCB_TRY(atoms, read_form_atoms(source, *tentings[0], bound, "max_tenting_items"));
  PcbSetupTenting out;
  out.span = tentings[0]->span;
  out.front = has_symbol_atom(atoms, "front") ? PcbTentingSide::Yes : leaves[0];
  out.back = has_symbol_atom(atoms, "back") ? PcbTentingSide::Yes : leaves[1];
  if (out.front == PcbTentingSide::Unspecified && out.back == PcbTentingSide::Unspecified) {
    return std::optional<PcbSetupTenting>();
  }
  return std::optional<PcbSetupTenting>(out);
}

}  // namespace kicad::pcb_file::setup
