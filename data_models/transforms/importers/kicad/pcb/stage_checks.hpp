#pragma once

#include <cstdint>
#include <string_view>

#include "data_models/transforms/importers/kicad/pcb/import_error.hpp"

namespace kicad_import {

// The three retention flags the source-facts stage sets; the board mapping is qualified only for
// the policy it sets (1, 1, 1).
struct RetentionPolicy {
  std::uint8_t primary = 0;
  std::uint8_t secondary = 0;
  std::uint8_t tertiary = 0;
};

}  // namespace kicad_import

namespace kicad_import::pad_import {

// Succeeds when the first flag is 1 and the other two are set; otherwise the unsupported mapping
// "board mapping requires the currently qualified canonical retention policy".
ImportStatus require_qualified_retention_policy(const RetentionPolicy& policy);

// True for a VRML model (".wrl", ".wrz"), false for a STEP model (".stp", ".step"), by the text
// after the last dot in any letter case; any other path is the unsupported mapping "external model
// path \"PATH\" has an unsupported format".
ImportResult<bool> classify_model_path(std::string_view path);

}  // namespace kicad_import::pad_import

namespace kicad_import::pads {

// The footprint name of a library link "library:name": the trimmed text after the first colon, or
// the whole trimmed link when it has no colon or nothing after it.
std::string_view footprint_name_from_link(std::string_view link);

}  // namespace kicad_import::pads
