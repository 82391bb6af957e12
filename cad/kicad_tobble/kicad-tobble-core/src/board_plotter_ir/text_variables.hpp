#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/src/plotter_ir/plot_units.hpp"

// Text variables of board and footprint texts, written "${NAME}".
namespace kicad {

// Name to value; one value is shared by the name, its lower case and its upper case.
struct TextVariableMap {
  std::map<std::string, std::shared_ptr<const std::string>, std::less<>> entries;
};

// Pairs lent to one expansion; they win over the map, the last pair of a name first.
using TextVariablePairs = std::vector<std::pair<std::string, std::string>>;

void insert_text_variable(TextVariableMap& map, std::string_view name, std::string_view value);
std::optional<std::string_view> lookup_text_variable(const TextVariableMap& map,
                                                     std::string_view name);

struct FootprintPropertyText {
  std::string name;
  std::string value;
};

TextVariableMap build_footprint_text_variables(const std::vector<FootprintPropertyText>& properties,
                                               const std::optional<std::string>& reference,
                                               const std::optional<std::string>& value);

// `max_bytes` is the retained-text allowance still free; the caller charges the result.
PlotResult<std::string> expand_text_variables(std::string_view text, const TextVariableMap& map,
                                              const TextVariablePairs* pairs,
                                              std::uint64_t max_bytes);

}  // namespace kicad
