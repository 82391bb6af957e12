#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"

// The board's JSON entry points, plain functions over the board's record entry points, which are
// compiled once in the board_json_*.cpp units.
namespace pcb {

// Appends the board as compact PCB A0 JSON (no whitespace, no trailing newline) to `out`.
base::Status write_pcb_board_json(const PcbBoard& board, std::string& out);

// Reads a board from one parsed JSON value with the strict record rules; the value is consumed.
// A refusal is one message naming what is wrong, with no member path or position.
base::Result<PcbBoard> deserialize_board_from_value(base::JsonValue value);

// Reads a board from its text: straight from the text where it can, else by parsing the text into
// a document value (a name repeated in an object keeps its last value) and reading that. A parse
// error's text ends with its line and column.
base::Result<PcbBoard> deserialize_board_from_json_text(std::string_view bytes);

// The two roads of deserialize_board_from_json_text apart, for tests and benchmarks: the board
// read straight from the text (nothing where the text needs the other road), and the board read
// from the parsed document value.
std::optional<PcbBoard> read_pcb_board_json_direct(std::string_view bytes);
base::Result<PcbBoard> read_pcb_board_json_exact(std::string_view bytes);

inline base::Result<PcbBoard> read_pcb_board_json(std::string_view bytes) {
  return deserialize_board_from_json_text(bytes);
}

}  // namespace pcb
