#include "data_models/transforms/importers/kicad/pcb/import_order.hpp"

#include <charconv>

namespace kicad_import::import_order {

void sort_text_index_pairs(std::vector<std::pair<std::string, std::size_t>>& pairs) {
  std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return text_less(a.first, b.first);
    return a.second < b.second;
  });
}

void sort_text_pairs(std::vector<std::pair<std::string, std::string>>& pairs) {
  std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return text_less(a.first, b.first);
    return text_less(a.second, b.second);
  });
}

CopperSelectorKey parse_copper_layer_selector(std::string_view selector) {
  if (selector == "copper.all") return {0, 0};
  if (selector == "copper.top") return {1, 0};
  if (selector == "copper.inner.all") return {2, 0};
  if (selector == "copper.bottom") return {4, 0};
  constexpr std::string_view kInner = "copper.inner.";
  if (!selector.starts_with(kInner)) return {};
  std::string_view digits = selector.substr(kInner.size());
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty() || digits.front() == '+' || digits.front() == '-') return {};
  std::uint32_t n = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (error != std::errc() || end != digits.data() + digits.size()) return {};
  return {3, n};
}

void sort_object_members(base::JsonObject& members) {
  std::stable_sort(members.begin(), members.end(),
                   [](const auto& a, const auto& b) { return text_less(a.first, b.first); });
}

void sort_resource_names(std::vector<std::string>& names) {
  std::sort(names.begin(), names.end(), text_less);
}

}  // namespace kicad_import::import_order
