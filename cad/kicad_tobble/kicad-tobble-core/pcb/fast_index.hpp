#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/cursor.hpp"

namespace kicad::pcb_file {

// The board's root form, its top-level forms and the direct children of every footprint
// (or module) form, found in one pass over the text. The forms are exactly those that the
// projection of the text and of each footprint's span would give. This pass handles only
// the common shape of board files; it gives up (no value) on anything unusual, such as a
// comment, a non-ASCII character outside a quoted string, a quoted form head, an exceeded
// limit or malformed text, and the caller then takes the exact path, which also reports
// the errors.
struct FastBoardIndex {
  ProjectedForm root;
  Forms top_level;
  std::vector<Forms> footprint_children;  // one per footprint or module form, in order
};

std::optional<FastBoardIndex> fast_index_board(std::string_view source,
                                               const PcbReadLimits& limits);

}  // namespace kicad::pcb_file
