#include "data_models/transforms/importers/kicad/pcb/via_span.hpp"

#include <algorithm>

namespace kicad_import::vias {

ImportResult<pcb::PcbViaSpanCategory> via_span_category(const std::optional<std::string>& via_type,
                                                        std::span<const pcb::UuidV7> stack,
                                                        const pcb::UuidV7& start,
                                                        const pcb::UuidV7& end) {
  const auto i = std::find(stack.begin(), stack.end(), start);
  const auto j = std::find(stack.begin(), stack.end(), end);
  if (i == stack.end() || j == stack.end()) {
    return std::unexpected(KicadImportError::unsupported_mapping(
        "via endpoint is not in the physical copper stackup"));
  }
  if (i == j) {
    return std::unexpected(KicadImportError::unsupported_mapping("via span endpoints coincide"));
  }
  const auto last = stack.end() - 1;
  const bool i_outer = i == stack.begin() || i == last;
  const bool j_outer = j == stack.begin() || j == last;
  const auto distance = std::abs(i - j);
  using C = pcb::PcbViaSpanCategory;
  std::optional<C> category;
  if (!via_type || *via_type == "through") {
    if (i_outer && j_outer) category = C::through;
  } else if (*via_type == "blind") {
    if (i_outer != j_outer) category = C::blind;
    if (!i_outer && !j_outer) category = C::buried;
  } else if (*via_type == "buried") {
    if (!i_outer && !j_outer) category = C::buried;
  } else if (*via_type == "micro") {
    category = distance == 1 ? C::stackedMicro : C::skipMicro;
  }
  if (!category) {
    return std::unexpected(KicadImportError::unsupported_mapping(
        "via type does not match its physical copper endpoints"));
  }
  return *category;
}

}  // namespace kicad_import::vias
