#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string_view>
#include <vector>

#include "cad/kicad_tobble/cad-text-realization/text_realization_error.hpp"

namespace text {

enum class MarkupGroupKind : std::uint8_t { subscript = 0, superscript = 1, overbar = 2 };

// One node of a parsed text: a leaf naming a byte range [start, end) of the source text, or a
// group holding child nodes (indices into the tree's node list, in text order).
struct MarkupNode {
  bool is_group = false;
  MarkupGroupKind group_kind = MarkupGroupKind::subscript;
  std::size_t start = 0;
  std::size_t end = 0;
  std::vector<std::size_t> children;

  friend bool operator==(const MarkupNode&, const MarkupNode&) = default;
};

// The parse result. Nodes live in one flat list (in creation order, which is text order) so that
// neither walking nor destroying a deeply nested text recurses.
struct MarkupTree {
  std::vector<MarkupNode> nodes;
  std::vector<std::size_t> roots;
};

namespace cad_text_realization {

// Parses the subscript "_{", superscript "^{" and overbar "~{" groups of a text, each closed by
// "}". `node_counter` is raised by one per created node (also when the parse fails) and may not
// pass `node_limit`.
std::expected<MarkupTree, TextRealizationError> parse_markup(std::string_view text,
                                                             std::uint64_t& node_counter,
                                                             std::uint64_t node_limit);

}  // namespace cad_text_realization
}  // namespace text
