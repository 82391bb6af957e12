#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/text_variables.hpp"

#include "base/unicode_case.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/plotter_budget.hpp"

namespace kicad {
void insert_text_variable(TextVariableMap& map, std::string_view name, std::string_view value) {
  if (name.empty()) return;
  auto shared = std::make_shared<const std::string>(value);
  map.entries.insert_or_assign(std::string(name), shared);
  map.entries.insert_or_assign(base::utf8_to_lower_full(name), shared);
  map.entries.insert_or_assign(base::utf8_to_upper_full(name), shared);
}

std::optional<std::string_view> lookup_text_variable(const TextVariableMap& map,
                                                     std::string_view name) {
  auto it = map.entries.find(name);
  if (it == map.entries.end()) return std::nullopt;
  return std::string_view(*it->second);
}

TextVariableMap build_footprint_text_variables(const std::vector<FootprintPropertyText>& properties,
                                               const std::optional<std::string>& reference,
                                               const std::optional<std::string>& value) {
  TextVariableMap map;
  for (const auto& property : properties) {
    if (property.name == "Value" || property.name == "Reference") continue;
    insert_text_variable(map, property.name, property.value);
  }
  if (reference) insert_text_variable(map, "Reference", *reference);
  if (value) insert_text_variable(map, "Value", *value);
  return map;
}

PlotResult<std::string> expand_text_variables(std::string_view text, const TextVariableMap& map,
                                              const TextVariablePairs* pairs,
                                              std::uint64_t max_bytes) {
  std::string out;
  auto append = [&](std::string_view piece) -> bool {
    std::uint64_t total = 0;
    if (__builtin_add_overflow(static_cast<std::uint64_t>(out.size()),
                               static_cast<std::uint64_t>(piece.size()), &total) ||
        total > max_bytes) {
      return false;
    }
    out.append(piece);
    return true;
  };
  auto overflow = [] { return std::unexpected(plot_limit_error(kTextBytesLimit)); };
  if (text.find("${") == std::string_view::npos) {
    if (!append(text)) return overflow();
    return out;
  }
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t open = text.find("${", pos);
    if (open == std::string_view::npos) {
      if (!append(text.substr(pos))) return overflow();
      break;
    }
    const std::size_t close = text.find('}', open + 2);
    if (close == std::string_view::npos) {
      if (!append(text.substr(pos))) return overflow();
      break;
    }
    const std::string_view name = text.substr(open + 2, close - open - 2);
    if (name.empty()) {
      if (!append(text.substr(pos, close + 1 - pos))) return overflow();
      pos = close + 1;
      continue;
    }
    if (!append(text.substr(pos, open - pos))) return overflow();
    std::optional<std::string_view> found;
    if (pairs != nullptr) {
      for (auto it = pairs->rbegin(); it != pairs->rend(); ++it) {
        if (it->first == name) {
          found = it->second;
          break;
        }
      }
    }
    if (!found) found = lookup_text_variable(map, name);
    if (!append(found ? *found : text.substr(open, close + 1 - open))) return overflow();
    pos = close + 1;
  }
  return out;
}

}  // namespace kicad
