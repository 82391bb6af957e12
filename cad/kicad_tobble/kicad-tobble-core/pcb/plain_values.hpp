#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "data_models/model_ops/geom/geom_types.hpp"

#include "cad/kicad_tobble/kicad-tobble-core/pcb/drill_features.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/footprint_text.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/plain_form.hpp"

// What the one-pass item decoders share: their scratch tree and the scalar readers of
// scalars.hpp on tree nodes.
namespace kicad::pcb_file::plain {

// Binds the value of an optional to `name`, or gives up.
#define PLAIN_TRY(name, expr)           \
  auto name##_got = (expr);             \
  if (!name##_got) return std::nullopt; \
  auto& name = *name##_got

// One tree per thread, reused so that its storage is not made anew for every item.
inline Tree& scratch_tree() {
  thread_local Tree tree;
  return tree;
}

// The form's text read into the scratch tree, or null when it is not plain.
inline const Tree* read_tree(std::string_view source, const ProjectedForm& form,
                             const PcbReadLimits& limits, Tree::Keep keep = {}) {
  auto text = check_form_span(form, source);
  if (!text) return nullptr;
  Tree& tree = scratch_tree();
  if (!tree.read(*text, limits, keep)) return nullptr;
  return &tree;
}

// read_primary_at on an "at" form of the tree.
std::optional<TypedPrimaryPlacement> primary_at(const Tree& tree, const Node& at,
                                                const PcbReadLimits& limits);

// The scalar readers of scalars.hpp on tree nodes; the ones that can fail give no value
// where theirs report an error.
class Values {
 public:
  Values(const Tree& tree, const ProjectedForm& form) : tree_(tree), base_(form.span.start) {}

  const Tree& tree() const { return tree_; }
  sexpr::ByteSpan span(const Node& node) const { return {base_ + node.offset, base_ + node.end}; }

  std::optional<std::string> first_atom_text(const Node& form) const {
    const Node* atom = tree_.first_atom(form);
    if (!atom) return std::nullopt;
    return text(*atom);
  }

  std::optional<std::string> child_text(const Node& form, std::string_view name) const {
    const Node* child = tree_.child(form, name);
    if (!child) return std::nullopt;
    return first_atom_text(*child);
  }

  std::optional<std::string> child_uuid_text(const Node& form) const {
    if (const Node* uuid = tree_.child(form, "uuid")) return first_atom_text(*uuid);
    return child_text(form, "tstamp");
  }

  std::optional<std::optional<double>> form_number(const Node& form) const {
    const Node* atom = tree_.first_atom(form);
    if (!atom) return std::optional<double>();
    const auto value = finite_number(*atom);
    if (!value) return std::nullopt;
    return std::optional<double>(*value);
  }

  std::optional<std::optional<double>> child_number(const Node& form, std::string_view name) const {
    const Node* child = tree_.child(form, name);
    if (!child) return std::optional<double>();
    return form_number(*child);
  }

  std::optional<std::optional<std::int64_t>> form_integer(const Node& form) const {
    const Node* atom = tree_.first_atom(form);
    if (!atom) return std::optional<std::int64_t>();
    const auto value = integer(*atom);
    if (!value) return std::nullopt;
    return std::optional<std::int64_t>(*value);
  }

  std::optional<std::optional<std::int64_t>> child_integer(const Node& form,
                                                           std::string_view name) const {
    const Node* child = tree_.child(form, name);
    if (!child) return std::optional<std::int64_t>();
    return form_integer(*child);
  }

  // Every atom of the form's own level; none past `budget`.
  std::optional<std::vector<std::string>> atom_texts(const Node& form, std::uint64_t budget) const {
    if (form.atom_count > budget) return std::nullopt;
    std::vector<std::string> out;
    out.reserve(form.atom_count);
    for (const Node* member = tree_.first(form); member; member = tree_.next(*member)) {
      if (!member->is_form()) out.push_back(text(*member));
    }
    return out;
  }

  std::optional<std::vector<std::string>> child_atom_texts(const Node& form, std::string_view name,
                                                           std::uint64_t budget) const {
    const Node* child = tree_.child(form, name);
    if (!child) return std::vector<std::string>();
    return atom_texts(*child, budget);
  }

  bool child_flag(const Node& form, std::string_view name) const {
    const Node* child = tree_.child(form, name);
    if (!child) return false;
    const Node* atom = tree_.first_atom(*child);
    return !atom || is_flag_text(text(*atom));
  }

  std::optional<bool> child_flag_bounded(const Node& form, std::string_view name,
                                         std::uint64_t budget) const {
    const Node* child = tree_.child(form, name);
    if (!child) return false;
    if (child->atom_count > budget) return std::nullopt;
    const Node* atom = tree_.first_atom(*child);
    return !atom || is_flag_text(text(*atom));
  }

  TypedTriState child_tristate_flag(const Node& form, std::string_view name) const {
    const Node* child = tree_.child(form, name);
    if (!child) return TypedTriState();
    const Node* atom = tree_.first_atom(*child);
    if (!atom) return TypedTriState(true);
    return TypedTriState(is_flag_text(ascii_lower(text(*atom))));
  }

  // The first two atoms as numbers, both required.
  std::optional<geom::FloatPoint2D> two_numbers(const Node& form) const {
    const auto [first, second] = tree_.first_two_atoms(form);
    if (!first) return std::nullopt;
    PLAIN_TRY(x, finite_number(*first));
    if (!second) return std::nullopt;
    PLAIN_TRY(y, finite_number(*second));
    return geom::FloatPoint2D{x, y};
  }

  std::optional<geom::FloatPoint2D> required_child_coordinate(const Node& form,
                                                              std::string_view name) const {
    const Node* child = tree_.child(form, name);
    if (!child) return std::nullopt;
    return two_numbers(*child);
  }

  std::optional<std::optional<geom::FloatPoint2D>> optional_child_coordinate(
      const Node& form, std::string_view name) const {
    const Node* child = tree_.child(form, name);
    if (!child) return std::optional<geom::FloatPoint2D>();
    PLAIN_TRY(point, two_numbers(*child));
    return std::optional<geom::FloatPoint2D>(point);
  }

  std::optional<geom::FloatPoint2D> child_number_pair_or(const Node& form, std::string_view name,
                                                         geom::FloatPoint2D fallback) const {
    const Node* child = tree_.child(form, name);
    if (!child) return fallback;
    return two_numbers(*child);
  }

  std::optional<geom::FloatPoint2D> child_number_pair_or_zero(const Node& form,
                                                              std::string_view name) const {
    geom::FloatPoint2D out;
    const Node* child = tree_.child(form, name);
    if (!child) return out;
    const auto [first, second] = tree_.first_two_atoms(*child);
    if (first) {
      PLAIN_TRY(x, finite_number(*first));
      out.x = x;
    }
    if (second) {
      PLAIN_TRY(y, finite_number(*second));
      out.y = y;
    }
    return out;
  }

  std::optional<Triple> child_number_triple_or(const Node& form, std::string_view name,
                                               Triple fallback, std::uint64_t budget) const {
    const Node* child = tree_.child(form, name);
    if (!child) return fallback;
    if (child->atom_count > budget || child->atom_count < 2) return std::nullopt;
    double values[3] = {fallback.x, fallback.y, fallback.z};
    std::size_t index = 0;
    for (const Node* member = tree_.first(*child); member && index < 3;
         member = tree_.next(*member)) {
      if (member->is_form()) continue;
      PLAIN_TRY(value, finite_number(*member));
      values[index++] = value;
    }
    return Triple{values[0], values[1], values[2]};
  }

  std::optional<PcbNetRef> net_child(const Node& form, std::uint64_t budget) const {
    PcbNetRef out;
    const Node* child = tree_.child(form, "net");
    if (!child) return out;
    if (child->atom_count > budget) return std::nullopt;
    const auto [first, second] = tree_.first_two_atoms(*child);
    if (!first) return out;
    if (const auto code = integer(*first)) {
      out.code = *code;
      if (second) {
        std::string name = text(*second);
        if (!name.empty()) out.name = std::move(name);
      }
      return out;
    }
    out.name = text(*first);
    return out;
  }

  PcbNetRef net_child_unbounded(const Node& form) const {
    if (!tree_.child(form, "net")) return PcbNetRef{0, std::nullopt};
    return *net_child(form, kNoBound);
  }

 private:
  const Tree& tree_;
  std::uint64_t base_;
};

}  // namespace kicad::pcb_file::plain
