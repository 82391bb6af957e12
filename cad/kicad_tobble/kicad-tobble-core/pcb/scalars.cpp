#include "cad/kicad_tobble/kicad-tobble-core/pcb/scalars.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

#include <cmath>

#include "cad/kicad_tobble/kicad-tobble-core/sexpr/decode_string.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/sexpr/number_text.hpp"

namespace kicad::pcb_file {

Read<double> read_finite_number_atom(const Token& token, const ProjectedForm& form) {
  const auto value = sexpr::parse_float_text(token.text);
  if (!value) return std::unexpected(token_error("Expected numeric value", form, token));
  if (!std::isfinite(*value)) {
    return std::unexpected(token_error("Expected finite numeric value", form, token));
  }
  return *value;
}

Read<std::optional<double>> optional_finite_number_atom(const std::optional<Token>& token,
                                                        const ProjectedForm& form) {
  if (!token) return std::optional<double>();
  PCB_TRY(value, read_finite_number_atom(*token, form));
  return std::optional<double>(value);
}

Read<double> required_finite_number_atom(const std::optional<Token>& token,
                                         std::string_view message, const ProjectedForm& form) {
  if (!token) return std::unexpected(form_error(message, form.end));
  return read_finite_number_atom(*token, form);
}

Read<std::int64_t> read_integer_atom(const Token& token, const ProjectedForm& form) {
  const auto value = sexpr::parse_integer_text(token.text);
  if (!value) return std::unexpected(token_error("Expected integer value", form, token));
  return *value;
}

std::string atom_text(const Token& token) {
  if (token.kind == lexer::TokenKind::QuotedString) {
    return sexpr::decode_string_token(token.text).value_or(std::string());
  }
  return std::string(token.text);
}

Read<std::string> required_atom_text(const std::optional<Token>& token, std::string_view message,
                                     const ProjectedForm& form) {
  if (!token) return std::unexpected(form_error(message, form.end));
  return atom_text(*token);
}

bool is_flag_text(std::string_view text) { return text == "1" || text == "true" || text == "yes"; }

Read<std::optional<std::string>> first_atom_text(std::string_view source,
                                                 const ProjectedForm& form) {
  PCB_TRY(token, first_form_atom(source, form));
  if (!token) return std::optional<std::string>();
  return std::optional<std::string>(atom_text(*token));
}

Read<std::optional<double>> form_finite_number(std::string_view source, const ProjectedForm& form) {
  PCB_TRY(token, first_form_atom(source, form));
  return optional_finite_number_atom(token, form);
}

Read<std::optional<std::int64_t>> form_integer(std::string_view source, const ProjectedForm& form) {
  PCB_TRY(token, first_form_atom(source, form));
  if (!token) return std::optional<std::int64_t>();
  PCB_TRY(value, read_integer_atom(*token, form));
  return std::optional<std::int64_t>(value);
}

Read<std::optional<std::string>> child_text(std::string_view source, const Forms& children,
                                            std::string_view name) {
  const ProjectedForm* child = find_child_form(children, name);
  if (!child) return std::optional<std::string>();
  return first_atom_text(source, *child);
}

Read<std::optional<std::string>> child_uuid_text(std::string_view source, const Forms& children) {
  if (const ProjectedForm* uuid = find_child_form(children, "uuid")) {
    return first_atom_text(source, *uuid);
  }
  return child_text(source, children, "tstamp");
}

Read<std::vector<std::string>> child_atom_texts(std::string_view source, const Forms& children,
                                                std::string_view name, std::uint64_t budget) {
  std::vector<std::string> out;
  const ProjectedForm* child = find_child_form(children, name);
  if (!child) return out;
  PCB_TRY(atoms, read_form_atoms(source, *child, budget));
  out.reserve(atoms.size());
  for (const Token& atom : atoms) out.push_back(atom_text(atom));
  return out;
}

Read<std::optional<double>> child_finite_number(std::string_view source, const Forms& children,
                                                std::string_view name) {
  const ProjectedForm* child = find_child_form(children, name);
  if (!child) return std::optional<double>();
  return form_finite_number(source, *child);
}

Read<std::optional<std::int64_t>> child_integer(std::string_view source, const Forms& children,
                                                std::string_view name) {
  const ProjectedForm* child = find_child_form(children, name);
  if (!child) return std::optional<std::int64_t>();
  return form_integer(source, *child);
}

Read<geom::FloatPoint2D> child_number_pair_or_zero(std::string_view source, const Forms& children,
                                                   std::string_view name) {
  geom::FloatPoint2D out;
  const ProjectedForm* child = find_child_form(children, name);
  if (!child) return out;
  PCB_TRY(atoms, first_two_form_atoms(source, *child));
  if (!atoms.empty()) {
    PCB_TRY(x, read_finite_number_atom(atoms[0], *child));
    out.x = x;
  }
  if (atoms.size() > 1) {
    PCB_TRY(y, read_finite_number_atom(atoms[1], *child));
    out.y = y;
  }
  return out;
}

Read<bool> child_flag(std::string_view source, const Forms& children, std::string_view name) {
  const ProjectedForm* child = find_child_form(children, name);
  if (!child) return false;
  PCB_TRY(token, first_form_atom(source, *child));
  if (!token) return true;
  return is_flag_text(atom_text(*token));
}

Read<bool> child_flag_bounded(std::string_view source, const Forms& children, std::string_view name,
                              std::uint64_t budget) {
  const ProjectedForm* child = find_child_form(children, name);
  if (!child) return false;
  PCB_TRY(atoms, read_form_atoms(source, *child, budget));
  if (atoms.empty()) return true;
  return is_flag_text(atom_text(atoms.front()));
}

Read<PcbNetRef> read_net_child(std::string_view source, const Forms& children,
                               std::uint64_t budget) {
  PcbNetRef out;
  const ProjectedForm* child = find_child_form(children, "net");
  if (!child) return out;
  PCB_TRY(atoms, read_form_atoms(source, *child, budget));
  if (atoms.empty()) return out;
  if (const auto code = sexpr::parse_integer_text(atoms[0].text)) {
    out.code = *code;
    if (atoms.size() > 1) {
      std::string name = atom_text(atoms[1]);
      if (!name.empty()) out.name = std::move(name);
    }
    return out;
  }
  out.name = atom_text(atoms[0]);
  return out;
}

Read<PcbNetRef> read_net_child_unbounded(std::string_view source, const Forms& children) {
  if (!find_child_form(children, "net")) return PcbNetRef{0, std::nullopt};
  return read_net_child(source, children, kNoBound);
}

Read<bool> optional_form_child_flag(std::string_view source, const ProjectedForm* form,
                                    std::string_view name, bool default_flag,
                                    const PcbReadLimits& limits) {
  if (!form) return default_flag;
  PCB_TRY(children, read_child_forms(source, *form, limits.max_form_items, limits));
  const ProjectedForm* child = find_child_form(children, name);
  if (!child) return false;
  PCB_TRY(atoms, read_form_atoms(source, *child, kNoBound));
  if (atoms.empty()) return false;
  return is_flag_text(atom_text(atoms.front()));
}

Read<std::optional<double>> optional_form_child_number(std::string_view source,
                                                       const ProjectedForm* form,
                                                       std::string_view name,
                                                       const PcbReadLimits& limits) {
  if (!form) return std::optional<double>();
  PCB_TRY(children, read_child_forms(source, *form, limits.max_form_items, limits));
  return child_finite_number(source, children, name);
}

namespace {

Read<geom::FloatPoint2D> read_two(std::string_view source, const ProjectedForm& child,
                                  std::string_view first_missing, std::string_view second_missing) {
  PCB_TRY(atoms, first_two_form_atoms(source, child));
  if (atoms.empty()) return std::unexpected(form_error(first_missing, child.end));
  PCB_TRY(x, read_finite_number_atom(atoms[0], child));
  if (atoms.size() < 2) return std::unexpected(form_error(second_missing, child.end));
  PCB_TRY(y, read_finite_number_atom(atoms[1], child));
  return geom::FloatPoint2D{x, y};
}

}  // namespace

Read<geom::FloatPoint2D> required_child_coordinate(std::string_view source, const Forms& children,
                                                   std::string_view name,
                                                   const ProjectedForm& parent) {
  const ProjectedForm* child = find_child_form(children, name);
  if (!child) return std::unexpected(form_error("Expected coordinate form", parent.start));
  return read_two(source, *child, "Expected x coordinate", "Expected y coordinate");
}

Read<std::optional<geom::FloatPoint2D>> optional_child_coordinate(std::string_view source,
                                                                  const Forms& children,
                                                                  std::string_view name) {
  const ProjectedForm* child = find_child_form(children, name);
  if (!child) return std::optional<geom::FloatPoint2D>();
  PCB_TRY(point, read_two(source, *child, "Expected x coordinate", "Expected y coordinate"));
  return std::optional<geom::FloatPoint2D>(point);
}

Read<geom::FloatPoint2D> child_number_pair_or(std::string_view source, const Forms& children,
                                              std::string_view name, geom::FloatPoint2D fallback) {
  const ProjectedForm* child = find_child_form(children, name);
  if (!child) return fallback;
  return read_two(source, *child, "Expected first numeric value", "Expected second numeric value");
}

Read<std::optional<geom::FloatPoint2D>> optional_child_number_pair(std::string_view source,
                                                                   const Forms& children,
                                                                   std::string_view name) {
  const ProjectedForm* child = find_child_form(children, name);
  if (!child) return std::optional<geom::FloatPoint2D>();
  PCB_TRY(pair, read_two(source, *child, "Expected first numeric value",
                         "Expected second numeric value"));
  return std::optional<geom::FloatPoint2D>(pair);
}

Read<Triple> child_number_triple_or(std::string_view source, const Forms& children,
                                    std::string_view name, Triple fallback, std::uint64_t budget) {
  const ProjectedForm* child = find_child_form(children, name);
  if (!child) return fallback;
  PCB_TRY(atoms, read_form_atoms(source, *child, budget));
  if (atoms.empty()) return std::unexpected(form_error("Expected first numeric value", child->end));
  if (atoms.size() < 2) {
    return std::unexpected(form_error("Expected second numeric value", child->end));
  }
  Triple out = fallback;
  PCB_TRY(x, read_finite_number_atom(atoms[0], *child));
  PCB_TRY(y, read_finite_number_atom(atoms[1], *child));
  out.x = x;
  out.y = y;
  if (atoms.size() > 2) {
    PCB_TRY(z, read_finite_number_atom(atoms[2], *child));
    out.z = z;
  }
  return out;
}

Read<Triple> model_xyz_child(std::string_view source, const Forms& children, std::string_view name,
                             Triple fallback, const PcbReadLimits& limits) {
  const ProjectedForm* child = find_child_form(children, name);
  if (!child) return fallback;
  PCB_TRY(members, read_child_forms(source, *child, limits.max_model_members, limits));
  const ProjectedForm* xyz = find_child_form(members, "xyz");
  if (!xyz) return fallback;
  PCB_TRY(atoms, read_form_atoms(source, *xyz, limits.max_model_members, "max_model_members"));
  static constexpr std::string_view kMissing[] = {
      "Expected model x value", "Expected model y value", "Expected model z value"};
  double values[3] = {0, 0, 0};
  for (std::size_t i = 0; i < 3; ++i) {
    if (atoms.size() <= i) return std::unexpected(form_error(kMissing[i], xyz->end));
    PCB_TRY(value, read_finite_number_atom(atoms[i], *xyz));
    values[i] = value;
  }
  return Triple{values[0], values[1], values[2]};
}

namespace scalars {
namespace {

Read<Tokens> exact_numeric_atoms(std::string_view source, const ProjectedForm& form,
                                 const PcbReadLimits& limits, std::size_t count,
                                 std::string_view message) {
  PCB_TRY(atoms, read_form_atoms(source, form, limits.max_form_items, "max_form_items"));
  bool exact = atoms.size() == count;
  for (const Token& atom : atoms) {
    exact =
        exact && (atom.kind == lexer::TokenKind::Integer || atom.kind == lexer::TokenKind::Float);
  }
  PCB_TRY(children, read_child_forms(source, form, limits.max_form_items, limits));
  if (!exact || !children.empty()) return std::unexpected(form_error(message, form.start));
  return std::move(atoms);
}

}  // namespace

Read<geom::FloatPoint2D> read_exact_number_pair(std::string_view source, const ProjectedForm& form,
                                                const PcbReadLimits& limits,
                                                std::string_view message) {
  PCB_TRY(atoms, exact_numeric_atoms(source, form, limits, 2, message));
  PCB_TRY(x, read_finite_number_atom(atoms[0], form));
  PCB_TRY(y, read_finite_number_atom(atoms[1], form));
  return geom::FloatPoint2D{x, y};
}

Read<double> read_exact_number(std::string_view source, const ProjectedForm& form,
                               const PcbReadLimits& limits, std::string_view message) {
  PCB_TRY(atoms, exact_numeric_atoms(source, form, limits, 1, message));
  return read_finite_number_atom(atoms[0], form);
}

}  // namespace scalars
}  // namespace kicad::pcb_file
