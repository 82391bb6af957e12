#pragma once

#include <string_view>

namespace pcb {

// The contract catalog: every model, union and scalar of the board, geometry and graphics
// contracts with their members, constraints and cross references, and the root declarations with
// their schema identifiers ("type" "contract.catalog", "version" "1"). It is generated at build
// time from the same record declarations that the JSON writer and reader use, and carried as one
// constant, pretty-printed text with a final line feed.
std::string_view contract_catalog_text();

}  // namespace pcb
