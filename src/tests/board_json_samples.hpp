#pragma once

#include <cstddef>
#include <string>

#include "base/result.hpp"

namespace tarn::testing {

// A saved board written by the board writer, generated from the contract catalog: with only the
// required members (`maximal` false), or with every optional member the saved-board reader reads
// back. Each union takes its variant number `variant` (modulo its variant count), so the boards of
// variants 0 to sample_variant_count() - 1 together hold every enumeration value and every union
// variant.
base::Result<std::string> sample_board_json(bool maximal, std::size_t variant);

// The largest variant count of any union of the catalog.
std::size_t sample_variant_count();

}  // namespace tarn::testing
