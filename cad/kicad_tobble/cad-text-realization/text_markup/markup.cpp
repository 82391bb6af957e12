#include "cad/kicad_tobble/cad-text-realization/text_markup/markup.hpp"

namespace text::cad_text_realization {

namespace {

TextRealizationError node_limit_error() {
  return {"$.markup", "markup node limit exceeded", TextRealizationErrorKind::resource_limit};
}

}  // namespace

std::expected<MarkupTree, TextRealizationError> parse_markup(std::string_view text,
                                                             std::uint64_t& node_counter,
                                                             std::uint64_t node_limit) {
  MarkupTree tree;
  // Open groups, innermost last; their children are collected in place.
  std::vector<std::size_t> open_groups;

  auto current_list = [&]() -> std::vector<std::size_t>& {
    return open_groups.empty() ? tree.roots : tree.nodes[open_groups.back()].children;
  };
  auto create = [&](MarkupNode node) -> bool {
    if (node_counter >= node_limit) return false;
    ++node_counter;
    tree.nodes.push_back(std::move(node));
    return true;
  };
  auto append_leaf = [&](std::size_t start, std::size_t end) -> bool {
    MarkupNode leaf;
    leaf.start = start;
    leaf.end = end;
    if (!create(std::move(leaf))) return false;
    current_list().push_back(tree.nodes.size() - 1);
    return true;
  };

  std::size_t cut = 0;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    const char c = text[i];
    if ((c == '_' || c == '^' || c == '~') && i + 1 < n && text[i + 1] == '{') {
      if (cut < i && !append_leaf(cut, i)) return std::unexpected(node_limit_error());
      MarkupNode group;
      group.is_group = true;
      group.group_kind = c == '_'   ? MarkupGroupKind::subscript
                         : c == '^' ? MarkupGroupKind::superscript
                                    : MarkupGroupKind::overbar;
      group.start = i;
      if (!create(std::move(group))) return std::unexpected(node_limit_error());
      // The group enters its parent's list when it closes, after all of its children.
      open_groups.push_back(tree.nodes.size() - 1);
      i += 2;
      cut = i;
      continue;
    }
    if (c == '}' && !open_groups.empty()) {
      if (cut < i && !append_leaf(cut, i)) return std::unexpected(node_limit_error());
      const std::size_t group = open_groups.back();
      open_groups.pop_back();
      tree.nodes[group].end = i + 1;
      current_list().push_back(group);
      i += 1;
      cut = i;
      continue;
    }
    ++i;
  }
  if (cut < n && !append_leaf(cut, n)) return std::unexpected(node_limit_error());
  while (!open_groups.empty()) {
    const std::size_t group = open_groups.back();
    open_groups.pop_back();
    tree.nodes[group].end = n;
    current_list().push_back(group);
  }
  return tree;
}

}  // namespace text::cad_text_realization
