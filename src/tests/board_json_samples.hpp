#pragma once

#include <cstddef>
#include <string>

#include "base/result.hpp"

namespace tarn::testing {

// A saved board written by the board writer, generated from the contract catalog: with only the
// required members (`maximal` false), or with every optional member but those that would recurse
// into the record holding them; free-form members hold numbers of every kind that all readers
// keep as written. Each union takes its variant number `variant` (modulo its variant
// count), so the boards of variants 0 to sample_variant_count() - 1 together hold every
// enumeration value and every union variant, text and code marks included.
base::Result<std::string> sample_board_json(bool maximal, std::size_t variant);

// The maximal board of `variant` with every record that holds all its members given in positional
// form (an array of its member values in ascending byte order of the names); a union's variant
// stays an object. Not written by the board writer: the text of the generated value.
base::Result<std::string> sample_board_positional_json(std::size_t variant);

// The maximal board of `variant` with every tagged union whose variant holds all its members given
// as an array: its tag, then its other members in ascending byte order of their names. Not written
// by the board writer: the text of the generated value.
base::Result<std::string> sample_board_union_array_json(std::size_t variant);

// The largest variant count of any union of the catalog.
std::size_t sample_variant_count();

}  // namespace tarn::testing
