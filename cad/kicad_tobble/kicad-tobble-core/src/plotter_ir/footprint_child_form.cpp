#include "cad/kicad_tobble/kicad-tobble-core/src/plotter_ir/footprint_child_form.hpp"

#include <limits>
#include <string>

#include "cad/kicad_tobble/kicad-tobble-core/sexpr/number_text.hpp"

namespace kicad {
namespace {

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  std::uint64_t sum = 0;
  return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<std::uint64_t>::max() : sum;
}

std::uint64_t minus_one(std::uint64_t v) { return v == 0 ? 0 : v - 1; }

bool on_boundary(std::string_view source, std::uint64_t at) {
  if (at == 0 || at == source.size()) return true;
  if (at > source.size()) return false;
  const auto byte = static_cast<unsigned char>(source[at]);
  return byte < 0x80 || byte > 0xBF;
}

}  // namespace

sexpr::ProjectedForm new_footprint_child_form(std::uint64_t span_start, std::uint64_t span_end,
                                              std::string_view head) {
  sexpr::ProjectedForm form;
  form.path = {std::string(head)};
  form.head = std::string(head);
  form.depth = 0;
  form.span = {span_start, span_end};
  form.start = kPlotErrorLocation;
  form.end = kPlotErrorLocation;
  return form;
}

bool span_is_valid(std::string_view source, std::uint64_t start, std::uint64_t end) {
  return start <= end && end <= source.size() && on_boundary(source, start) &&
         on_boundary(source, end);
}

PlotResult<sexpr::SexprNode> reparse_form_with_limits(std::string_view source,
                                                      const sexpr::ProjectedForm& form,
                                                      const sexpr::SexprLimits& limits) {
  if (!span_is_valid(source, form.span.start, form.span.end)) {
    return std::unexpected(make_source_error("Form span is not a valid range for this source",
                                             form.start, source_stage::kStructure,
                                             source_kind::kSpanMismatch));
  }
  const std::string_view text = source.substr(form.span.start, form.span.end - form.span.start);
  auto tree = sexpr::read_tree(text, limits);
  if (tree) return std::move(*tree);
  KicadSourceError error = std::move(tree).error();
  if (error.location) {
    SourceLocation& at = *error.location;
    if (at.line == 1) at.column = minus_one(saturating_add(at.column, form.start.column));
    at.line = minus_one(saturating_add(at.line, form.start.line));
    at.offset = saturating_add(at.offset, form.span.start);
  }
  return std::unexpected(std::move(error));
}

PlotResult<sexpr::SexprNode> reparse_footprint_child_form(std::string_view source,
                                                          const sexpr::ProjectedForm& form) {
  return reparse_form_with_limits(source, form, kReparseLimits);
}

const sexpr::SexprNode* find_child_node(const sexpr::SexprNode& node, std::string_view head) {
  const auto* list = node.list();
  if (list == nullptr) return nullptr;
  for (const auto& child : list->items) {
    const auto* items = child.list();
    if (items == nullptr || items->items.empty()) continue;
    auto text = atom_text_of(items->items.front());
    if (text && *text == head) return &child;
  }
  return nullptr;
}

std::optional<std::string_view> atom_text_of(const sexpr::SexprNode& node) {
  if (const auto* symbol = node.symbol()) return std::string_view(symbol->text);
  if (const auto* string = node.string()) return std::string_view(string->text);
  return std::nullopt;
}

std::optional<double> numeric_item(const sexpr::SexprNode& node) {
  if (const auto* integer = node.integer()) return static_cast<double>(*integer);
  if (const auto* floating = node.floating()) return *floating;
  if (const auto* symbol = node.symbol()) return sexpr::parse_float_text(symbol->text);
  return std::nullopt;
}

PlotResult<double> read_numeric_coordinate(const sexpr::SexprNode& node, std::size_t index,
                                           const SourceLocation& at) {
  const auto* list = node.list();
  if (list != nullptr && index < list->items.size()) {
    if (auto value = numeric_item(list->items[index])) return *value;
  }
  return std::unexpected(make_source_error(std::string(kExpectedNumericCoordinate), at,
                                           source_stage::kStructure, source_kind::kInvalidValue));
}

PlotResult<double> read_numeric_or_zero(const sexpr::SexprNode* node, std::size_t index,
                                        const SourceLocation& at) {
  if (node == nullptr) return 0.0;
  const auto* list = node->list();
  if (list == nullptr || index >= list->items.size()) return 0.0;
  return read_numeric_coordinate(*node, index, at);
}

}  // namespace kicad
