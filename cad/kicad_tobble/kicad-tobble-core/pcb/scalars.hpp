#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "data_models/model_ops/geom/geom_types.hpp"

#include "cad/kicad_tobble/kicad-tobble-core/pcb/cursor.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/document.hpp"

// Value readers of board forms: numbers, integers, flags, texts, nets, uuids, coordinates
// and small tuples, with one rule each for what counts and where errors are reported.
namespace kicad::pcb_file {

struct Triple {
  double x = 0;
  double y = 0;
  double z = 0;
  friend bool operator==(const Triple&, const Triple&) = default;
};

// Token readers; errors at the token.
Read<double> read_finite_number_atom(const Token& token, const ProjectedForm& form);
Read<std::optional<double>> optional_finite_number_atom(const std::optional<Token>& token,
                                                        const ProjectedForm& form);
// An absent token fails with `message` just past the form's ")".
Read<double> required_finite_number_atom(const std::optional<Token>& token,
                                         std::string_view message, const ProjectedForm& form);
Read<std::int64_t> read_integer_atom(const Token& token, const ProjectedForm& form);
// Quoted strings decoded (an undecodable one gives empty text); other atoms as written.
std::string atom_text(const Token& token);
Read<std::string> required_atom_text(const std::optional<Token>& token, std::string_view message,
                                     const ProjectedForm& form);
bool is_flag_text(std::string_view text);

// The form's own first atom.
Read<std::optional<std::string>> first_atom_text(std::string_view source,
                                                 const ProjectedForm& form);
Read<std::optional<double>> form_finite_number(std::string_view source, const ProjectedForm& form);
Read<std::optional<std::int64_t>> form_integer(std::string_view source, const ProjectedForm& form);

// The first child with the head `name`.
Read<std::optional<std::string>> child_text(std::string_view source, const Forms& children,
                                            std::string_view name);
// "uuid" preferred to "tstamp", wherever they stand.
Read<std::optional<std::string>> child_uuid_text(std::string_view source, const Forms& children);
Read<std::vector<std::string>> child_atom_texts(std::string_view source, const Forms& children,
                                                std::string_view name, std::uint64_t budget);
Read<std::optional<double>> child_finite_number(std::string_view source, const Forms& children,
                                                std::string_view name);
Read<std::optional<std::int64_t>> child_integer(std::string_view source, const Forms& children,
                                                std::string_view name);
Read<geom::FloatPoint2D> child_number_pair_or_zero(std::string_view source, const Forms& children,
                                                   std::string_view name);
// Absent child false; a child without value true; else "1", "true" or "yes".
Read<bool> child_flag(std::string_view source, const Forms& children, std::string_view name);
Read<bool> child_flag_bounded(std::string_view source, const Forms& children, std::string_view name,
                              std::uint64_t budget);
// A pad, via, track or zone net: (net code [name]) or (net name).
Read<PcbNetRef> read_net_child(std::string_view source, const Forms& children,
                               std::uint64_t budget);
// As read_net_child without bound, but an item without net child gets code 0.
Read<PcbNetRef> read_net_child_unbounded(std::string_view source, const Forms& children);

// Children of an optional form, projected under `max_form_items`.
Read<bool> optional_form_child_flag(std::string_view source, const ProjectedForm* form,
                                    std::string_view name, bool default_flag,
                                    const PcbReadLimits& limits);
Read<std::optional<double>> optional_form_child_number(std::string_view source,
                                                       const ProjectedForm* form,
                                                       std::string_view name,
                                                       const PcbReadLimits& limits);

// Coordinates and tuples.
Read<geom::FloatPoint2D> required_child_coordinate(std::string_view source, const Forms& children,
                                                   std::string_view name,
                                                   const ProjectedForm& parent);
Read<std::optional<geom::FloatPoint2D>> optional_child_coordinate(std::string_view source,
                                                                  const Forms& children,
                                                                  std::string_view name);
Read<geom::FloatPoint2D> child_number_pair_or(std::string_view source, const Forms& children,
                                              std::string_view name, geom::FloatPoint2D fallback);
Read<std::optional<geom::FloatPoint2D>> optional_child_number_pair(std::string_view source,
                                                                   const Forms& children,
                                                                   std::string_view name);
Read<Triple> child_number_triple_or(std::string_view source, const Forms& children,
                                    std::string_view name, Triple fallback, std::uint64_t budget);
Read<Triple> model_xyz_child(std::string_view source, const Forms& children, std::string_view name,
                             Triple fallback, const PcbReadLimits& limits);

namespace scalars {
// Exactly two (one) numeric atoms and no child form, else `message` at the form's "(".
Read<geom::FloatPoint2D> read_exact_number_pair(std::string_view source, const ProjectedForm& form,
                                                const PcbReadLimits& limits,
                                                std::string_view message);
Read<double> read_exact_number(std::string_view source, const ProjectedForm& form,
                               const PcbReadLimits& limits, std::string_view message);
}  // namespace scalars

}  // namespace kicad::pcb_file
